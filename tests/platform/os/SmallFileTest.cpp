/*
 * Tests ReadSmallFile against files written into the temporary folder and against a /proc file. It
 * checks that content comes back byte for byte, NUL bytes included, that reading stops at the
 * given limit, and that a missing path or a folder gives an empty string.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>

#include "platform/os/SmallFile.h"
#include "tests/support/TempDirTest.h"

using qv::os::ReadSmallFile;

class SmallFileTest : public TTempDirTest {};

TEST_F(SmallFileTest, ReadsWholeFilesAndCutsAtTheLimit)
{
  const std::string Long(10000, 'x');  // more than one read's worth
  // The length 13 is needed: built from the literal alone, the string would end at the first NUL,
  // and the test would no longer show that embedded NULs survive.
  const std::string WithNul("argv0\0--flag\0", 13);
  struct TCase {
    const char* Name;
    std::string Content;
    std::size_t Limit;
    std::string Expected;
  } Cases[] = {
      {"empty", "", 64, ""},
      {"short", "Name:\tmplayer\n", 64, "Name:\tmplayer\n"},
      {"nul bytes kept", WithNul, 64, WithNul},
      {"longer than a read", Long, 65536, Long},
      {"cut at the limit", Long, 5000, Long.substr(0, 5000)},
      {"exactly the limit", "abcd", 4, "abcd"},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    // The name is appended straight onto Dir, and every case writes the same path.
    const std::string Path = Dir + "-\"odd\\ name\n";  // names are data
    WriteBytes(Path, C.Content);
    EXPECT_EQ(ReadSmallFile(Path, C.Limit), C.Expected);
  }
}

TEST_F(SmallFileTest, MissingFileOrFolderGivesNothing)
{
  EXPECT_EQ(ReadSmallFile(Dir + "absent"), "");
  EXPECT_EQ(ReadSmallFile(Dir), "");  // a folder opens but does not read
}

TEST_F(SmallFileTest, ReadsProcFilesWhoseSizeIsUnknown)
{
  // /proc files report size 0: the reader must not trust the size.
  const std::string Stat = ReadSmallFile("/proc/self/stat");
  // The first field of /proc/self/stat is the process id, so the text before the first space must
  // equal getpid().
  EXPECT_EQ(Stat.substr(0, Stat.find(' ')), std::to_string(getpid()));
  // The trailing newline shows that the read reached the end, even though the file reports size 0.
  EXPECT_EQ(Stat.back(), '\n');
}
