/*
 * Checks ThreadIsRunning with ids taken from the kernel. The calling thread and a worker thread
 * count as running, and ids outside the range a thread can have do not. A forked child that has
 * exited counts as not running both while it is an unreaped zombie and after it has been reaped.
 */
#include <gtest/gtest.h>

#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <thread>

#include "platform/os/ThreadState.h"

using qv::os::ThreadIsRunning;

namespace {

// SYS_gettid gives the kernel's thread id, the kind of id listed under /proc, rather than a
// std::thread or pthread handle.
Cardinal OwnThreadId() { return static_cast<Cardinal>(syscall(SYS_gettid)); }

}  // namespace

TEST(ThreadStateTest, RunningThreadsOfThisProcess)
{
  EXPECT_TRUE(ThreadIsRunning(OwnThreadId()));
  Cardinal Other = 0;
  bool Seen = false;
  std::thread Worker([&] {
    Other = OwnThreadId();
    // The check runs inside the worker before join, while the thread certainly exists; after join
    // its id may already be gone.
    Seen = ThreadIsRunning(Other);
  });
  Worker.join();
  EXPECT_TRUE(Seen);
}

TEST(ThreadStateTest, IdsNobodyHas)
{
  // Both INT_MAX + 1 and 0xFFFFFFFF lie beyond the positive range of an int process id.
  for (Cardinal Id : {Cardinal{0}, static_cast<Cardinal>(INT_MAX) + 1, Cardinal{0xFFFFFFFFu}}) {
    SCOPED_TRACE(Id);
    EXPECT_FALSE(ThreadIsRunning(Id));
  }
}

TEST(ThreadStateTest, ProcessThatEndedButIsNotReapedIsNotRunning)
{
  const pid_t Child = fork();
  ASSERT_GE(Child, 0);
  if (Child == 0) _exit(0);
  // Until reaped the id stays in /proc as a zombie; its state must tell that it ended.
  siginfo_t Info{};
  // WNOWAIT waits for the exit but leaves the child unreaped, so the next check sees an ended
  // process still listed; waitpid then reaps it for the second check.
  ASSERT_EQ(waitid(P_PID, static_cast<id_t>(Child), &Info, WEXITED | WNOWAIT), 0);
  EXPECT_FALSE(ThreadIsRunning(static_cast<Cardinal>(Child)));
  ASSERT_EQ(waitpid(Child, nullptr, 0), Child);
  EXPECT_FALSE(ThreadIsRunning(static_cast<Cardinal>(Child)));
}
