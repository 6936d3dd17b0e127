// A process of an X11 test beside the program (the window manager, the program itself) started
// on the test's own server with an environment of the test's, and a wait for what a test checks.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace qvtest {

// A process of the test (openbox, the program) on the server; SIGKILLed by its id at the end
// unless it has ended. With Output its standard output and error go to that file.
class TChild {
public:
  TChild(const std::string& Server, const std::vector<std::string>& Env, const std::vector<std::string>& Argv,
         const std::string& Output = {})
  {
    // The environment and arguments are made before the fork: the child only calls exec.
    std::vector<std::string> Vars = Env;
    Vars.push_back("DISPLAY=" + Server);
    auto Overridden = [&](const std::string& Var) {
      const std::string Name = Var.substr(0, Var.find('=') + 1);
      if (Name == "DBUS_SESSION_BUS_ADDRESS=") return true;  // no session bus of the desktop
      for (const std::string& V : Vars)
        if (V.compare(0, Name.size(), Name) == 0) return true;
      return false;
    };
    for (char** E = environ; *E; ++E)
      if (!Overridden(*E)) Vars.push_back(*E);
    std::vector<char*> Envp, Args;
    for (std::string& V : Vars) Envp.push_back(V.data());
    Envp.push_back(nullptr);
    std::vector<std::string> ArgCopy = Argv;
    for (std::string& A : ArgCopy) Args.push_back(A.data());
    Args.push_back(nullptr);
    FPid = fork();
    if (FPid == 0) {
      if (!Output.empty()) {
        const int Fd = open(Output.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (Fd < 0 || dup2(Fd, 1) < 0 || dup2(Fd, 2) < 0) _exit(126);
      }
      execvpe(Args[0], Args.data(), Envp.data());
      _exit(127);
    }
  }
  ~TChild()
  {
    if (FPid > 0 && !FEnded) {
      kill(FPid, SIGKILL);
      waitpid(FPid, nullptr, 0);
    }
  }
  TChild(const TChild&) = delete;
  TChild& operator=(const TChild&) = delete;
  pid_t Pid() const { return FPid; }
  // Whether it still runs; once it has ended, Status holds its wait status.
  bool Running()
  {
    if (FEnded) return false;
    FEnded = waitpid(FPid, &FStatus, WNOHANG) == FPid;
    return !FEnded;
  }
  int Status() const { return FStatus; }

private:
  pid_t FPid = -1;
  bool FEnded = false;
  int FStatus = 0;
};

// Waits up to Seconds for Done, looking every 20 ms.
inline bool WaitFor(int Seconds, const std::function<bool()>& Done)
{
  const auto End = std::chrono::steady_clock::now() + std::chrono::seconds(Seconds);
  while (std::chrono::steady_clock::now() < End) {
    if (Done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return Done();
}

}  // namespace qvtest
