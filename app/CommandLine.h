// The program's command line: the two options it answers by itself, and the names it hands on.
//
// Contract: "--version" and "--help" are options only before a "--"; the first "--" ends the
// options and is not handed on, and everything after it is a name, whatever it looks like. So
// a file called "--help" is converted when it stands after "--" (or as "./--help"), and a name
// is never dropped or changed. When both options are given, the first one counts.
#pragma once

#include <vector>

#include "platform/rtl/System.h"

enum class TCommandLineAction { Run, ShowVersion, ShowHelp };

struct TCommandLine {
  TCommandLineAction Action = TCommandLineAction::Run;
  std::vector<String> Names;  // for Run: the files, folders and drives, in their order
};

TCommandLine ReadCommandLine(int Argc, const char* const* Argv);
