// A followed folder tells where it went: renamed, moved into another folder, or removed.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/os/FolderTrace.h"
#include "tests/support/TempDirTest.h"

namespace {

using qv::os::TFolderTrace;

class FolderTrace : public TTempDirTest {};

TEST_F(FolderTrace, TellsWhereTheFolderIsNow)
{
  const std::string Out = Dir + "out";
  std::filesystem::create_directories(Out);
  std::filesystem::create_directories(Dir + "elsewhere");
  TFolderTrace Trace;
  EXPECT_EQ(Trace.Where(), "");
  ASSERT_TRUE(Trace.Follow(Out + "/"));
  EXPECT_EQ(Trace.Where(), std::filesystem::canonical(Out).string());
  std::filesystem::rename(Out, Dir + "out renamed");
  EXPECT_EQ(Trace.Where(), std::filesystem::canonical(Dir + "out renamed").string());
  std::filesystem::rename(Dir + "out renamed", Dir + "elsewhere/out");
  EXPECT_EQ(Trace.Where(), std::filesystem::canonical(Dir + "elsewhere/out").string());
  std::filesystem::remove(Dir + "elsewhere/out");
  EXPECT_EQ(Trace.Where(), "") << "a removed folder is nowhere";
  EXPECT_FALSE(Trace.Follow(Dir + "missing"));
  EXPECT_EQ(Trace.Where(), "");
  std::filesystem::create_directories(Out);
  ASSERT_TRUE(Trace.Follow(Out));
  Trace.Stop();
  EXPECT_EQ(Trace.Where(), "");
}

}  // namespace

// Whether the folder at a name is still the followed one: through a link to it, yes; renamed
// away with a new folder made at its name, no (the new one is another folder).
TEST_F(FolderTrace, TellsWhetherItStillStandsAtAName)
{
  const std::string Out = Dir + "out";
  std::filesystem::create_directories(Out);
  std::filesystem::create_directory_symlink(Out, Dir + "link");
  TFolderTrace Trace;
  EXPECT_FALSE(Trace.StandsAt(Out)) << "nothing is followed";
  ASSERT_TRUE(Trace.Follow(Out));
  EXPECT_TRUE(Trace.StandsAt(Out));
  EXPECT_TRUE(Trace.StandsAt(Out + "/"));
  EXPECT_TRUE(Trace.StandsAt(Dir + "link"));
  EXPECT_FALSE(Trace.StandsAt(Dir));
  EXPECT_FALSE(Trace.StandsAt(""));
  std::filesystem::rename(Out, Dir + "out.moved");
  EXPECT_FALSE(Trace.StandsAt(Out)) << "nothing stands there";
  std::filesystem::create_directories(Out);
  EXPECT_FALSE(Trace.StandsAt(Out)) << "another folder stands there";
  EXPECT_TRUE(Trace.StandsAt(Dir + "out.moved"));
  Trace.Stop();
  EXPECT_FALSE(Trace.StandsAt(Dir + "out.moved"));
}
