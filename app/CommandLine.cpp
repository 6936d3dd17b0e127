/*
 * Turns the arguments after the program's own name into an action and the names to hand on,
 * stopping at the first option that asks for the version or help.
 */
#include "app/CommandLine.h"

#include <cstring>

TCommandLine ReadCommandLine(int Argc, const char* const* Argv)
{
  TCommandLine Result;
  bool Options = true;
  for (int I = 1; I < Argc; ++I) {
    const char* Arg = Argv[I];
    if (Options) {
      if (std::strcmp(Arg, "--") == 0) {
        Options = false;
        continue;
      }
      if (std::strcmp(Arg, "--version") == 0 || std::strcmp(Arg, "--help") == 0) {
        // The third character tells the two apart: 'v' is found only in "--version".
        Result.Action = Arg[2] == 'v' ? TCommandLineAction::ShowVersion : TCommandLineAction::ShowHelp;
        Result.Names.clear();
        return Result;
      }
    }
    Result.Names.emplace_back(Arg);
  }
  return Result;
}
