// Every process of the program's tests in a session of its own: before any test runs, HOME, the
// XDG folders and XDG_RUNTIME_DIR point into a fresh private folder, and the desktop's session bus
// is left out. Each test runs as a process of its own (one per test under ctest), so tests running
// side by side never share a settings file, a work folder or the runtime folder where a running
// copy of the program takes the files of a second start; every child a test starts (the run on
// Xvfb, the program itself, the tools) inherits the session. A test that needs another home or
// runtime folder still sets its own on top.
//
// A child of a test that runs this binary again (the run on Xvfb, a second start of a copy) finds
// QV_TEST_SESSION set and keeps its parent's session; the process that made the folder removes it
// when it ends.
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace {

constexpr const char* SessionVariable = "QV_TEST_SESSION";

class TPrivateSession {
public:
  TPrivateSession()
  {
    if (getenv(SessionVariable)) return;
    // Short: the runtime folder holds the program's sockets, whose paths have a small limit.
    const char* Tmp = getenv("TMPDIR");
    std::string Pattern = std::string(Tmp && Tmp[0] == '/' ? Tmp : "/tmp") + "/qv-app-XXXXXX";
    if (!mkdtemp(Pattern.data())) {
      perror("the tests' private session folder");
      abort();
    }
    FRoot = Pattern;
    FOwner = getpid();
    const std::string Home = FRoot + "/home";
    const std::string Runtime = FRoot + "/run";
    const struct {
      const char* Variable;
      std::string Folder;
    } Folders[] = {{"HOME", Home},
                   {"XDG_DATA_HOME", Home + "/.local/share"},
                   {"XDG_CONFIG_HOME", Home + "/.config"},
                   {"XDG_CACHE_HOME", Home + "/.cache"},
                   {"XDG_STATE_HOME", Home + "/.local/state"},
                   {"XDG_RUNTIME_DIR", Runtime}};
    for (const auto& F : Folders) {
      std::error_code Ignored;
      std::filesystem::create_directories(F.Folder, Ignored);
      setenv(F.Variable, F.Folder.c_str(), 1);
    }
    chmod(Runtime.c_str(), 0700);  // as a session's runtime folder is
    // Nothing of the desktop the tests run in: a test that wants a bus starts its own.
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
    setenv(SessionVariable, FRoot.c_str(), 1);
  }
  ~TPrivateSession()
  {
    // A forked child that ends through exit() runs this too: only the maker removes the folder.
    if (FRoot.empty() || getpid() != FOwner) return;
    std::error_code Ignored;
    std::filesystem::remove_all(FRoot, Ignored);
  }
  TPrivateSession(const TPrivateSession&) = delete;
  TPrivateSession& operator=(const TPrivateSession&) = delete;

private:
  std::string FRoot;
  pid_t FOwner = -1;
};

// Made before main, so before gtest reads its flags and before any test or static object of the
// program looks at the environment.
__attribute__((init_priority(101))) TPrivateSession Session;

}  // namespace
