// The benchmarks' scratch folders: a child process makes one, fills it the way a benchmark does
// (many files, nested folders, links to things outside, perhaps a fork at work in it), and ends;
// nothing of the folder may be left, whether it ended normally or by Ctrl+C or a CI timeout's
// SIGTERM while it was busy.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "../support/TempDirTest.h"
#include "bench/ScratchFolder.h"

namespace {

enum class TFork {
  None,
  EndsFirst,  // a fork ends (running the exit handlers, then taking a SIGTERM) before the signal
  Writes,     // a fork keeps making paths in the folder, named with AddScratchWriter
};

class ScratchFolder : public TTempDirTest {
protected:
  // The child: makes a scratch folder in Dir, fills it, forks as Fork says and sends the
  // folder's path and the working fork's id (0: none) on Report, a line each. Then ends at once
  // (Signal 0) or stays busy writing in the folder until it is signalled.
  [[noreturn]] void Child(int Report, int Signal, TFork Fork)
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
    pid_t Writer = 0;
    if (Fork == TFork::EndsFirst) {
      const pid_t Ending = fork();
      if (Ending == 0) {
        if (fork() == 0) raise(SIGTERM);
        wait(nullptr);
        exit(0);
      }
      if (waitpid(Ending, nullptr, 0) != Ending) _exit(91);
    } else if (Fork == TFork::Writes) {
      Writer = fork();
      if (Writer == 0) {
        // Gives up after a while, should nobody end it.
        for (const auto Start = std::chrono::steady_clock::now();
             std::chrono::steady_clock::now() - Start < std::chrono::seconds(20);) {
          std::error_code Error;
          std::filesystem::create_directories(Folder + "made again/by the fork", Error);
        }
        _exit(0);
      }
      if (Writer < 0 || !qv::bench::AddScratchWriter(Writer)) _exit(93);
    }
    const std::string Line = Folder + "\n" + std::to_string(Writer) + "\n";
    if (write(Report, Line.data(), Line.size()) != static_cast<ssize_t>(Line.size())) _exit(92);
    close(Report);
    if (Signal == 0) exit(0);
    for (long I = 0;; ++I) std::ofstream(Folder + "busy " + std::to_string(I % 50)) << I;
  }

  // A line the child reported on Pipe.
  static std::string ReadLine(int Pipe)
  {
    std::string Line;
    char C;
    while (read(Pipe, &C, 1) == 1 && C != '\n') Line += C;
    return Line;
  }
};

TEST_F(ScratchFolder, GoesAtEveryEndOfTheProgramThatMadeIt)
{
  struct TCase {
    const char* Name;
    int Signal;  // sent while the child is busy; 0: the child ends by itself
    TFork Fork;
  };
  const TCase Cases[] = {
      {"normal end", 0, TFork::None},
      {"SIGTERM while busy", SIGTERM, TFork::None},
      {"Ctrl+C while busy", SIGINT, TFork::None},
      {"a fork's end leaves it to its maker", SIGTERM, TFork::EndsFirst},
      {"a fork at work in it ends first", SIGTERM, TFork::Writes},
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
      Child(Pipe[1], Case.Signal, Case.Fork);
    }
    close(Pipe[1]);
    const std::string Folder = ReadLine(Pipe[0]);
    const pid_t Writer = std::atoi(ReadLine(Pipe[0]).c_str());
    close(Pipe[0]);
    // The fork is still at work: a handle on it ends it below, should it outlive the child.
    const int WriterHandle = Writer > 0 ? static_cast<int>(syscall(SYS_pidfd_open, Writer, 0)) : -1;
    EXPECT_EQ(Folder.rfind(Dir + "qv-scratch-test-", 0), 0u) << Folder;
    if (Case.Fork == TFork::EndsFirst) {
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
    if (WriterHandle >= 0) {
      syscall(SYS_pidfd_send_signal, WriterHandle, SIGKILL, nullptr, 0);
      pollfd Ended{WriterHandle, POLLIN, 0};
      poll(&Ended, 1, 20000);
      close(WriterHandle);
    }
    EXPECT_EQ(ReadBytes(Dir + "outside/keep.txt"), "kept");
    for (const auto& Entry : std::filesystem::directory_iterator(Dir))
      if (Entry.path().filename() != "outside") std::filesystem::remove_all(Entry.path());
  }
}

}  // namespace
