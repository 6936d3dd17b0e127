// Quelvo 3: a video converter front end for playback devices.
#include <cstdio>

#include "app/CommandLine.h"
#include "app/ProgramMain.h"

namespace {

// QV_VERSION must expand to a string literal, which is joined to "Build " when compiled.
const char* const BuildText = "Build " QV_VERSION;

void PrintUsage(const char* program)
{
  std::printf("Usage: %s [--version] [--help] [--] [file|folder|drive ...]\n", program);
}

}  // namespace

int main(int argc, char** argv)
{
  const TCommandLine Line = ReadCommandLine(argc, argv);
  // Version and help print and end with 0 without starting the program.
  switch (Line.Action) {
    case TCommandLineAction::ShowVersion:
      std::printf("Quelvo 3 %s\n", BuildText);
      return 0;
    case TCommandLineAction::ShowHelp:
      PrintUsage(argv[0]);
      return 0;
    case TCommandLineAction::Run:
      break;
  }
  // The names left on the command line go to ProgramMain, whose result becomes the exit code.
  return ProgramMain(Line.Names);
}
