// The cells of a kept source row that reach a command line: each is taken only in the form the
// program writes it; any other text names the cell and refuses the row.
#include <gtest/gtest.h>

#include <map>

#include "core/SourceRow.h"
#include "core/SourceRowChecks.h"

namespace {

// A sound file row as detection leaves it.
std::map<int, std::string> SoundRow()
{
  // Every check passes this row as it stands, so each case below changes only the cells it lists
  // and any fault points at those cells. The input cell is a quoted path with its inner quotes
  // doubled and a trailing blank, and it passes in that form.
  return {{scInputArgs, "\"/media/a \"\"b\"\".avi\" "}, {scTrimStart, "0"}, {scTrimEnd, "60.04"}, {scOutputName, "-a b"},
          {scCropFilter, "crop=624:464:8:8"}, {scClipArgs, "-v_clip 8 8 8 8"},
          {scCropArgs, "-croptop 8 -cropbottom 8 -cropleft 8 -cropright 8"}};
}

// Starts from the sound row and overwrites or adds each changed cell. It then passes
// SourceRowCommandLineFault a reader by column and returns the fault text, which is empty when the
// row passes.
String FaultOf(const std::map<int, std::string>& Changes)
{
  std::map<int, std::string> Row = SoundRow();
  // A column the sound row lacks, such as the chapter or angle switches, is added rather than
  // replaced.
  for (const auto& [C, T] : Changes) Row[C] = T;
  // The count check comes before indexing, so reading an absent column returns empty text and does
  // not insert it into Row.
  return SourceRowCommandLineFault([&](int C) { return Row.count(C) ? Row[C] : std::string(); });
}

}  // namespace

// Chapter cells are judged only when their switch is on. A first chapter of "x" passes while
// start-at-chapter reads "NO".
TEST(SourceRowChecks, FormsTheProgramWritesPass)
{
  const struct {
    const char* Name;
    std::map<int, std::string> Cells;
  } Cases[] = {
      {"FileRow", {}},
      {"ForcedRate", {{scInputArgs, "\"/media/x.mts\" -fps 60000/1001 "}}},
      {"DvdTitle", {{scInputArgs, "-dvd-device \"/media/cdrom/VIDEO_TS\"  dvdnav://3 "}}},
      {"DvdChapters", {{scInputArgs, "-dvd-device \"/dev/sr0\"  dvd://1 "}, {scStartAtChapter, "Yes"}, {scChapters, "12"},
                       {scFirstChapter, "2"}, {scLastChapter, "12"}, {scChaptersPerPart, "1"}}},
      {"EmptyCells", {{scTrimStart, ""}, {scTrimEnd, ""}, {scCropFilter, ""}, {scClipArgs, ""}, {scCropArgs, ""}}},
      {"ChapterCellsUnusedWhenOff", {{scFirstChapter, "x"}, {scStartAtChapter, "NO"}}},
  };
  // An empty fault means the row passes; the case name labels which case did not.
  for (const auto& C : Cases) EXPECT_EQ(FaultOf(C.Cells), "") << C.Name;
}

// Only the label has to appear in the fault, so other text such as the quoted cell may follow it.
// One case for each cell also checks the column number in brackets.
TEST(SourceRowChecks, AnyOtherTextNamesTheCell)
{
  const struct {
    const char* Name;
    std::map<int, std::string> Cells;
    const char* Named;
  } Cases[] = {
      {"TrimStartWithOption", {{scTrimStart, "1 -o /some/folder/x.avi"}}, "the trim start (column 23)"},
      {"TrimEndWithOption", {{scTrimEnd, "60 -o /x.avi"}}, "the trim end (column 24)"},
      {"TrimNegative", {{scTrimStart, "-5"}}, "the trim start"},
      {"InputWithOption", {{scInputArgs, "\"/media/a.avi\" -o /x.avi "}}, "the input (column 22)"},
      {"InputOpenQuote", {{scInputArgs, "\"/media/a.avi "}}, "the input"},
      {"InputIsAnOption", {{scInputArgs, "-o "}}, "the input"},
      {"InputTwoFiles", {{scInputArgs, "\"/a.avi\" \"/b.avi\" "}}, "the input"},
      {"RateWithOption", {{scInputArgs, "\"/a.avi\" -fps 25 -o /x "}}, "the input"},
      {"DvdTitleNotANumber", {{scInputArgs, "-dvd-device \"/dev/sr0\" dvdnav://1;x "}}, "the input"},
      // One rule for a path and a disc device: neither may start with "-".
      {"PathLikeAnOption", {{scInputArgs, "\"-o\" "}}, "the input"},
      {"DvdDeviceLikeAnOption", {{scInputArgs, "-dvd-device -o dvd://1 "}}, "the input"},
      {"DvdDeviceQuotedLikeAnOption", {{scInputArgs, "-dvd-device \"-vf\" dvdnav://1 "}}, "the input"},
      {"OutputNameClimbsOut", {{scOutputName, "../../x"}}, "the output name (column 52)"},
      {"OutputNameDotDot", {{scOutputName, ".."}}, "the output name"},
      {"CropFilterWithOption", {{scCropFilter, "crop=1:1:0:0 -o /x.avi"}}, "the crop filter (column 46)"},
      {"CropFilterShort", {{scCropFilter, "crop=1:1:0"}}, "the crop filter"},
      {"ClipWithQuote", {{scClipArgs, "-v_clip 1 2 3 \"4"}}, "the clip (column 67)"},
      {"CropArgsOtherOption", {{scCropArgs, "-croptop 8 -cropbottom 8 -cropleft 8 -o x"}}, "the crop (column 68)"},
      {"ChapterWithOption", {{scSplitParts, "Yes"}, {scChaptersPerPart, "2 -o x"}}, "the chapters per part (column 63)"},
      {"AngleWithOption", {{scAngleChosen, "Yes"}, {scAngleNumber, "1 -o x"}}, "the angle (column 65)"},
  };
  for (const auto& C : Cases) {
    const std::string Fault = FaultOf(C.Cells);
    // The fault is printed with the case name, so a wrong or empty label shows what was said
    // instead.
    EXPECT_NE(Fault.find(C.Named), std::string::npos) << C.Name << ": " << Fault;
  }
}

TEST(SourceRowChecks, ControlCharactersAreShownAsBlanks)
{
  // A newline inside the trim start could split the fault shown to the user.
  const std::string Fault = FaultOf({{scTrimStart, "1\n-o x"}});
  // The newline comes back as a blank inside the quoted cell, so "1\n-o x" reads "1 -o x".
  EXPECT_NE(Fault.find("\"1 -o x\""), std::string::npos) << Fault;
}
