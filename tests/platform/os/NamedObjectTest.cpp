/*
 * Tests the Win32-style named objects (events, mutexes, semaphores and file mappings) and the
 * runtime folder whose files back them, on a POSIX host. Child actions are registered during
 * static initialisation under string keys. Tests start them as separate processes through
 * ChildModeCommand with RunChild or TLiveChild, and closing a child's input pipe serves as its go
 * signal. Most tests use the Folder of the TRuntimeFolderTest fixture. The RuntimeFolderTest cases
 * instead save XDG_RUNTIME_DIR, TMPDIR and XDG_CACHE_HOME, set them per case, and put them back
 * afterwards. Kinds pairs a create and an open function for each kind, so one loop checks all
 * four.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <thread>

#include "platform/os/FileMapping.h"
#include "platform/os/InstanceChannel.h"
#include "platform/rtl/Exceptions.h"
#include "platform/os/Sync.h"
#include "platform/os/Wait.h"
#include "tests/platform/os/ProcessTestHelpers.h"

using namespace qvtest;

namespace {

// Writes straight to descriptor 1 without buffering, so the parent's pipe sees each line even when
// the child then kills itself with SIGKILL, which would lose buffered stream output. The write's
// result is deliberately discarded.
void Say(const String& Text) { [[maybe_unused]] ssize_t N = write(1, Text.data(), Text.size()); }

void WaitForStdinEnd()
{
  char Buffer[64];
  // Reads and drops input until end of file or an error, so the child stays blocked until the
  // parent closes its stdin.
  while (read(0, Buffer, sizeof Buffer) > 0) {
  }
}

// Runs the registrations once at static initialisation; the bool exists only to run the lambda,
// and the last test names it so the variable counts as used.
const bool Registered = [] {
  RegisterChildAction("set-event", [](const String& Name) {
    // Blocks first so the parent is already waiting on the event when it gets set; exits 0 on
    // success, or 2 if the open or the set fails.
    WaitForStdinEnd();
    HANDLE Event = OpenEventA(EVENT_MODIFY_STATE | SYNCHRONIZE, FALSE, Name.c_str());
    return Event && SetEvent(Event) ? 0 : 2;
  });
  RegisterChildAction("map-write", [](const String& Name) {
    HANDLE Mapping = OpenFileMappingA(FILE_MAP_WRITE, FALSE, Name.c_str());
    // A size of 0 maps the whole existing object; failure to open or map gives exit code 2. The
    // text lands at the start of the shared view, where the parent reads it.
    char* View = Mapping ? static_cast<char*>(MapViewOfFile(Mapping, FILE_MAP_WRITE, 0, 0, 0)) : nullptr;
    if (!View)
      return 2;
    std::strcpy(View, "written by the child");
    return 0;
  });
  // Owns the mutex, then dies without releasing it once its input ends.
  RegisterChildAction("hold-mutex", [](const String& Name) {
    HANDLE Mutex = CreateMutexA(nullptr, TRUE, Name.c_str());
    // GetLastError is printed so the parent can check for 0, meaning this child made the mutex
    // itself and owns it rather than joining an existing one.
    Say(Mutex ? "owned " + std::to_string(GetLastError()) + "\n" : "failed\n");
    WaitForStdinEnd();
    // SIGKILL ends the process at once, so no release or cleanup runs; the return is never
    // reached.
    kill(getpid(), SIGKILL);
    return 3;
  });
  // Makes the objects of a single-instance guard, fills them, and crashes.
  RegisterChildAction("guard-crash", [](const String& Name) {
    // The mutex starts owned, the auto-reset event signalled and the 1032-byte mapping filled with
    // a nonzero byte, so the next start can tell leftover state from fresh state.
    HANDLE Mutex = CreateMutexA(nullptr, TRUE, (Name + "_Mutex").c_str());
    HANDLE Event = CreateEventA(nullptr, FALSE, TRUE, (Name + "_Event").c_str());
    HANDLE Mapping = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 1032, (Name + "_Map").c_str());
    char* View = static_cast<char*>(MapViewOfFile(Mapping, FILE_MAP_ALL_ACCESS, 0, 0, 0));
    if (!Mutex || !Event || !View)
      return 2;
    std::memset(View, 0x5A, 1032);
    kill(getpid(), SIGKILL);
    return 3;
  });
  return true;
}();

// Every file below Root.
std::vector<String> FilesBelow(const String& Root)
{
  // Yields directories as well as files, and throws a filesystem_error if Root does not exist.
  std::vector<String> Result;
  for (const auto& Entry : std::filesystem::recursive_directory_iterator(Root))
    Result.push_back(Entry.path().string());
  return Result;
}

using TCreate = std::function<HANDLE(const char*)>;

// One object kind: a label used in names and messages, plus functions that create (or join) and
// open by name, each returning null on failure with the reason in GetLastError.
struct TKind {
  const char* Label;
  TCreate Create;
  TCreate Open;
};

// A manual-reset event created clear, an unowned mutex, a semaphore at count 0 of at most 5, and a
// 4096-byte page-file mapping. This order is the order of the first four lines the full-disk test
// expects.
const TKind Kinds[] = {
    {"event", [](const char* N) { return CreateEventA(nullptr, TRUE, FALSE, N); },
     [](const char* N) { return OpenEventA(EVENT_ALL_ACCESS, FALSE, N); }},
    {"mutex", [](const char* N) { return CreateMutexA(nullptr, FALSE, N); },
     [](const char* N) { return OpenMutexA(MUTEX_ALL_ACCESS, FALSE, N); }},
    {"semaphore", [](const char* N) { return CreateSemaphoreA(nullptr, 0, 5, N); },
     [](const char* N) { return OpenSemaphoreA(SEMAPHORE_ALL_ACCESS, FALSE, N); }},
    {"mapping",
     [](const char* N) { return CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 4096, N); },
     [](const char* N) { return OpenFileMappingA(FILE_MAP_ALL_ACCESS, FALSE, N); }},
};

// In a mount namespace of its own (so nothing shows outside): a tiny file system as the
// runtime folder, filled up; then every kind of named object and the instance channel are
// made there. Prints "<kind> <made|null> <error>" per line, or "skip <why>".
const bool FullDiskRegistered = RegisterChildAction("full-disk", [](const String& Folder) {
  // unshare gives this child its own mount table; remounting / recursively private keeps the tmpfs
  // below from propagating to the host. On failure it prints skip and exits 0, so the test skips
  // rather than fails.
  if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
    Say("skip no mount namespace: " + String(std::strerror(errno)) + "\n");
    return 0;
  }
  // A 64k tmpfs over Folder hides its former contents from this process only.
  if (mount("qvfull", Folder.c_str(), "tmpfs", 0, "size=64k") != 0) {
    Say("skip no tmpfs: " + String(std::strerror(errno)) + "\n");
    return 0;
  }
  // The runtime folder is resolved inside the tmpfs before filling it, so the folder exists and
  // only the object files meet a full disk.
  setenv("XDG_RUNTIME_DIR", Folder.c_str(), 1);
  const String Runtime = qv::os::RuntimeFolder();
  int Filler = open((Folder + "/filler").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
  static char Block[4096];
  // Fills in whole 4096-byte blocks, then byte by byte until a write fails, so not even a partial
  // block stays free.
  while (write(Filler, Block, sizeof Block) > 0) {
  }
  while (write(Filler, Block, 1) > 0) {
  }
  close(Filler);
  for (const TKind& Kind : Kinds) {
    HANDLE H = Kind.Create((String("Full_") + Kind.Label).c_str());
    // One line per kind, in Kinds order, with the last error code after made or null.
    Say(String(Kind.Label) + (H ? " made " : " null ") + std::to_string(GetLastError()) + "\n");
  }
  try {
    // The channel's constructor signals failure by throwing EOSError, whose code is printed in the
    // same format.
    qv::os::TInstanceChannel Channel;
    Say("channel made 0\n");
  } catch (const EOSError& E) {
    Say("channel null " + std::to_string(E.ErrorCode) + "\n");
  }
  return 0;
});

}  // namespace

class NamedObjectTest : public TRuntimeFolderTest {};

TEST_F(NamedObjectTest, AFullFileSystemFailsTheCreationWithDiskFull)
{
  // Runs in a child so the namespace, the mount and the environment change never reach the test
  // process.
  TChildRun Run = RunChild(ChildModeCommand("full-disk", Folder));
  ASSERT_TRUE(Run.Started);
  // rfind at position 0 is a starts-with test.
  if (Run.Out.rfind("skip ", 0) == 0)
    GTEST_SKIP() << "cannot mount a small file system here: " << Run.Out;
  // Exit code 0 shows the child reached its end; a crash inside a creation would give another
  // code.
  EXPECT_EQ(Run.ExitCode, 0u) << "the creations must fail, not end the process";
  // All five creations must fail with the same code, 112.
  const String Expected[] = {"event null 112", "mutex null 112", "semaphore null 112", "mapping null 112",
                             "channel null 112"};
  std::vector<String> Lines;
  // Splits on newlines; a trailing piece without a newline is dropped. Missing lines compare as
  // "(none)", so short output fails line by line instead of indexing past the end.
  for (std::size_t Pos = 0, End; (End = Run.Out.find('\n', Pos)) != String::npos; Pos = End + 1)
    Lines.push_back(Run.Out.substr(Pos, End - Pos));
  for (std::size_t I = 0; I < std::size(Expected); ++I)
    EXPECT_EQ(I < Lines.size() ? Lines[I] : String("(none)"), Expected[I]);
}

TEST(RuntimeFolderTest, AForeignEntryInTheTemporaryFolderIsNeverUsed)
{
  // No XDG_RUNTIME_DIR: the folder would be quelvo3-<uid> in the shared temporary folder,
  // where another local user may have made that name first.
  std::string Pattern = testing::TempDir() + "qvtmp-XXXXXX";
  // mkdtemp rewrites the XXXXXX in place and returns null on failure; Pattern then holds the
  // unique folder.
  ASSERT_NE(mkdtemp(Pattern.data()), nullptr);
  const String Base = Pattern;
  // Both the value and whether it was set are kept, since an unset variable and an empty one are
  // restored differently.
  const char* OldXdg = std::getenv("XDG_RUNTIME_DIR");
  const String SavedXdg = OldXdg ? OldXdg : "";
  const bool HadXdg = OldXdg != nullptr;
  const char* OldTmp = std::getenv("TMPDIR");
  const String SavedTmp = OldTmp ? OldTmp : "";
  const bool HadTmp = OldTmp != nullptr;
  const char* OldCache = std::getenv("XDG_CACHE_HOME");
  const String SavedCache = OldCache ? OldCache : "";
  const bool HadCache = OldCache != nullptr;
  unsetenv("XDG_RUNTIME_DIR");
  // The entry expected in TMPDIR, keyed by the effective uid.
  const String Name = "/quelvo3-" + std::to_string(geteuid());
  struct TCase {
    const char* Planted;
    std::function<bool(const String& Path)> Plant;  // false: cannot be made here
  };
  // Each Plant puts a hostile entry at the path. chown to a different owner normally needs root,
  // so for an ordinary user that case is skipped.
  const TCase Cases[] = {
      {"another user's folder",
       [](const String& P) { return mkdir(P.c_str(), 0700) == 0 && chown(P.c_str(), 4242, 4242) == 0; }},
      {"a folder everybody may write to", [](const String& P) { return mkdir(P.c_str(), 0700) == 0 && chmod(P.c_str(), 0777) == 0; }},
      {"a link to a private folder",
       [](const String& P) { return mkdir((P + ".real").c_str(), 0700) == 0 && symlink((P + ".real").c_str(), P.c_str()) == 0; }},
      {"a plain file", [](const String& P) { return close(open(P.c_str(), O_CREAT | O_WRONLY, 0600)) == 0; }},
  };
  int Index = 0;
  for (const TCase& Case : Cases) {
    // Each case gets its own TMPDIR and cache folder, so one case's planted entry or fallback
    // folder cannot affect the next.
    const String Tmp = Base + "/tmp" + std::to_string(Index);
    const String Cache = Base + "/cache" + std::to_string(Index++);
    ASSERT_EQ(mkdir(Tmp.c_str(), 0777), 0);
    setenv("TMPDIR", Tmp.c_str(), 1);
    setenv("XDG_CACHE_HOME", Cache.c_str(), 1);
    if (!Case.Plant(Tmp + Name)) {
      std::cout << "[ SKIPPED  ] " << Case.Planted << ": cannot be planted here\n";
      continue;
    }
    // With the planted entry refused, the fallback must be quelvo3-runtime under XDG_CACHE_HOME: a
    // real directory (lstat does not follow links), owned by us, mode exactly 0700.
    const String Folder = qv::os::RuntimeFolder();
    EXPECT_EQ(Folder, Cache + "/quelvo3-runtime") << Case.Planted;
    struct stat St {};
    ASSERT_EQ(lstat(Folder.c_str(), &St), 0) << Case.Planted;
    EXPECT_TRUE(S_ISDIR(St.st_mode)) << Case.Planted;
    EXPECT_EQ(St.st_uid, geteuid()) << Case.Planted;
    EXPECT_EQ(St.st_mode & 0777, 0700u) << Case.Planted;
    // A named object must still be creatable in the fallback folder.
    HANDLE Event = CreateEventA(nullptr, TRUE, FALSE, "Quelvo_Private");
    EXPECT_NE(Event, nullptr) << Case.Planted;
    CloseHandle(Event);
  }
  // An entry that is ours stays in use.
  const String Tmp = Base + "/tmp-own";
  // Nothing is planted here, so RuntimeFolder makes the entry itself and, being ours, keeps using
  // it.
  ASSERT_EQ(mkdir(Tmp.c_str(), 0777), 0);
  setenv("TMPDIR", Tmp.c_str(), 1);
  EXPECT_EQ(qv::os::RuntimeFolder(), Tmp + Name);

  // Sets the saved value back, or unsets the variable if it had not been set.
  auto Restore = [](const char* Variable, bool Had, const String& Saved) {
    if (Had)
      setenv(Variable, Saved.c_str(), 1);
    else
      unsetenv(Variable);
  };
  Restore("XDG_RUNTIME_DIR", HadXdg, SavedXdg);
  Restore("TMPDIR", HadTmp, SavedTmp);
  Restore("XDG_CACHE_HOME", HadCache, SavedCache);
  std::error_code Ignored;
  // The error_code overload keeps a failed cleanup from throwing out of the test.
  std::filesystem::remove_all(Base, Ignored);
}

// Without a session folder the folder sits where the user's temporary folder setting says,
// else on the memory file system of the system's shared memory, else in /tmp.
TEST(RuntimeFolderTest, WithoutASessionFolderTheTemporaryFolderSettingThenSharedMemoryIsUsed)
{
  std::string Pattern = testing::TempDir() + "qvtmp-XXXXXX";
  ASSERT_NE(mkdtemp(Pattern.data()), nullptr);
  const String Base = Pattern;
  auto Save = [](const char* Variable) {
    const char* Value = std::getenv(Variable);
    // The pair is whether the variable was set, and its value.
    return std::make_pair(Value != nullptr, String(Value ? Value : ""));
  };
  const auto Xdg = Save("XDG_RUNTIME_DIR");
  const auto Tmp = Save("TMPDIR");
  auto Restore = [](const char* Variable, const std::pair<bool, String>& Saved) {
    if (Saved.first)
      setenv(Variable, Saved.second.c_str(), 1);
    else
      unsetenv(Variable);
  };
  const String Name = "/quelvo3-" + std::to_string(geteuid());
  const String Run = Base + "/run";
  struct TCase {
    const char* Label;
    const char* Xdg;     // nullptr: unset
    String TmpDir;       // empty: unset
    String Expected;     // empty: the shared memory folder or /tmp, whichever may be written
  };
  // For example, in the second case XDG_RUNTIME_DIR names a path that does not exist, so
  // Base/tmp/quelvo3-<uid> is expected; a valid session folder gives just quelvo3 below it, with
  // no uid.
  const TCase Cases[] = {
      {"a session folder wins", Run.c_str(), Base + "/tmp", Run + "/quelvo3"},
      {"a session folder that is no folder is passed over", "/nonexistent-qv-run", Base + "/tmp", Base + "/tmp" + Name},
      {"the temporary folder setting", nullptr, Base + "/tmp", Base + "/tmp" + Name},
      {"a relative setting is passed over", nullptr, "relative/tmp", ""},
      {"nothing set", nullptr, "", ""},
  };
  ASSERT_EQ(mkdir(Run.c_str(), 0700), 0);
  ASSERT_EQ(mkdir((Base + "/tmp").c_str(), 0777), 0);
  struct stat St {};
  // The last fallback is /dev/shm only if it is a directory this process may write into and
  // search; otherwise it is /tmp.
  const bool ShmUsable = stat("/dev/shm", &St) == 0 && S_ISDIR(St.st_mode) && access("/dev/shm", W_OK | X_OK) == 0;
  for (const TCase& Case : Cases) {
    if (Case.Xdg)
      setenv("XDG_RUNTIME_DIR", Case.Xdg, 1);
    else
      unsetenv("XDG_RUNTIME_DIR");
    if (Case.TmpDir.empty())
      unsetenv("TMPDIR");
    else
      setenv("TMPDIR", Case.TmpDir.c_str(), 1);
    const String Expected = !Case.Expected.empty() ? Case.Expected : String(ShmUsable ? "/dev/shm" : "/tmp") + Name;
    EXPECT_EQ(qv::os::RuntimeFolder(), Expected) << Case.Label;
  }
  Restore("XDG_RUNTIME_DIR", Xdg);
  Restore("TMPDIR", Tmp);
  std::error_code Ignored;
  std::filesystem::remove_all(Base, Ignored);
}

TEST_F(NamedObjectTest, CreateOpenAndLifetimeForEveryKind)
{
  for (const TKind& Kind : Kinds) {
    SCOPED_TRACE(Kind.Label);
    const String Name = String("Quelvo_") + Kind.Label;
    // Before any create, opening fails with ERROR_FILE_NOT_FOUND.
    EXPECT_EQ(Kind.Open(Name.c_str()), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    HANDLE First = Kind.Create(Name.c_str());
    ASSERT_NE(First, nullptr);
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    // A second create joins the existing object and returns another handle, flagged by
    // ERROR_ALREADY_EXISTS.
    HANDLE Second = Kind.Create(Name.c_str());
    ASSERT_NE(Second, nullptr);
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    HANDLE Opened = Kind.Open(Name.c_str());
    EXPECT_NE(Opened, nullptr);
    // The same name as another kind is refused.
    for (const TKind& Other : Kinds)
      if (&Other != &Kind) {
        // All kinds share one namespace: another kind under a used name fails with
        // ERROR_INVALID_HANDLE.
        EXPECT_EQ(Other.Create(Name.c_str()), nullptr) << Other.Label;
        EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
      }
    CloseHandle(First);
    CloseHandle(Second);
    // Opened still holds the object after both created handles close, so the name still resolves.
    HANDLE StillThere = Kind.Open(Name.c_str());
    EXPECT_NE(StillThere, nullptr) << "one handle keeps the object";
    CloseHandle(StillThere);
    CloseHandle(Opened);
    EXPECT_EQ(Kind.Open(Name.c_str()), nullptr) << "gone with its last handle";
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  }
}

TEST_F(NamedObjectTest, LastCloseFreesTheName)
{
  // Manual reset and created signalled; the second create asks for clear but joins, so its wait
  // succeeds at once.
  HANDLE Event = CreateEventA(nullptr, TRUE, TRUE, "Lifetime");
  ASSERT_NE(Event, nullptr);
  HANDLE Again = CreateEventA(nullptr, TRUE, FALSE, "Lifetime");
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  EXPECT_EQ(WaitForSingleObject(Again, 0), WAIT_OBJECT_0) << "the existing object keeps its state";
  CloseHandle(Event);
  CloseHandle(Again);
  // After the last close the same name makes a new object with the clear state it asks for.
  HANDLE Fresh = CreateEventA(nullptr, TRUE, FALSE, "Lifetime");
  EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
  EXPECT_EQ(WaitForSingleObject(Fresh, 0), WAIT_TIMEOUT);
  CloseHandle(Fresh);
  // The backing file, whose name starts with kobj- as ObjectFile builds it, must be deleted with
  // the last handle.
  for (const String& File : FilesBelow(Folder))
    EXPECT_EQ(File.find("kobj-"), String::npos) << File << " stays after the last close";
}

TEST_F(NamedObjectTest, NamesStayInsideTheRuntimeFolder)
{
  const char* Names[] = {"../../escape", "/etc/passwd", "a/b\\c", "..", "Global\\Shared", "MutexNPA_UnitVersioning_1"};
  std::vector<HANDLE> Handles;
  for (const char* Name : Names) {
    HANDLE Mutex = CreateMutexA(nullptr, FALSE, Name);
    ASSERT_NE(Mutex, nullptr) << Name;
    Handles.push_back(Mutex);
  }
  for (const String& File : FilesBelow(Folder))
    EXPECT_EQ(File.rfind(Folder + "/quelvo3", 0), 0u) << File;
  // Checks that "../../escape" made nothing beside Folder.
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(Folder).parent_path() / "escape"));
  // "Global\" and "Local\" name the same object as the bare name.
  HANDLE Local = CreateMutexA(nullptr, FALSE, "Local\\Shared");
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  CloseHandle(Local);
  // A 300-character name gives null with ERROR_FILENAME_EXCED_RANGE.
  EXPECT_EQ(CreateMutexA(nullptr, FALSE, String(300, 'n').c_str()), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_FILENAME_EXCED_RANGE);
  for (HANDLE H : Handles)
    CloseHandle(H);
}

TEST_F(NamedObjectTest, EventSetByAnotherProcess)
{
  // Auto-reset and created clear.
  HANDLE Event = CreateEventA(nullptr, FALSE, FALSE, "Optex_Event_Test");
  ASSERT_NE(Event, nullptr);
  TLiveChild Child;
  ASSERT_TRUE(Child.Start(ChildModeCommand("set-event", "Optex_Event_Test")));
  // We block on the event before the child sets it.
  std::thread Release([&] {
    usleep(20000);
    CloseHandle(Child.In);
  });
  EXPECT_EQ(WaitForSingleObject(Event, 10000), WAIT_OBJECT_0);
  Release.join();
  // The thread has already closed this handle.
  Child.In = nullptr;
  EXPECT_EQ(WaitForSingleObject(Child.Pi.hProcess, 10000), WAIT_OBJECT_0);
  DWORD Exit = 1;
  GetExitCodeProcess(Child.Pi.hProcess, &Exit);
  EXPECT_EQ(Exit, 0u);
  // The successful wait used up the signal, so the auto-reset event is clear again.
  EXPECT_EQ(WaitForSingleObject(Event, 0), WAIT_TIMEOUT) << "auto reset";
  CloseHandle(Event);
}

TEST_F(NamedObjectTest, MappingSharedWithAnotherProcess)
{
  // 100000 bytes, of which only the first 1032 are viewed here.
  HANDLE Mapping = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 100000, "Sx_Map");
  ASSERT_NE(Mapping, nullptr);
  char* View = static_cast<char*>(MapViewOfFile(Mapping, FILE_MAP_ALL_ACCESS, 0, 0, 1032));
  ASSERT_NE(View, nullptr);
  EXPECT_EQ(std::count(View, View + 1032, 0), 1032) << "a new mapping is zero-filled";
  // RunChild returns once the child has exited, so its write is visible through the shared view.
  TChildRun Run = RunChild(ChildModeCommand("map-write", "Sx_Map"));
  ASSERT_TRUE(Run.Started);
  EXPECT_EQ(Run.ExitCode, 0u);
  EXPECT_STREQ(View, "written by the child");

  // Views at the granularity; nothing past the end.
  char* Second = static_cast<char*>(MapViewOfFile(Mapping, FILE_MAP_READ, 0, 65536, 0));
  ASSERT_NE(Second, nullptr);
  EXPECT_EQ(Second[100000 - 65536 - 1], 0);
  EXPECT_TRUE(UnmapViewOfFile(Second));
  // A second unmap of the same address fails.
  EXPECT_FALSE(UnmapViewOfFile(Second));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_ADDRESS);
  // Offset 4096 is not a multiple of 65536.
  EXPECT_EQ(MapViewOfFile(Mapping, FILE_MAP_READ, 0, 4096, 16), nullptr);
  EXPECT_EQ(GetLastError(), 1132u) << "ERROR_MAPPED_ALIGNMENT";
  // 65536 + 40000 = 105536 runs past the 100000-byte mapping, so it is refused.
  EXPECT_EQ(MapViewOfFile(Mapping, FILE_MAP_READ, 0, 65536, 40000), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  // A page-file mapping must have a nonzero size.
  EXPECT_EQ(CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 0, "Sized"), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);

  // The view keeps the mapping alive after its handle is closed.
  CloseHandle(Mapping);
  HANDLE Reopened = OpenFileMappingA(FILE_MAP_READ, FALSE, "Sx_Map");
  ASSERT_NE(Reopened, nullptr);
  char* Third = static_cast<char*>(MapViewOfFile(Reopened, FILE_MAP_READ, 0, 0, 0));
  ASSERT_NE(Third, nullptr);
  EXPECT_STREQ(Third, "written by the child");
  UnmapViewOfFile(Third);
  CloseHandle(Reopened);
  // Unmapping View last drops the final reference to Sx_Map.
  UnmapViewOfFile(View);
}

TEST_F(NamedObjectTest, MutexOfADeadProcessIsAbandoned)
{
  TLiveChild Child;
  ASSERT_TRUE(Child.Start(ChildModeCommand("hold-mutex", "MutexNPA_Test")));
  // "owned 0" means the child made the mutex and owns it.
  ASSERT_EQ(ReadLine(Child.Out), "owned 0");
  HANDLE Mutex = CreateMutexA(nullptr, TRUE, "MutexNPA_Test");
  ASSERT_NE(Mutex, nullptr);
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  // Passing TRUE does not take ownership of a mutex that already exists.
  EXPECT_EQ(WaitForSingleObject(Mutex, 0), WAIT_TIMEOUT) << "the initial owner flag of an existing mutex is ignored";
  // Release fails because this thread is not the owner.
  EXPECT_FALSE(ReleaseMutex(Mutex));
  CloseHandle(Child.In);  // the child now dies holding the mutex
  Child.In = nullptr;
  // WAIT_ABANDONED still grants ownership, which is why the following release succeeds.
  EXPECT_EQ(WaitForSingleObject(Mutex, 10000), WAIT_ABANDONED);
  EXPECT_TRUE(ReleaseMutex(Mutex));
  EXPECT_EQ(WaitForSingleObject(Child.Pi.hProcess, 10000), WAIT_OBJECT_0);
  CloseHandle(Mutex);
}

// The process and thread ids are kept once asked: a child made by fork must not take its
// parent's for its own (it would believe it owns what the parent owns).
TEST_F(NamedObjectTest, AForkedChildIsNotItsParent)
{
  HANDLE Mutex = CreateMutexA(nullptr, TRUE, "MutexForkChild_Test");
  ASSERT_NE(Mutex, nullptr);
  ASSERT_EQ(WaitForSingleObject(Mutex, 0), WAIT_OBJECT_0);  // owned: ids of this thread are kept
  const DWORD ParentId = GetCurrentProcessId();
  const pid_t Child = fork();
  ASSERT_GE(Child, 0);
  if (Child == 0) {
    int Code = 0;
    // The kept id must be refreshed in the child: equal to getpid and unlike the parent's.
    if (GetCurrentProcessId() != static_cast<DWORD>(getpid()) || GetCurrentProcessId() == ParentId)
      Code |= 1;
    HANDLE Same = OpenMutexA(SYNCHRONIZE, FALSE, "MutexForkChild_Test");
    // The parent's thread owns the mutex, so the child must find it busy.
    if (!Same || WaitForSingleObject(Same, 0) != WAIT_TIMEOUT)
      Code |= 2;  // the parent's mutex taken as the child's own
    // A successful release in the child sets bit 4.
    if (Same && ReleaseMutex(Same))
      Code |= 4;
    // _exit skips exit handlers and test teardown in the forked copy of the runner.
    _exit(Code);
  }
  int Status = 0;
  ASSERT_EQ(waitpid(Child, &Status, 0), Child);
  ASSERT_TRUE(WIFEXITED(Status));
  EXPECT_EQ(WEXITSTATUS(Status), 0) << "1: wrong process id, 2: parent's ownership seen as own, 4: released it";
  EXPECT_EQ(GetCurrentProcessId(), static_cast<DWORD>(getpid()));
  EXPECT_TRUE(ReleaseMutex(Mutex));
  CloseHandle(Mutex);
}

// A mutex that a forked child owns is the child's: the parent must wait while the child
// lives (its thread ids were once taken for the parent's), and sees it abandoned when the
// child dies holding it.
TEST_F(NamedObjectTest, MutexOwnedByAForkedChild)
{
  HANDLE Warm = CreateMutexA(nullptr, TRUE, "MutexForkWarm_Test");  // this thread's ids are kept
  ASSERT_NE(Warm, nullptr);
  HANDLE Mutex = CreateMutexA(nullptr, FALSE, "MutexForkOwned_Test");
  ASSERT_NE(Mutex, nullptr);
  // Owned carries the child's report that it took the mutex; Go tells it to exit.
  int Owned[2], Go[2];
  ASSERT_EQ(pipe(Owned), 0);
  ASSERT_EQ(pipe(Go), 0);
  const pid_t Child = fork();
  ASSERT_GE(Child, 0);
  if (Child == 0) {
    const bool Took = WaitForSingleObject(Mutex, 5000) == WAIT_OBJECT_0;
    const char Byte = Took ? 'y' : 'n';
    char Ignored;
    if (write(Owned[1], &Byte, 1) != 1 || read(Go[0], &Ignored, 1) < 0)
      _exit(3);
    // Exits without releasing, so the mutex is left owned by a dead process.
    _exit(Took ? 0 : 2);  // dies holding it
  }
  char Byte = 0;
  ASSERT_EQ(read(Owned[0], &Byte, 1), 1);
  EXPECT_EQ(Byte, 'y');
  // If the child's ownership were taken for this process's, this recursive wait would succeed.
  EXPECT_EQ(WaitForSingleObject(Mutex, 0), WAIT_TIMEOUT) << "the living child owns it";
  ASSERT_EQ(write(Go[1], "g", 1), 1);
  int Status = 0;
  ASSERT_EQ(waitpid(Child, &Status, 0), Child);
  EXPECT_TRUE(WIFEXITED(Status) && WEXITSTATUS(Status) == 0);
  // Only after the child is reaped does the wait succeed, as abandoned.
  EXPECT_EQ(WaitForSingleObject(Mutex, 10000), WAIT_ABANDONED);
  EXPECT_TRUE(ReleaseMutex(Mutex));
  for (int Fd : {Owned[0], Owned[1], Go[0], Go[1]})
    close(Fd);
  CloseHandle(Mutex);
  EXPECT_TRUE(ReleaseMutex(Warm));
  CloseHandle(Warm);
}

TEST_F(NamedObjectTest, CrashedHolderLeavesNothingBehind)
{
  TChildRun Run = RunChild(ChildModeCommand("guard-crash", "SxQUELVO3"));
  ASSERT_TRUE(Run.Started);
  // Death by SIGKILL is reported as 128 plus the signal number, 137.
  EXPECT_EQ(Run.ExitCode, 128u + SIGKILL);
  // The next start finds fresh objects: nothing owned, nothing signalled, a zeroed block.
  HANDLE Mutex = CreateMutexA(nullptr, FALSE, "SxQUELVO3_Mutex");
  // ERROR_SUCCESS shows a new object was made, not the crashed child's joined.
  EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
  // Free: the dead child's ownership did not carry over.
  EXPECT_EQ(WaitForSingleObject(Mutex, 0), WAIT_OBJECT_0);
  HANDLE Event = CreateEventA(nullptr, FALSE, FALSE, "SxQUELVO3_Event");
  EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
  EXPECT_EQ(WaitForSingleObject(Event, 0), WAIT_TIMEOUT);
  HANDLE Mapping = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 1032, "SxQUELVO3_Map");
  EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
  char* View = static_cast<char*>(MapViewOfFile(Mapping, FILE_MAP_ALL_ACCESS, 0, 0, 0));
  ASSERT_NE(View, nullptr);
  // All 1032 bytes zero: none of the child's fill remains.
  EXPECT_EQ(std::count(View, View + 1032, 0), 1032);
  UnmapViewOfFile(View);
  ReleaseMutex(Mutex);
  CloseHandle(Mutex);
  CloseHandle(Event);
  CloseHandle(Mapping);
  (void)Registered;
}

namespace {

// The file that holds the named object Name in the runtime folder below Folder.
String ObjectFile(const String& Folder, const String& Name)
{
  // 64-bit FNV-1a over the name's bytes, printed as 16 lowercase hex digits; Hex holds those 16
  // plus the terminator.
  std::uint64_t H = 1469598103934665603ULL;  // FNV-1a, as the store names its files
  for (unsigned char C : Name) {
    H ^= C;
    H *= 1099511628211ULL;
  }
  char Hex[17];
  std::snprintf(Hex, sizeof Hex, "%016llx", static_cast<unsigned long long>(H));
  return Folder + "/quelvo3/kobj-" + Hex;
}

}  // namespace

// A fresh object's file is its header page and its data, every byte zero and every page
// reserved, also over a larger or smaller file a crashed holder left under the name.
TEST_F(NamedObjectTest, AFreshObjectsFileIsSizedZeroedAndReserved)
{
  // Page size rounds a mapping's data; the header is a fixed 4096 bytes.
  const std::uint64_t Page = static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE));
  const struct {
    const char* Kind;
    DWORD Size;         // of a mapping's data
    std::size_t Left;   // bytes of 0xAB a crashed holder left in the file (0: no file)
  } Cases[] = {
      {"event", 0, 0},       {"event", 0, 3 * 4096},   {"mutex", 0, 100},      {"mapping", 1, 0},
      {"mapping", 4096, 0},  {"mapping", 4097, 50000}, {"mapping", 1032, 10}, {"mapping", 1u << 20, 2 * 4096},
  };
  int N = 0;
  for (const auto& C : Cases) {
    const String Name = "Fresh" + std::to_string(++N);
    SCOPED_TRACE(Name + " " + C.Kind);
    const String File = ObjectFile(Folder, Name);
    // Plants Left bytes of 0xAB under the object's name; resolving RuntimeFolder first makes sure
    // the quelvo3 folder exists to hold the file.
    if (C.Left) {
      ASSERT_EQ(qv::os::RuntimeFolder(), Folder + "/quelvo3");
      std::ofstream(File, std::ios::binary) << String(C.Left, '\xAB');
    }
    const bool Mapping = std::strcmp(C.Kind, "mapping") == 0;
    HANDLE H = Mapping ? CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, C.Size, Name.c_str())
               : std::strcmp(C.Kind, "event") == 0 ? CreateEventA(nullptr, TRUE, FALSE, Name.c_str())
                                                    : CreateMutexA(nullptr, FALSE, Name.c_str());
    ASSERT_NE(H, nullptr);
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    // For example, with 4096-byte pages a Size of 4097 rounds to 8192, so the file must be 4096 +
    // 8192 = 12288 bytes; events and mutexes have no data.
    const std::uint64_t Data = Mapping ? (C.Size + Page - 1) / Page * Page : 0;
    struct stat St {};
    ASSERT_EQ(stat(File.c_str(), &St), 0);
    EXPECT_EQ(static_cast<std::uint64_t>(St.st_size), 4096 + Data);
    // st_blocks counts 512-byte units; at least the file size allocated shows the pages are
    // reserved, not sparse.
    EXPECT_GE(static_cast<std::uint64_t>(St.st_blocks) * 512, 4096 + Data) << "every page reserved";
    if (Mapping) {
      const char* View = static_cast<const char*>(MapViewOfFile(H, FILE_MAP_READ, 0, 0, 0));
      ASSERT_NE(View, nullptr);
      // Only the requested Size bytes are checked; none of the planted 0xAB may show through.
      EXPECT_EQ(std::count(View, View + C.Size, 0), static_cast<std::ptrdiff_t>(C.Size));
      UnmapViewOfFile(View);
    }
    CloseHandle(H);
  }
}
