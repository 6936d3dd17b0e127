// The job list's "Status" cell shows every failure's key words whole, in each built-in skin's
// grid font: for every reason the conversion driver gives (the tools', the files', the folders',
// the cells' and the device's), and for the other statuses a job can show.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "core/DeviceNumbers.h"
#include "core/JobStatusText.h"
#include "core/OutputLength.h"
#include "core/SourceRow.h"
#include "core/SourceRowChecks.h"
#include "core/WrittenOutput.h"
#include "core/qv_joblist.h"
#include "platform/vcl/Bitmap.h"
#include "skin/foundation/CompressedStoredSkin.h"
#include "skin/foundation/SkinData.h"
#include "skins/BuiltinSkins.h"
#include "tests/app/ProgramHomeTest.h"
#include "tests/core/RunnerTestSupport.h"

namespace {

// Each test starts from the program home that TProgramHomeTest prepares, with a headless display
// and the program's windows started; a failed Start stops the test and prints Failure.
class TJobStatusWidth : public TProgramHomeTest {
protected:
  void SetUp() override
  {
    TProgramHomeTest::SetUp();
    // The display must be in place before Start, since Start makes the program's windows.
    runnertest::EnsureHeadlessDisplay();
    ASSERT_TRUE(Start()) << Failure;
  }
};

// The reasons of failed jobs, one for each kind the driver gives.
std::vector<String> FailureReasons()
{
  // Appended to the reasons that carry the tool's last words, so those reasons run longer than the
  // bare fault.
  const String Tail = ": the last words of the tool";
  // A source row with only its input and output name filled in; RowFault copies it and spoils one
  // column, so each fault text comes from that one bad cell.
  std::map<int, String> Row = {{scInputArgs, "\"/media/a.avi\" "}, {scOutputName, "a"}};
  auto RowFault = [&](int Col, const String& Text) {
    std::map<int, String> Cells = Row;
    Cells[Col] = Text;
    // The lookup checks count before operator[], so a column not in the map gives an empty String
    // and is never added to Cells.
    return SourceRowCommandLineFault([&](int C) { return Cells.count(C) ? Cells[C] : String(); });
  };
  // Gets the fault text JudgeStreamLengths gives for picture and sound lengths against 10 and 10;
  // the four calls below take one stream away from 10 (to -1 or 3) while the other stays at 10.
  auto Verdict = [](double Pictures, double Sound) {
    TStreamLengths L;
    L.Pictures = Pictures;
    L.Sound = Sound;
    return JudgeStreamLengths(L, 10, 10, TStreamWants()).Fault;
  };
  return {
      "mencoder is not installed (Debian package \"mencoder\"): the tool ended without output",
      "ffmpeg is not installed (Debian package \"ffmpeg\"): the tool ended with code 1",
      DiskFullReason("/media/out/", "no room is left after \"/media/out/a.avi\", so it may be cut short; it is kept"),
      Verdict(10, -1), Verdict(-1, 10), Verdict(10, 3), Verdict(3, 10),
      "the output lasts 0:00:03 of 0:00:10",
      "the output was cut short: \"/media/out/a.avi\" ends at 0:00:07 where the tool wrote up to 0:00:10; it is kept",
      "the output folder was renamed: \"/media/out\" is now \"/media/out.old\" (another folder stands at its name): "
      "the file went to \"/media/out.old/a.avi\"",
      "no output was written: /media/out/a.avi" + Tail,
      "the tool ended without output",
      "the tool ended with code 255" + Tail,
      "the tool ended with code -11" + Tail,
      "the tool ended with code 4294967295: cannot start the tool: System Error.  Code: 2.",
      "the tool ended with code 1: \"/o/a.avi\" was taken by something else (not a file of ours) while the tool wrote it",
      "the tool ended with code 1: quelvo3 tool adapter: cannot make the temporary folder \"/o/.q\": Permission denied",
      "the tool ended with code 1: quelvo3 tool adapter: cannot write /o/a.avi: x",
      "the tool ended with code 1: quelvo3 tool adapter: cannot start /usr/bin/mencoder",
      "the tool ended with code 1: quelvo3 tool adapter: the tool ended without writing a",
      "the tool ended with code 1: quelvo3 tool adapter: cannot mend the sound's times in a",
      "the tool ended with code 1: quelvo3 tool adapter: no tool is known by the name x",
      "the source is missing: \"/media/a.avi\"; the tool ended with code 1",
      "the source cannot be read: \"/media/a.avi\": Permission denied; the tool ended with code 1",
      "the output folder is missing: \"/media/out\"; the tool ended with code 1",
      "the output folder cannot be written: \"/media/out\": Read-only file system; the tool ended with code 1",
      "the intermediate file was not made: the source cannot be read: \"/a.mpg\": Permission denied",
      "stopped by the watchdog: the tool stalled" + Tail,
      "stopped by the watchdog: the source kept growing: \"/media/a.mpg\" holds 5 bytes",
      "the MP4 rewrap (mp4box.exe) could not be started",
      "the MP4 rewrap ended with code 1: bad box",
      "no free output name for \"a\" in \"/media/out/\"",
      "no free name for \"a.avi\" in \"/media/out/\"",
      "no free name for the decoded MPEG in \"/media/out/\"",
      "\"/media/out/a.mp4\" came while the job ran and is left as it is",
      "\"/media/out/NMT XVID\" is a link, not a folder of ours",
      "\"/media/out/NMT XVID\" is not a folder",
      "\"/media/out/Inbetween File/a.avi\" is not a regular file",
      "\"/media/out/NMT XVID\" is a folder of another user",
      "\"/media/out/NMT XVID\" is no folder name",
      "\"/media/out/NMT XVID\": it is a link, not a folder of ours",
      "\"/media/out/NMT XVID\": No such file or directory",
      "\"/media/out/NMT XVID\": Permission denied",
      "\"/media/out/NMT XVID\": Input/output error",
      "the job's source row is gone",
      "no TiVo key is set, and a run left to itself does not ask for the key",
      "The TiVo key was not taken: a TiVo key cannot hold a double quote",
      "the TiVo decoder \"tivo.exe\" is missing from the work folder or cannot be started",
      "the TiVo decoder ended with code 1: x",
      RowFault(scInputArgs, "\"/media/a.avi"),
      RowFault(scOutputName, "a/b"),
      RowFault(scCropFilter, "crop=1"),
      RowFault(scClipArgs, "x"),
      RowFault(scCropArgs, "x"),
      RowFault(scTrimStart, "x"),
      "no number in the picture's width: \"x\"",
      "no screen size: \"big\"",
      "the picture or screen size is zero",
      DeviceNumberFault(1, [](int) { return String("x"); }),
      "the conversion format \"zz\" of the device \"P\" is not one Quelvo 3 knows; choose one",
      // Reasons no rule knows: the class library's errors.
      "I/O error 28",
      "Access violation at address 00000000",
      "Unterminated quoted string",
  };
}

TEST_F(TJobStatusWidth, EveryFailuresKeyWordsShowWholeInEachSkin)
{
  // The Status column's width in pixels, taken once and used for both skins.
  TskSkinStringGrid* J = W()->convertgrid;
  const int Width = J->GetColWidths(jcStatus);
  std::vector<String> Shown;
  for (const String& Reason : FailureReasons()) {
    ASSERT_FALSE(Reason.empty());
    // Each reason goes through ShownJobStatus as the grid would show it; the check below needs
    // some words left after the "Failed: " prefix.
    Shown.push_back(ShownJobStatus("Failed: " + Reason));
    EXPECT_GT(Shown.back().size(), String("Failed: ").size()) << "no words for " << Reason;
  }
  // Statuses other than failures are measured as they stand, without ShownJobStatus.
  for (const char* Other : {"Converting", "Finished (99.99x)", "Stopped (99.99x)", "Skipped", "inbetweenfile",
                            "Compatibility Fix", "Failed"})
    Shown.push_back(Other);
  // Holder owns both the stored skin and its data, so each skin's components go when Holder leaves
  // scope at the end of the pass.
  for (const TBuiltinSkin Skin : {TBuiltinSkin::bsControls, TBuiltinSkin::bsFrame}) {
    const char* Name = Skin == TBuiltinSkin::bsFrame ? "frame" : "controls";
    TComponent Holder(nullptr);
    auto* Stored = new TskCompressedStoredSkin(&Holder);
    LoadBuiltinSkin(Stored, Skin);
    auto* Data = new TskSkinData(&Holder);
    Data->SetCompressedStoredSkin(Stored);
    TskSkinData* Was = J->GetSkinDataComponent();
    // The grid takes the skin only long enough to read its grid skin, then gets back the skin it
    // had, so the program's window keeps its own.
    J->SetSkinData(Data);
    const TskGridSkin G = J->GetGridSkin();
    J->SetSkinData(Was);
    // Where a cell's text goes (the grid's text rectangle): from 2 pixels into the skin's text
    // area to its end, the area growing with the cell beyond the skin's picture of a cell.
    const TRect& Text = G.celltextrect;
    const TRect& Cell = G.selectcellrect;
    ASSERT_GT(Text.right - Text.left, 0) << Name;
    // The text area grows by what the column is wider than the skin's cell picture, less 2 pixels:
    // a text area of 60, a cell picture of 64 and a column of 200 give 60 + 200 - 64 - 2 = 194.
    const int Room = (Text.right - Text.left) + Width - (Cell.right - Cell.left) - 2;
    TBitmap Measure;
    Measure.SetSize(1, 1);
    TFont* Font = Measure.GetCanvas()->GetFont();
    // The measuring font takes the skin's grid font name, height and style, so TextWidth measures
    // the text as that skin's grid draws it.
    Font->SetName(G.fontname);
    Font->SetHeight(G.fontheight);
    Font->SetStyle(G.fontstyle);
    // Every shown string, the failures' and the other statuses', must fit within Room in this
    // skin.
    for (const String& S : Shown)
      EXPECT_LE(Measure.GetCanvas()->TextWidth(S), Room) << Name << " skin: \"" << S << "\" is cut";
  }
}

}  // namespace
