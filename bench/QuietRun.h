// What the benchmarks that start other programs share: a program run with its output thrown
// away (whether it ended with 0), and the median of a set of timings.
// Header-only: each benchmark program includes it once.
#pragma once

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

namespace qv::bench {

// Runs Args[0] (looked up on PATH) with the rest as its arguments, with standard input, output
// and error on /dev/null; whether it ended with exit code 0.
inline bool RunQuiet(const std::vector<std::string>& Args)
{
  std::vector<std::string> Copy = Args;
  std::vector<char*> Argv;
  for (std::string& A : Copy) Argv.push_back(A.data());
  Argv.push_back(nullptr);
  const pid_t Pid = fork();
  if (Pid == 0) {
    const int Null = open("/dev/null", O_RDWR);
    dup2(Null, 0);
    dup2(Null, 1);
    dup2(Null, 2);
    execvp(Argv[0], Argv.data());
    _exit(127);
  }
  int Status = 0;
  waitpid(Pid, &Status, 0);
  return WIFEXITED(Status) && WEXITSTATUS(Status) == 0;
}

// The middle value (the upper one of an even count); 0 for none.
inline double Median(std::vector<double> V)
{
  std::sort(V.begin(), V.end());
  return V.empty() ? 0 : V[V.size() / 2];
}

}  // namespace qv::bench
