/*
 * Checks ReadFolderEntries on a temporary folder: it must give every entry's name in byte order
 * with flags for folders and links, replace what the vector held, and return false with an empty
 * vector for paths it cannot list. TTempDirTest supplies Dir and WriteBytes.
 */
#include "platform/rtl/FolderEntries.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "tests/support/TempDirTest.h"

namespace {

class TFolderEntriesTest : public TTempDirTest {};

TEST_F(TFolderEntriesTest, EveryNameWithWhatItIsInByteOrder)
{
  namespace fs = std::filesystem;
  fs::create_directories(Dir + "list/sub");
  fs::create_directories(Dir + "elsewhere");
  // A leading dash, a line break, quotes, a byte that is not UTF-8, a dot file and a case twin
  // show that names come back byte for byte.
  for (const char* F : {"b.avi", "-dash.srt", "new\nline.avi", "say \"hi\".avi", "bad\xff.avi", ".hidden", "B.AVI"})
    WriteBytes(Dir + "list/" + F, "x");
  fs::create_directory_symlink(Dir + "elsewhere", Dir + "list/to folder");
  fs::create_symlink(Dir + "list/b.avi", Dir + "list/to file.avi");
  // Expected below: the dangling link is a link but no folder, the link to a folder is both, and
  // the fifo is neither.
  fs::create_symlink(Dir + "list/gone", Dir + "list/dangling");
  ASSERT_EQ(mkfifo((Dir + "list/fifo").c_str(), 0600), 0);
  struct TWant {
    std::string Name;
    bool Folder, Link;
  };
  const std::vector<TWant> Want = {
      {"-dash.srt", false, false}, {".hidden", false, false},      {"B.AVI", false, false},
      {"b.avi", false, false},     {"bad\xff.avi", false, false},  {"dangling", false, true},
      {"fifo", false, false},      {"new\nline.avi", false, false}, {"say \"hi\".avi", false, false},
      {"sub", true, false},        {"to file.avi", false, true},   {"to folder", true, true},
  };
  // The folder named with and without a trailing slash must give the same list.
  for (const std::string& Folder : {Dir + "list", Dir + "list/"}) {
    SCOPED_TRACE(Folder);
    // The stale entry shows the result replaces the vector's contents rather than adding to them.
    std::vector<TFolderEntry> Got = {{"stale", false, false}};
    ASSERT_TRUE(ReadFolderEntries(Folder, Got));
    ASSERT_EQ(Got.size(), Want.size());
    for (size_t I = 0; I < Want.size(); ++I) {
      SCOPED_TRACE(Want[I].Name);
      EXPECT_EQ(Got[I].Name, Want[I].Name);
      EXPECT_EQ(Got[I].Folder, Want[I].Folder);
      EXPECT_EQ(Got[I].Link, Want[I].Link);
    }
  }
}

TEST_F(TFolderEntriesTest, WhatCannotBeListedGivesNothing)
{
  WriteBytes(Dir + "file", "x");
  std::filesystem::create_directories(Dir + "empty");
  std::vector<TFolderEntry> Got = {{"stale", false, false}};
  EXPECT_TRUE(ReadFolderEntries(Dir + "empty/", Got));
  EXPECT_TRUE(Got.empty());
  // A folder that may be read but not looked into lists nothing that could be opened.
  std::filesystem::create_directories(Dir + "closed");
  WriteBytes(Dir + "closed/a.avi", "x");
  chmod((Dir + "closed").c_str(), 0444);
  // Root passes permission checks anyway, so the expectation depends on whether the file can
  // actually be reached.
  const bool Closed = access((Dir + "closed/a.avi").c_str(), F_OK) != 0;  // root looks in all the same
  Got = {{"stale", false, false}};
  EXPECT_EQ(ReadFolderEntries(Dir + "closed/", Got), !Closed);
  EXPECT_EQ(Got.size(), Closed ? 0u : 1u);
  chmod((Dir + "closed").c_str(), 0755);
  // A missing folder, a plain file and a plain file with a trailing slash all fail and leave
  // nothing.
  for (const std::string& Path : {Dir + "missing/", Dir + "file", Dir + "file/"}) {
    Got = {{"stale", false, false}};
    EXPECT_FALSE(ReadFolderEntries(Path, Got)) << Path;
    EXPECT_TRUE(Got.empty()) << Path;
  }
}

}  // namespace
