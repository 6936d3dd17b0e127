/*
 * Exercises the kernel-object wrappers: the mapping of raw wait codes, named events and a mutex,
 * the optex (a recursive lock, process-local or named), swap-backed file mappings and their views,
 * and module file information. Each named object gets a name ending in the process id, so objects
 * of the same name are shared only within one run. The killed-owner test runs this same binary
 * again as a child that takes the optex, signals through a pipe and waits to be killed.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/SxFileMapping.h"
#include "app/SxSyncObjects.h"
#include "platform/os/Process.h"
#include "platform/os/Wait.h"
#include "platform/rtl/Convert.h"

namespace {

// The stem "QvSxEvent_" in process 4321 gives "QvSxEvent_4321".
String UniqueName(const char* Stem) { return String(Stem) + IntToStr(static_cast<Int64>(GetCurrentProcessId())); }

}  // namespace

TEST(SxWait, ResultsMapInTheirOrder)
{
  // 128, 192, 0 and 258 each have their own result, while 0xFFFFFFFF and any other code, such as
  // 1, map to an error.
  const std::pair<DWORD, TSxWaitResult> Cases[] = {
      {128, TSxWaitResult::wrAbandoned}, {192, TSxWaitResult::wrIoCompletion}, {0, TSxWaitResult::wrSignaled},
      {258, TSxWaitResult::wrTimeout},   {0xFFFFFFFF, TSxWaitResult::wrError},  {1, TSxWaitResult::wrError}};
  for (const auto& [Raw, Expected] : Cases) EXPECT_EQ(SxMapWaitResult(Raw), Expected) << Raw;
}

TEST(SxEvents, NamedEventsTellWhetherTheyExistedAndAutoResetReleasesOnce)
{
  const String Name = UniqueName("QvSxEvent_");
  TSxEvent A(nullptr, false, false, Name);
  EXPECT_FALSE(A.GetExisted());
  // B opens the object A created, so both wait on one event.
  TSxEvent B(nullptr, false, false, Name);
  EXPECT_TRUE(B.GetExisted());
  // Signalling through B releases a single wait through A; the event resets itself, so the next
  // wait times out.
  EXPECT_EQ(A.WaitSignaled(0), TSxWaitResult::wrTimeout);
  EXPECT_TRUE(B.Signal());
  EXPECT_EQ(A.WaitSignaled(0), TSxWaitResult::wrSignaled);
  EXPECT_EQ(A.WaitSignaled(0), TSxWaitResult::wrTimeout);

  TSxMutex M(nullptr, false, "");
  // The mutex starts unowned, so releasing fails until a wait has taken it.
  EXPECT_FALSE(M.Release());  // not owned
  EXPECT_EQ(M.WaitSignaledForever(), TSxWaitResult::wrSignaled);
  EXPECT_TRUE(M.Release());
}

TEST(SxOptex, OwnerRecursesAndOthersWaitUntilTheLastUnlock)
{
  // The empty name gives a process-local optex, as IsProcessLocal confirms; the unique name gives
  // a named one.
  for (const String& Name : {String(), UniqueName("QvSxOptex_")}) {
    SCOPED_TRACE(Name.empty() ? "local" : "named");
    TSxOptex Optex(Name, 10);
    EXPECT_EQ(Optex.IsProcessLocal(), Name.empty());
    ASSERT_TRUE(Optex.TryLock());
    ASSERT_TRUE(Optex.TryLock());
    Optex.Lock();
    // Two TryLocks and a Lock by the same thread nest, so the recursion count is 3.
    EXPECT_EQ(Optex.GetData().RecursionCount, 3);

    std::mutex LogLock;
    std::vector<std::string> Log;
    auto Note = [&](const char* S) {
      std::lock_guard<std::mutex> G(LogLock);
      Log.push_back(S);
    };
    bool OtherTry = true;
    std::promise<void> Tried;
    std::thread Other([&] {
      OtherTry = Optex.TryLock();
      Tried.set_value();
      Optex.Lock();
      Note("other locked");
      Optex.Unlock();
    });
    // The main thread unlocks only after the other thread's TryLock has run; otherwise that try
    // could come after the unlocks and succeed.
    Tried.get_future().wait();
    Optex.Unlock();
    Optex.Unlock();
    // Logged before the third and last Unlock, so "other locked" can follow only if the other
    // thread waited for that unlock.
    Note("last unlock");
    Optex.Unlock();
    Other.join();
    EXPECT_FALSE(OtherTry);
    EXPECT_EQ(Log, (std::vector<std::string>{"last unlock", "other locked"}));
    EXPECT_EQ(Optex.GetData().LockCount, 0);
    // A ThreadId of 0 after the last unlock means the optex has no owner.
    EXPECT_EQ(Optex.GetData().ThreadId, 0);
  }
}

TEST(SxOptex, TwoOptexesOfOneNameShareTheLock)
{
  const String Name = UniqueName("QvSxSharedOptex_");
  TSxOptex A(Name, 5);
  TSxOptex B(Name, 5);
  EXPECT_FALSE(A.GetExisted());
  EXPECT_TRUE(B.GetExisted());
  A.Lock();
  bool Taken = true;
  // The try runs on another thread because the owning thread would simply recurse.
  std::thread([&] { Taken = B.TryLock(); }).join();
  EXPECT_FALSE(Taken);
  A.Unlock();
  std::thread([&] {
    Taken = B.TryLock();
    if (Taken) B.Unlock();
  }).join();
  EXPECT_TRUE(Taken);
}

TEST(SxOptex, AnOwnerKilledWhileHoldingItDoesNotBlockTheNext)
{
  const String Name = UniqueName("QvSxKilledOwner_");
  TSxOptex Mine(Name, 5);
  // Another process (this program again, in the owner's role) takes the lock twice, as a
  // recursing owner does, and is killed holding it.
  if (const char* Role = getenv("QV_KILLED_OPTEX_OWNER")) {
    // In the re-executed child, this branch opens the parent's optex, locks it twice, writes one
    // byte to the inherited pipe descriptor and pauses until it is killed.
    TSxOptex Theirs(Role, 5);
    Theirs.Lock();
    Theirs.Lock();
    [[maybe_unused]] ssize_t N = write(atoi(getenv("QV_KILLED_OPTEX_READY")), "L", 1);
    for (;;) pause();
  }
  int Ready[2];
  ASSERT_EQ(pipe(Ready), 0);
  const pid_t Owner = fork();
  if (Owner == 0) {
    // The child passes the optex name and the pipe's write descriptor through the environment,
    // then runs only this test with its output discarded.
    setenv("QV_KILLED_OPTEX_OWNER", Name.c_str(), 1);
    setenv("QV_KILLED_OPTEX_READY", std::to_string(Ready[1]).c_str(), 1);
    close(Ready[0]);
    if (!freopen("/dev/null", "w", stdout)) _exit(127);
    execl("/proc/self/exe", "optex_owner", "--gtest_filter=SxOptex.AnOwnerKilledWhileHoldingItDoesNotBlockTheNext",
          nullptr);
    _exit(127);
  }
  ASSERT_GT(Owner, 0);
  // With its own write end closed, the parent's read returns 0 instead of blocking if the child
  // dies before writing.
  close(Ready[1]);
  char C = 0;
  ASSERT_EQ(read(Ready[0], &C, 1), 1);
  close(Ready[0]);
  EXPECT_FALSE(Mine.TryLock());
  kill(Owner, SIGKILL);
  // Not yet reaped, the killed owner is a zombie: it holds nothing either.
  struct TSeen {
    std::int32_t LockCount = -1, RecursionCount = -1;
  };
  // The promise is shared with the detached thread, so it still exists if that thread stays
  // blocked after the 10 s wait gives up.
  auto Locked = std::make_shared<std::promise<TSeen>>();
  std::thread([&Mine, Locked] {
    Mine.Lock();
    const TSeen Seen{Mine.GetData().LockCount, Mine.GetData().RecursionCount};
    Mine.Unlock();
    Locked->set_value(Seen);
  }).detach();
  auto Future = Locked->get_future();
  const bool Got = Future.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
  // The owner is reaped only after the wait, so the lock must be won while the owner is still a
  // zombie.
  waitpid(Owner, nullptr, 0);
  ASSERT_TRUE(Got) << "the lock of a killed owner blocks for ever";
  const TSeen Seen = Future.get();
  // The lock taken from the dead owner counts as one lock of depth 1, not the owner's two.
  EXPECT_EQ(Seen.LockCount, 1);
  EXPECT_EQ(Seen.RecursionCount, 1);
  // Free again, and working as before.
  EXPECT_EQ(Mine.GetData().LockCount, 0);
  ASSERT_TRUE(Mine.TryLock());
  bool Taken = true;
  std::thread([&] { Taken = Mine.TryLock(); }).join();
  EXPECT_FALSE(Taken);
  Mine.Unlock();
}

TEST(SxFileMapping, ViewsRoundTheirOffsetAndRefuseWritesPastTheirEnd)
{
  const String Name = UniqueName("QvSxMapping_");
  TSxSwapFileMapping Mapping(Name, PAGE_READWRITE, 4 * 65536, nullptr);
  EXPECT_FALSE(Mapping.GetExisted());
  struct TCase {
    TSxFileMappingRoundMode Mode;
    Int64 Offset;
    Int64 Expected;
  };
  // Offsets round to multiples of 65536: 65537 goes down to 65536 or up to 131072, and 131072
  // stays as it is.
  const TCase Cases[] = {{rmDown, 0, 0}, {rmDown, 65537, 65536}, {rmUp, 65537, 131072}, {rmUp, 131072, 131072}};
  for (const auto& C : Cases) {
    Mapping.SetRoundViewOffset(C.Mode);
    const int Index = Mapping.AddView(FILE_MAP_WRITE, 16, C.Offset);
    EXPECT_EQ(Mapping.ViewAt(Index)->GetOffset(), C.Expected);
    EXPECT_EQ(Mapping.ViewAt(Index)->IndexInMapping(), Index);
  }
  Mapping.FreeViews();
  EXPECT_EQ(Mapping.GetViewCount(), 0);

  // A second mapping of the same name shares the memory, so Reader sees what Writer wrote.
  TSxSwapFileMapping Same(Name, PAGE_READWRITE, 4 * 65536, nullptr);
  EXPECT_TRUE(Same.GetExisted());
  auto* Writer = Mapping.ViewAt(Mapping.AddView(FILE_MAP_WRITE, 8, 0));
  auto* Reader = Same.ViewAt(Same.AddView(FILE_MAP_READ, 8, 0));
  // A write that does not fit writes nothing and leaves the position at 0.
  EXPECT_EQ(Writer->Write("123456789", 9), 0);  // more than the view holds
  EXPECT_EQ(Writer->GetPosition(), 0);
  EXPECT_EQ(Writer->Write("12345", 5), 5);
  EXPECT_EQ(Writer->Write("678", 3), 3);  // ends exactly at the end
  EXPECT_EQ(Writer->Write("x", 1), 0);
  char Back[9] = {};
  EXPECT_EQ(Reader->Read(Back, 8), 8);
  EXPECT_STREQ(Back, "12345678");
  // Deleting a view also removes it from its mapping.
  delete Reader;
  EXPECT_EQ(Same.GetViewCount(), 0);

  try {
    TSxFileMappingView Orphan(nullptr, FILE_MAP_READ, 8, 0);
    FAIL();
  } catch (const ESxFileMappingViewError& E) {
    // rfind from position 0 tests whether the message starts with this prefix.
    EXPECT_EQ(E.Message().rfind("FileMap argument of TSxFileMappingView constructor cannot be nil\r\nWin32: ", 0), 0u);
  }
}

TEST(SxFiles, ModuleNameAndMissingVersionInformation)
{
  const String Self = ModuleFileName(nullptr);
  EXPECT_EQ(Self.substr(Self.rfind('/') + 1), "app_tests");
  VS_FIXEDFILEINFO Info;
  // The marker value shows that Info is left untouched when the binary has no version information.
  Info.dwSignature = 0x1234;
  EXPECT_FALSE(ReadFixedFileInfo(ModuleFileName(nullptr), Info));
  EXPECT_EQ(Info.dwSignature, 0x1234u);
}
