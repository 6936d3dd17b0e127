// The benchmarks' scratch folders: a child process makes one, fills it the way a benchmark does
// (many files, nested folders, links to things outside), and ends; nothing of the folder may be
// left, whether it ended normally or by Ctrl+C or a CI timeout's SIGTERM while it was busy.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "../support/TempDirTest.h"
#include "bench/ScratchFolder.h"

namespace {

class ScratchFolder : public TTempDirTest {
protected:
  // The child: makes a scratch folder in Dir and fills it; with ForkFirst a fork of it ends
  // (running the exit handlers and then taking a SIGTERM) before the path is sent on Report.
  // Then ends at once (Signal 0) or stays busy writing in the folder until it is signalled.
  [[noreturn]] void Child(int Report, int Signal, bool ForkFirst)
  {
    setenv("TMPDIR", Dir.c_str(), 1);
    const std::string Folder = qv::bench::MakeScratchFolder("qv-scratch-test-");
    if (Folder.empty()) _exit(90);
    std::filesystem::create_directories(Folder + "sub/deeper");
    std::ofstream(Folder + "sub/deeper/clip.avi") << "x";
    // Enough entries for the folder's listing to take several reads.
    for (int I = 0; I < 300; ++I) std::ofstream(Folder + "a file with a longer name " + std::to_string(I) + ".txt") << I;
    std::filesystem::create_symlink(Dir + "outside/keep.txt", Folder + "link to a file");
    std::filesystem::create_directory_symlink(Dir + "outside", Folder + "link to a folder");
    if (ForkFirst) {
      const pid_t Fork = fork();
      if (Fork == 0) {
        if (fork() == 0) raise(SIGTERM);
        wait(nullptr);
        exit(0);
      }
      if (waitpid(Fork, nullptr, 0) != Fork) _exit(91);
    }
    const std::string Line = Folder + "\n";
    if (write(Report, Line.data(), Line.size()) != static_cast<ssize_t>(Line.size())) _exit(92);
    close(Report);
    if (Signal == 0) exit(0);
    for (long I = 0;; ++I) std::ofstream(Folder + "busy " + std::to_string(I % 50)) << I;
  }

  // The path the child reported, read from Pipe.
  static std::string ReadPath(int Pipe)
  {
    std::string Path;
    char C;
    while (read(Pipe, &C, 1) == 1 && C != '\n') Path += C;
    return Path;
  }
};

TEST_F(ScratchFolder, GoesAtEveryEndOfTheProgramThatMadeIt)
{
  struct TCase {
    const char* Name;
    int Signal;      // sent while the child is busy; 0: the child ends by itself
    bool ForkFirst;  // a fork of the child ended before
  };
  const TCase Cases[] = {
      {"normal end", 0, false},
      {"SIGTERM while busy", SIGTERM, false},
      {"Ctrl+C while busy", SIGINT, false},
      {"a fork's end leaves it to its maker", SIGTERM, true},
  };
  std::filesystem::create_directories(Dir + "outside");
  WriteBytes(Dir + "outside/keep.txt", "kept");
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    int Pipe[2];
    ASSERT_EQ(pipe(Pipe), 0);
    const pid_t Pid = fork();
    ASSERT_NE(Pid, -1);
    if (Pid == 0) {
      close(Pipe[0]);
      Child(Pipe[1], Case.Signal, Case.ForkFirst);
    }
    close(Pipe[1]);
    const std::string Folder = ReadPath(Pipe[0]);
    close(Pipe[0]);
    EXPECT_EQ(Folder.rfind(Dir + "qv-scratch-test-", 0), 0u) << Folder;
    if (Case.ForkFirst) {
      EXPECT_TRUE(std::filesystem::exists(Folder + "sub/deeper/clip.avi"));
    }
    if (Case.Signal) kill(Pid, Case.Signal);
    int Status = 0;
    ASSERT_EQ(waitpid(Pid, &Status, 0), Pid);
    if (Case.Signal) {
      // The program still ends by the signal, as it would have without the folder.
      EXPECT_TRUE(WIFSIGNALED(Status) && WTERMSIG(Status) == Case.Signal) << Status;
    } else {
      EXPECT_TRUE(WIFEXITED(Status) && WEXITSTATUS(Status) == 0) << Status;
    }
    EXPECT_EQ(DirEntries(), std::vector<std::string>{"outside"});
    EXPECT_EQ(ReadBytes(Dir + "outside/keep.txt"), "kept");
    for (const auto& Entry : std::filesystem::directory_iterator(Dir))
      if (Entry.path().filename() != "outside") std::filesystem::remove_all(Entry.path());
  }
}

}  // namespace
