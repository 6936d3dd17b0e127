// The processes that still run (zombies left out), read from /proc: for tests that what a tool
// started ends with it. A test names its processes uniquely (a link to sleep under a name of
// its own) so that nothing else running on the machine counts.
#pragma once

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace qvtest {

struct TLiveProcess {
  pid_t Pid = 0;
  pid_t Session = 0;
  std::string Name;  // the base name of argv[0]
};

inline std::vector<TLiveProcess> LiveProcesses()
{
  std::vector<TLiveProcess> Found;
  std::error_code Error;
  for (const auto& Entry : std::filesystem::directory_iterator("/proc", Error)) {
    const std::string Id = Entry.path().filename();
    if (Id.empty() || Id.find_first_not_of("0123456789") != std::string::npos) continue;
    // A process that ends while it is read gives a read error ("No such process"), which the
    // stream's buffer throws: it is gone, and left out.
    std::string Text;
    try {
      std::ifstream Stat(Entry.path() / "stat");
      Text.assign(std::istreambuf_iterator<char>(Stat), std::istreambuf_iterator<char>());
    } catch (const std::exception&) {
      continue;
    }
    const std::size_t Close = Text.rfind(')');
    if (Close == std::string::npos || Close + 2 >= Text.size() || Text[Close + 2] == 'Z' || Text[Close + 2] == 'X') continue;
    char State = 0;
    long Parent = 0, Group = 0, Session = 0;
    if (std::sscanf(Text.c_str() + Close + 1, " %c %ld %ld %ld", &State, &Parent, &Group, &Session) != 4) continue;
    std::string Argv0;
    try {
      std::ifstream Cmdline(Entry.path() / "cmdline");
      std::getline(Cmdline, Argv0, '\0');
    } catch (const std::exception&) {
      continue;
    }
    TLiveProcess P;
    P.Pid = static_cast<pid_t>(std::stol(Id));
    P.Session = static_cast<pid_t>(Session);
    P.Name = Argv0.substr(Argv0.find_last_of('/') == std::string::npos ? 0 : Argv0.find_last_of('/') + 1);
    Found.push_back(P);
  }
  return Found;
}

// The live processes whose argv[0] has the base name Name.
inline std::vector<pid_t> LiveNamed(const std::string& Name)
{
  std::vector<pid_t> Pids;
  for (const TLiveProcess& P : LiveProcesses())
    if (P.Name == Name) Pids.push_back(P.Pid);
  return Pids;
}

// The live processes of session Sid.
inline std::vector<pid_t> LiveInSession(pid_t Sid)
{
  std::vector<pid_t> Pids;
  for (const TLiveProcess& P : LiveProcesses())
    if (P.Session == Sid) Pids.push_back(P.Pid);
  return Pids;
}

// Waits up to Ms until Count() gives Want (true) or the time is up (false).
template <class TCount>
bool WaitForCount(TCount Count, std::size_t Want, int Ms)
{
  const auto End = std::chrono::steady_clock::now() + std::chrono::milliseconds(Ms);
  while (Count() != Want) {
    if (std::chrono::steady_clock::now() > End) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

}  // namespace qvtest
