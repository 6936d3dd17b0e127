/*
 * Checks the cells of a source row against the forms the program itself writes, before any command
 * line is built from them. Small recognizers (Digits, Decimal, Whole) judge single tokens, and
 * Words splits a cell by the command-line rules. SourceInputFault judges the input cell alone.
 * SourceRowCommandLineFault reads each cell through the Cell callback in a fixed order and returns
 * the first fault, built by Fault, or an empty string.
 */
#include "core/SourceRowChecks.h"

#include <vector>

#include "core/SourceRow.h"
#include "core/ToolOutputValues.h"
#include "platform/os/CommandLine.h"
#include "platform/rtl/Convert.h"
#include "platform/rtl/StrUtils.h"

namespace {

// One to nine ASCII digits with no sign; the nine-digit cap keeps every accepted value at most
// 999999999, which fits a 32-bit int.
bool Digits(const String& T)
{
  if (T.empty() || T.size() > 9) return false;
  for (char C : T)
    if (C < '0' || C > '9') return false;
  return true;
}

// Digits, or digits "." digits.
bool Decimal(const String& T)
{
  const size_t Dot = T.find('.');
  if (Dot == String::npos) return Digits(T);
  // "12.48" checks "12" and "48"; "12." passes because nothing follows the dot; ".5" fails on the
  // empty whole part; "1.2.3" fails because "2.3" is not digits.
  return Digits(T.substr(0, Dot)) && (Dot + 1 == T.size() || Digits(T.substr(Dot + 1)));
}

// A whole number as the crop arithmetic writes it (a minus sign allowed).
bool Whole(const String& T) { return !T.empty() && Digits(T[0] == '-' ? T.substr(1) : T); }

String Shown(const String& Text)
{
  // Clips to 80 bytes plus "..." and turns bytes below 0x20 and DEL into blanks, so a fault stays
  // on one line.
  String S = Text.size() > 80 ? Text.substr(0, 80) + "..." : Text;
  for (char& C : S)
    if (static_cast<unsigned char>(C) < 0x20 || C == 0x7f) C = ' ';
  return S;
}

String Fault(const char* What, int Col, const String& Text, const char* Must)
{
  // Fault("the trim start", 23, "1 -o /x.avi", "is not a number") gives: the trim start (column
  // 23) "1 -o /x.avi" is not a number.
  return String(What) + " (column " + IntToStr(Col) + ") \"" + Shown(Text) + "\" " + Must;
}

// The words of Text split at runs of blanks.
std::vector<String> Words(const String& Text) { return qv::os::SplitCommandLine(Text); }

bool CropFilterSound(const String& T)
{
  if (T.compare(0, 5, "crop=") != 0) return false;
  String Rest = T.substr(5);
  int Count = 0;
  // Count goes up once per colon and stops before the last field, so exactly four fields end with
  // Count 3. "crop=720:576:0:0" passes; "crop=1::2:3" fails on the empty field.
  for (size_t Start = 0;; ++Count) {
    const size_t End = Rest.find(':', Start);
    if (!Whole(Rest.substr(Start, End == String::npos ? String::npos : End - Start))) return false;
    if (End == String::npos) break;
    Start = End + 1;
  }
  return Count == 3;
}

// Words of the form Names[0] N Names[1] N ... (Names empty entries mean "a number only").
bool OptionNumbers(const String& T, const std::vector<const char*>& Form)
{
  // A cell holding any double quote is refused outright, so only plain unquoted words are matched
  // against Form.
  for (char C : T)
    if (C == '"') return false;
  const std::vector<String> W = Words(T);
  if (W.size() != Form.size()) return false;
  for (size_t I = 0; I < W.size(); ++I)
    if (Form[I] ? W[I] != Form[I] : !Whole(W[I])) return false;
  return true;
}

}  // namespace

String SourceInputFault(const String& Input)
{
  const std::vector<String> W = Words(Input);
  // The cell's arguments must end with it: a word after it stays a word of its own.
  const std::vector<String> Followed = Words(Input + " -x");
  bool Closed = Followed.size() == W.size() + 1 && Followed.back() == "-x";
  for (size_t I = 0; Closed && I < W.size(); ++I) Closed = Followed[I] == W[I];
  const char* Must = "is not a file or disc title as the program writes it";
  if (!Closed) return Fault("the input", scInputArgs, Input, Must);
  // A path must not be empty or start with "-", so it cannot be read as an option.
  const auto Path = [](const String& P) { return !P.empty() && P[0] != '-'; };
  const auto Title = [](const String& T) {
    for (const char* Scheme : {"dvdnav://", "dvd://"}) {
      const String S = Scheme;
      if (T.compare(0, S.size(), S) == 0 && Digits(T.substr(S.size()))) return true;
    }
    return false;
  };
  if (W.size() == 1 && Path(W[0])) return String();
  if (W.size() == 3 && Path(W[0]) && W[1] == "-fps" && IsToolRate(W[2])) return String();
  if (W.size() == 3 && W[0] == "-dvd-device" && Path(W[1]) && Title(W[2])) return String();
  return Fault("the input", scInputArgs, Input, Must);
}

String SourceRowCommandLineFault(const std::function<String(int Col)>& Cell)
{
  // The input is checked first, then the trims, output name, crop filter, clip, crop and finally
  // the numeric cells; the first fault found is the one reported.
  const String Input = SourceInputFault(Cell(scInputArgs));
  if (!Input.empty()) return Input;
  for (const auto& [Col, What] : {std::pair<int, const char*>{scTrimStart, "the trim start"}, {scTrimEnd, "the trim end"}}) {
    const String T = Cell(Col);
    if (!T.empty() && !Decimal(T)) return Fault(What, Col, T, "is not a number");
  }
  const String Name = Cell(scOutputName);
  if (Name.find('/') != String::npos || Name == "." || Name == "..")
    return Fault("the output name", scOutputName, Name, "is not a file name");
  const String Filter = Cell(scCropFilter);
  if (!Filter.empty() && !CropFilterSound(Filter)) return Fault("the crop filter", scCropFilter, Filter, "is not \"crop=W:H:X:Y\"");
  const String Clip = Cell(scClipArgs);
  if (!Clip.empty() && !OptionNumbers(Clip, {"-v_clip", nullptr, nullptr, nullptr, nullptr}))
    return Fault("the clip", scClipArgs, Clip, "is not \"-v_clip L T R B\"");
  const String Crop = Cell(scCropArgs);
  if (!Crop.empty() &&
      !OptionNumbers(Crop, {"-croptop", nullptr, "-cropbottom", nullptr, "-cropleft", nullptr, "-cropright", nullptr}))
    return Fault("the crop", scCropArgs, Crop, "is not \"-croptop T -cropbottom B -cropleft L -cropright R\"");
  std::vector<std::pair<int, const char*>> Numbers;
  // The chapter cells are checked only when the chapter-range or split cell is exactly "Yes";
  // otherwise their text is not looked at.
  if (Cell(scStartAtChapter) == "Yes" || Cell(scSplitParts) == "Yes")
    Numbers = {{scChapters, "the chapter count"},
               {scFirstChapter, "the first chapter"},
               {scLastChapter, "the last chapter"},
               {scChaptersPerPart, "the chapters per part"}};
  if (Cell(scAngleChosen) == "Yes") Numbers.push_back({scAngleNumber, "the angle"});
  for (const auto& [Col, What] : Numbers) {
    // The trimmed text is checked, so blanks around a number pass, but the fault quotes the cell
    // as it is stored.
    const String T = Trim(Cell(Col));
    if (!T.empty() && !Digits(T)) return Fault(What, Col, Cell(Col), "is not a whole number");
  }
  return String();
}
