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
