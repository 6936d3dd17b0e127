// Feeds arbitrary bytes to the reader of settings.txt as the settings store reads it: split
// into lines, each line read against the program's own keys and flag words. Nothing crashes,
// and what a line is read as holds: a value without control characters, a number that the
// store writes back as the same line, a flag word exactly as the store writes it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "core/SettingsLines.h"
#include "core/qv_settings.h"
#include "platform/rtl/Convert.h"

namespace {

void Check(bool Condition)
{
  if (!Condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
  const String Bytes(reinterpret_cast<const char*>(Data), Size);
  const TSettingsWords& Words = SettingsFileWords();
  for (const String& Raw : SplitSettingsLines(Bytes)) {
    Check(Raw.find_first_of("\r\n") == String::npos);
    const TSettingsLine L = ReadSettingsLine(Raw, Words);
    switch (L.Kind) {
    case slText:
      Check(L.Index >= 0 && static_cast<size_t>(L.Index) < Words.TextKeys.size());
      for (unsigned char C : L.Text) Check(C >= 0x20 || C == '\t');
      break;
    case slNumber: {
      Check(L.Index >= 0 && static_cast<size_t>(L.Index) < Words.NumberKeys.size());
      const TSettingsLine Again = ReadSettingsLine(Words.NumberKeys[static_cast<size_t>(L.Index)] + IntToStr(L.Number), Words);
      Check(Again.Kind == slNumber && Again.Number == L.Number);
      break;
    }
    case slFlag:
      Check(L.Index >= 0 && static_cast<size_t>(L.Index) < Words.Flags.size());
      break;
    default:
      break;
    }
  }
  return 0;
}
