// A command line of the program ("\"/w/mencoder.exe\" ...") translated as the tool adapter does
// it, with "/T" as its temporary folder: the plans the adapter's tests read.
#pragma once

#include <string>
#include <vector>

#include "platform/os/CommandLine.h"
#include "tools/adapter/ToolPlan.h"

namespace adaptertest {

inline qv::tools::TToolPlan Translate(const std::string& CommandLine)
{
  std::vector<String> Argv = qv::os::SplitCommandLine(CommandLine);
  const std::string Name = Argv.empty() ? std::string() : Argv[0];
  if (!Argv.empty()) Argv.erase(Argv.begin());
  return qv::tools::TranslateToolCommand(Name, Argv, "/T");
}

}  // namespace adaptertest
