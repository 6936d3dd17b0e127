#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/os/FolderNames.h"
#include "tests/support/TempDirTest.h"

using qv::os::ReadFolderNames;

namespace {

// The names of Folder as readdir gives them, sorted.
std::vector<std::string> ReaddirNames(const std::string& Folder)
{
  std::vector<std::string> Names;
  if (DIR* Dir = opendir(Folder.c_str())) {
    while (dirent* D = readdir(Dir)) Names.push_back(D->d_name);
    closedir(Dir);
  }
  std::sort(Names.begin(), Names.end());
  return Names;
}

}  // namespace

class FolderNamesTest : public TTempDirTest {};

// Every name, in batches of every size, on sysfs (where a short batch ends the listing) and
// elsewhere, and again on the same descriptor.
TEST_F(FolderNamesTest, ListsWhatReaddirListsInBatchesOfAnySize)
{
  for (int I = 0; I < 150; ++I) WriteBytes(Dir + std::string(1 + I % 60, static_cast<char>('a' + I % 26)) + std::to_string(I), "");
  std::vector<std::string> Folders = {Dir, "/proc/sys/kernel"};
  // sysfs folders with few and with many entries (more than a small batch holds).
  for (const char* Sys : {"/sys/block", "/sys/module", "/sys/bus", "/sys/kernel"})
    if (access(Sys, R_OK) == 0) Folders.push_back(Sys);
  for (const std::string& Folder : Folders) {
    const int Fd = open(Folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(Fd, 0) << Folder;
    const bool OnSysfs = qv::os::IsSysfsFolder(Fd);
    EXPECT_EQ(OnSysfs, Folder.compare(0, 5, "/sys/") == 0) << Folder;
    for (std::size_t Batch : {std::size_t(300), std::size_t(512), std::size_t(1000), std::size_t(4096), std::size_t(65536)}) {
      // Round 1 lists again on the same descriptor; round 2 into a buffer of the caller's.
      std::vector<std::uint64_t> Kept(Batch / 8);
      for (int Round = 0; Round < 3; ++Round) {
        SCOPED_TRACE(Folder + ", batch " + std::to_string(Batch) + ", round " + std::to_string(Round));
        std::vector<std::string> Names;
        EXPECT_TRUE(ReadFolderNames(Fd, OnSysfs, [&](const char* Name) { Names.push_back(Name); }, Batch,
                                    Round == 2 ? Kept.data() : nullptr));
        std::sort(Names.begin(), Names.end());
        EXPECT_EQ(Names, ReaddirNames(Folder));
        if (Folder == Dir) {
          EXPECT_EQ(Names.size(), 152u);
        }
      }
    }
    close(Fd);
  }
}

TEST_F(FolderNamesTest, AFileIsNoFolder)
{
  WriteBytes(Dir + "file", "x");
  const int Fd = open((Dir + "file").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(Fd, 0);
  int Told = 0;
  EXPECT_FALSE(ReadFolderNames(Fd, false, [&](const char*) { ++Told; }));
  EXPECT_EQ(Told, 0);
  close(Fd);
}
