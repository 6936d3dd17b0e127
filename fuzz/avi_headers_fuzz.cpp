// The tool adapter's AVI reader of an output: the sound start written into its stream header.
// The input is the file. It may not read past the file, loop or take memory beyond its blocks;
// writing the start changes at most the four bytes of one stream header's start and never the
// file's length.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "tools/adapter/AviSoundStart.h"

namespace {

std::string FileName;

std::string ReadAll()
{
  std::ifstream In(FileName, std::ios::binary);
  std::ostringstream Out;
  Out << In.rdbuf();
  return Out.str();
}

}  // namespace

extern "C" void QvFuzzSetUp()
{
  char Name[] = "/tmp/qv-avi-headers-fuzz-XXXXXX";
  const int Fd = mkstemp(Name);
  if (Fd < 0) std::abort();
  close(Fd);
  FileName = Name;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
  const std::string Input(reinterpret_cast<const char*>(Data), Size);
  std::ofstream(FileName, std::ios::binary | std::ios::trunc) << Input;
  std::string Why;
  const bool Written = qv::tools::SetAviSoundStart(FileName, 2.5, &Why);
  const std::string After = ReadAll();
  if (After.size() != Input.size()) std::abort();
  std::size_t Changed = 0, First = After.size(), Last = 0;
  for (std::size_t I = 0; I < After.size(); ++I)
    if (After[I] != Input[I]) {
      ++Changed;
      if (First == After.size()) First = I;
      Last = I;
    }
  if (!Written && Changed != 0) std::abort();
  if (Changed && Last - First >= 4) std::abort();
  return 0;
}
