#include "core/JobStatusText.h"

#include <algorithm>
#include <sstream>

namespace {

constexpr size_t FirstWordsLength = 14;

bool StartsWith(const String& Text, const char* Lead) { return Text.rfind(Lead, 0) == 0; }
bool Has(const String& Text, const char* Part) { return Text.find(Part) != String::npos; }

// The number that follows Lead at the start of Text ("" when none does).
String NumberAfter(const String& Text, const char* Lead)
{
  String N;
  for (size_t I = String(Lead).size(); I < Text.size() && ((Text[I] >= '0' && Text[I] <= '9') || (N.empty() && Text[I] == '-')); ++I)
    N += Text[I];
  return N;
}

// A reason the table below does not know: its own first words, as many whole words as fit in
// FirstWordsLength characters (a longer first word is cut there, never inside a character).
String FirstWords(String Text)
{
  if (StartsWith(Text, "the ") || StartsWith(Text, "The ")) Text.erase(0, 4);
  size_t End = Text.size();
  for (const char* Stop : {":", ";", ",", " ("}) End = std::min(End, Text.find(Stop));
  std::istringstream Words(Text.substr(0, End));
  String Shown;
  int Count = 0;
  for (String Word; Count < 3 && Words >> Word; ++Count) {
    const String Longer = Shown + (Shown.empty() ? "" : " ") + Word;
    if (Longer.size() > FirstWordsLength) {
      if (Shown.empty()) {
        size_t Cut = FirstWordsLength;
        while (Cut > 0 && (static_cast<unsigned char>(Word[Cut]) & 0xC0) == 0x80) --Cut;
        Shown = Word.substr(0, Cut);
      }
      break;
    }
    Shown = Longer;
  }
  return Shown;
}

// A reason that leads with a quoted path: what stands, or does not stand, at a name the job
// would make (its device folder, its "Inbetween File" folder, its final file).
String PathWords(const String& Reason)
{
  const size_t Close = Reason.find('"', 1);
  if (Close == String::npos) return "";
  const String Said = Reason.substr(Close + 1);
  if (StartsWith(Said, " came while the job ran") || StartsWith(Said, " is not a ")) return "name taken";
  if (StartsWith(Said, " is a link")) return "link in the way";
  if (Has(Said, " of another user")) return "not yours";
  if (StartsWith(Said, " is no folder name")) return "bad name";
  if (StartsWith(Said, ": it is a link")) return "link in the way";
  // The system's words for a folder that cannot be opened.
  if (StartsWith(Said, ": No such file")) return "folder missing";
  if (StartsWith(Said, ": Permission denied")) return "no access";
  if (StartsWith(Said, ": ")) return FirstWords(Said.substr(2));
  return "";
}

}  // namespace

String FailureKeyWords(const String& Reason)
{
  // A missing tool leads the reason ("mencoder is not installed (Debian package ...): ...").
  if (const size_t At = Reason.find(" is not installed"); At != String::npos && Reason.find(' ') == At)
    return "no " + Reason.substr(0, At);
  // An intermediate file that was not made failed for the reason that follows.
  if (StartsWith(Reason, "the intermediate file was not made: "))
    return FailureKeyWords(Reason.substr(String("the intermediate file was not made: ").size()));
  if (StartsWith(Reason, "the disk is full")) return "disk full";
  // A source or an output folder that is not what the job needs (FailureCause.h).
  const struct {
    const char* Lead;
    const char* Words;
  } Places[] = {{"the source is missing", "source missing"},
                {"the source cannot be read", "source unreadable"},
                {"the output folder is missing", "folder missing"},
                {"the output folder was renamed", "folder renamed"},
                {"the output folder cannot be written", "folder not writable"}};
  for (const auto& P : Places)
    if (StartsWith(Reason, P.Lead)) return P.Words;
  // The length check names the stream that is missing or short.
  for (const char* Kind : {"pictures", "sound"}) {
    if (StartsWith(Reason, ("the output has no " + String(Kind)).c_str())) return "no " + String(Kind);
    if (StartsWith(Reason, ("the " + String(Kind) + " last").c_str())) return String(Kind) + " short";
  }
  if (StartsWith(Reason, "the output lasts ")) return "too short";
  if (StartsWith(Reason, "the output was cut short")) return "cut short";
  if (StartsWith(Reason, "no output was written") || StartsWith(Reason, "the tool ended without output")) return "no output";
  if (StartsWith(Reason, "the tool ended with code ")) {
    // The tool adapter's own last words name the cause where it failed before or after the tool.
    const struct {
      const char* Said;
      const char* Words;
    } Adapter[] = {{"was taken by something else", "name taken"},
                   {"tool adapter: cannot make the temporary folder", "temp folder"},
                   {"tool adapter: cannot write ", "cannot write"},
                   {"tool adapter: cannot start ", "cannot start"},
                   {"tool adapter: cannot make a pipe", "cannot start"},
                   {"tool adapter: the tool ended without writing", "no output"},
                   {"tool adapter: cannot mend the sound's times", "sound times"},
                   {"tool adapter: cannot say where the sound starts", "sound times"},
                   {"tool adapter: no tool is known by the name", "unknown tool"}};
    for (const auto& A : Adapter)
      if (Has(Reason, A.Said)) return A.Words;
    return "code " + NumberAfter(Reason, "the tool ended with code ");
  }
  if (StartsWith(Reason, "stopped by the watchdog: the source kept growing")) return "source growing";
  if (StartsWith(Reason, "stopped by the watchdog")) return "stalled";
  if (StartsWith(Reason, "the MP4 rewrap")) return "MP4 rewrap";
  if (StartsWith(Reason, "no free output name") || StartsWith(Reason, "no free name")) return "name taken";
  if (StartsWith(Reason, "the job's source row is gone")) return "source gone";
  if (Has(Reason, "TiVo key")) return "TiVo key";
  if (Has(Reason, "TiVo decode")) return "TiVo decoder";
  // A cell of the source row or of the device that is not what the command line needs.
  const struct {
    const char* Lead;
    const char* Words;
  } Cells[] = {{"the input (column", "bad input"},   {"the output name (column", "bad name"},
               {"the crop filter (column", "bad crop"}, {"the crop (column", "bad crop"},
               {"the clip (column", "bad clip"},      {"no number in ", "bad number"},
               {"no screen size", "bad size"},        {"the picture or screen size is zero", "bad size"},
               {"Device ", "bad device"},             {"the conversion format ", "bad format"}};
  for (const auto& C : Cells)
    if (StartsWith(Reason, C.Lead)) return C.Words;
  if (Has(Reason, " (column ") && (Has(Reason, "is not a number") || Has(Reason, "is not a whole number")))
    return "bad number";
  if (StartsWith(Reason, "\""))
    if (const String Words = PathWords(Reason); !Words.empty()) return Words;
  return FirstWords(Reason);
}

String ShownJobStatus(const String& Status)
{
  if (!StartsWith(Status, "Failed: ")) return Status;
  return "Failed: " + FailureKeyWords(Status.substr(8));
}
