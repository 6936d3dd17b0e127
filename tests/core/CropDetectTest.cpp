// Batch crop detection of a job row with fake tools (every grab hands over the same fixture
// frame, or none), and the per-side vote as a table.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>

#include "CropTestSupport.h"
#include "core/CropDetect.h"
#include "core/RunControl.h"
#include "core/ToolBatch.h"
#include "platform/vcl/Timer.h"

namespace {

using namespace croptest;

class CropDetect : public TCropTest {
protected:
  void SetUp() override
  {
    TCropTest::SetUp();
    UiSync = false;
    Form->radiobutton3->SetChecked(false);
    Form->radiobutton1->SetChecked(false);
    Form->cbuttons->SetVisible(false);
  }
  // Every grab gives a fixture frame of 160 x 120 with those bars (or none with NoFrame).
  void FakeFrames(int Left, int Right, int Top, int Bottom, bool NoFrame = false)
  {
    WriteFrameJpeg(Dir + "frame.jpg", 160, 120, Left, Right, Top, Bottom);
    UseFakeTools("[mencoder.exe]\nfile $after:-o 4000\n[ffmpeg.exe]\n" +
                 (NoFrame ? std::string("exit 1") : "copy " + Dir + "frame.jpg $last") + "\n");
  }
  // Job row Row of source row 1: stored 320 x 240, display 320 x 240, length Seconds.
  void SetJobRow(int Row, const std::string& Label, const std::string& Seconds = "20",
                 const std::string& Input = "\"/v/a.avi\"")
  {
    SetSourceRow(1, "VIDEO", 320, 240, 320, 240, Input);
    TskSkinStringGrid* J = Form->convertgrid;
    if (J->GetRowCount() <= Row) J->SetRowCount(Row + 1);
    J->SetCells(0, Row, Label);
    J->SetCells(6, Row, Input);
    J->SetCells(15, Row, Seconds);
    J->SetCells(16, Row, "320x240");
    J->SetCells(27, Row, "320");
    J->SetCells(28, Row, "240");
    J->SetCells(53, Row, "320");
    J->SetCells(54, Row, "240");
    J->SetCells(58, Row, "1");
  }
  std::vector<std::string> Crop(int Row = 1) const
  {
    return Cells(Form->convertgrid, Row, {42, 43, 44, 45, 46, 47, 48, 67, 68});
  }
  // The "-ss" values of the clip lines, in order.
  std::vector<int> Positions() const
  {
    std::vector<int> Out;
    for (const auto& L : LinesOf("mencoder.exe")) Out.push_back(std::stoi(L.substr(L.find(" -ss ") + 5)));
    return Out;
  }
  void ExpectIdleEnd()
  {
    EXPECT_FALSE(UiSync);
    EXPECT_TRUE(Form->cbuttons->GetVisible());
    EXPECT_EQ(Form->status->GetCaption(), "");
    EXPECT_FALSE(Form->croptimer->GetEnabled());
    EXPECT_FALSE(ToolRunning);
  }
};

TEST_F(CropDetect, FramesWithoutBordersAreNotCut)
{
  FakeFrames(0, 0, 0, 0);
  SetJobRow(1, "00001");
  EXPECT_EQ(AutoDetectCrop(1), TCropDetectResult::Measured);
  // No side shows a bar: no side loses a line of picture, and no crop reaches the tools.
  EXPECT_EQ(Crop(), (std::vector<std::string>{"0", "0", "0", "0", "", "320", "240", "", ""}));
  EXPECT_EQ(Form->convertgrid->GetCells(13, 1), "Cropdetection");
  EXPECT_EQ(Form->cropgrid->GetRowCount(), 6);
  for (int K = 1; K <= 5; ++K) {
    EXPECT_EQ(Form->cropgrid->GetCells(0, K), "0") << K;
    EXPECT_TRUE(std::filesystem::exists(Temp(std::to_string(K) + ".jpg"))) << K;
  }
  EXPECT_EQ(Positions(), (std::vector<int>{3, 6, 10, 13, 16}));  // 20 seconds in six parts
  EXPECT_FALSE(Form->b1->GetVisible());
  EXPECT_TRUE(Form->b3->GetVisible());
  ExpectIdleEnd();
}

TEST_F(CropDetect, LetterboxedFramesGiveTheBarsInDisplayPixels)
{
  FakeFrames(0, 0, 16, 16);
  SetJobRow(1, "00001");
  EXPECT_EQ(AutoDetectCrop(1), TCropDetectResult::Measured);
  // Top: row 16 is the outermost picture row, T = 17, Round(8.5) * 4 = 32, + 2; bottom: 18,
  // 36, + 2. The 168 rows between round to 160, 4 fewer at the top and at the bottom. The sides
  // without bars keep all their columns.
  EXPECT_EQ(Crop(), (std::vector<std::string>{"0", "0", "34", "38", "crop=320:160:0:38", "320", "160",
                                               "-v_clip 0 38 0 42",
                                               "-croptop 38 -cropbottom 42 -cropleft 0 -cropright 0"}));
}

TEST_F(CropDetect, RemoveBlackBarsFromDeviceEnlargesTheCropToFillTheScreen)
{
  struct {
    const char* Name;
    bool NoFrame;
    int Bars;  // black rows at the top and the bottom of the frame
    TCropDetectResult Result;
    std::vector<std::string> Crop;
    const char* Turn = "";  // the source's turn (its row's cell)
  } Cases[] = {
      // 720 x 576 shown as 1024 x 576, frames without bars: nothing measured to cut; the whole
      // picture on 4:3 loses 256 display pixels of width, 90 stored pixels a side, Round(90 / 4)
      // * 4 = 88.
      {"measured_no_bars", false, 0, TCropDetectResult::Measured, {"88", "88", "0", "0", "crop=544:576:88:0"}},
      // Bars of 16 frame lines top and bottom: 34 and 38 cut leave 1024 x 504 display pixels,
      // 320 x 157 on the screen; the sides lose Round((1024 - 672) / 2 / 1.422) = 124. The
      // window's rounding (472 to 480, 504 to 512) is split between the two sides.
      {"measured_letterbox", false, 16, TCropDetectResult::Measured, {"124", "124", "34", "38", "crop=480:512:120:30"}},
      // Filling the screen needs no frame: the whole 1024 x 576 picture on 4:3 loses 256
      // display pixels of width, 90 stored pixels a side, Round(90 / 4) * 4 = 88.
      {"no_frame_zero_crop", true, 0, TCropDetectResult::NoFrame, {"88", "88", "0", "0", "crop=544:576:88:0"}},
      // Shown a quarter turned (576 x 1024 upright), the picture fills the 4:3 screen as shown:
      // 432 of its 1024 display pixels of height stay, which are stored across, 208 stored
      // pixels a side go (not the 88 of the picture filling it unturned).
      {"turned_quarter", false, 0, TCropDetectResult::Measured, {"208", "208", "0", "0", "crop=304:576:208:0"}, "90"},
  };
  for (const auto& C : Cases) {
    FakeFrames(0, 0, C.Bars, C.Bars, C.NoFrame);
    SetJobRow(1, "00001");
    for (int Col : {42, 43, 44, 45}) Form->convertgrid->SetCells(Col, 1, "");
    for (auto [Col, Value] : {std::pair{27, "720"}, {28, "576"}, {53, "1024"}, {54, "576"}})
      Form->convertgrid->SetCells(Col, 1, Value);
    Form->StringGrid1->SetCells(scTurn, 1, C.Turn);
    Form->radiobutton3->SetChecked(true);
    EXPECT_EQ(AutoDetectCrop(1), C.Result) << C.Name;
    EXPECT_EQ(Cells(Form->convertgrid, 1, {42, 43, 44, 45, 46}), C.Crop) << C.Name;
  }
}

TEST_F(CropDetect, NoCroppingWritesNoCrop)
{
  FakeFrames(0, 0, 16, 16);
  SetJobRow(1, "00001");
  Form->radiobutton1->SetChecked(true);
  EXPECT_EQ(AutoDetectCrop(1), TCropDetectResult::Measured);
  EXPECT_EQ(Cells(Form->convertgrid, 1, {42, 43, 44, 45, 46}), (std::vector<std::string>{"0", "0", "0", "0", ""}));
}

TEST_F(CropDetect, ExistingCropIsKept)
{
  FakeFrames(0, 0, 16, 16);
  SetJobRow(1, "00001");
  TskSkinStringGrid* J = Form->convertgrid;
  J->SetCells(44, 1, "8");
  J->SetCells(46, 1, "crop=by:hand");
  EXPECT_EQ(AutoDetectCrop(1), TCropDetectResult::KeptCrop);
  EXPECT_EQ(Cells(J, 1, {44, 46, 13}), (std::vector<std::string>{"8", "crop=by:hand", ""}));
  EXPECT_TRUE(ToolRuns().empty());
  EXPECT_FALSE(UiSync);
}

TEST_F(CropDetect, SecondPassCopiesTheFirstPassUnchanged)
{
  FakeFrames(0, 0, 16, 16);
  SetJobRow(1, "Pass1");
  SetJobRow(2, "Pass2");
  TskSkinStringGrid* J = Form->convertgrid;
  const std::vector<std::pair<int, std::string>> First = {{46, "crop=304:160:8:32"}, {47, "304"}, {48, "160"},
                                                          {53, "640"}, {54, "360"}, {67, "-v_clip 1 2 3 4"},
                                                          {68, "-croptop 2"}};
  for (const auto& [Col, Value] : First) J->SetCells(Col, 1, Value);
  EXPECT_EQ(AutoDetectCrop(2), TCropDetectResult::SecondPass);
  for (const auto& [Col, Value] : First) EXPECT_EQ(J->GetCells(Col, 2), Value) << Col;
  EXPECT_TRUE(ToolRuns().empty());
}

TEST_F(CropDetect, NoFrameAtAnyPositionLeavesTheCropAtZero)
{
  FakeFrames(0, 0, 16, 16, true);
  SetJobRow(1, "00001");
  // An earlier frame of another job in the frame image must not be measured.
  WriteFrameJpeg(Dir + "other.jpg", 160, 120, 30, 30, 30, 30);
  TBitmap Other;
  Other.LoadFromDibImage(LoadJpegFromFile(Dir + "other.jpg"));
  PreviewFrameImage()->ShowFrame(&Other);
  EXPECT_EQ(AutoDetectCrop(1), TCropDetectResult::NoFrame);
  EXPECT_EQ(Crop(), (std::vector<std::string>{"0", "0", "0", "0", "", "320", "240", "", ""}));
  EXPECT_EQ(ToolRuns().size(), 10u);
  ExpectIdleEnd();
}

TEST_F(CropDetect, StopDuringPositionTwoSkipsTheRestAndBuildsNoTexts)
{
  FakeFrames(0, 0, 16, 16);
  SetJobRow(1, "00001", "7200");
  Form->convertgrid->SetCells(46, 1, "old");
  Form->Edit1->OnChange = [this](TObject*) {
    Lines.push_back(Form->Edit1->GetText());
    if (LinesOf("mencoder.exe").size() == 2) StopRequested = true;
  };
  EXPECT_EQ(AutoDetectCrop(1), TCropDetectResult::Stopped);
  EXPECT_EQ(LinesOf("mencoder.exe").size(), 2u);
  // Rows 3 to 5 kept the "0" of the reset: the least cut is none.
  EXPECT_EQ(Cells(Form->convertgrid, 1, {42, 43, 44, 45, 46}), (std::vector<std::string>{"0", "0", "0", "0", "old"}));
  EXPECT_TRUE(Form->b1->GetVisible());
  EXPECT_FALSE(Form->b2->GetVisible());
  EXPECT_FALSE(Form->b3->GetVisible());
  EXPECT_TRUE(Form->b4->GetVisible());
  ExpectIdleEnd();
}

TEST_F(CropDetect, EachPositionIsMeasuredFromItsOwnGrabWhileTheGrabsRunSideBySide)
{
  // Each position's picture has a top bar of its own: the sample cut writes the picture of the
  // position it was asked for as its clip, the frame grab hands over its own clip as the frame.
  const int At[] = {3, 6, 10, 13, 16};
  for (int I = 0; I < 5; ++I)
    WriteFrameJpeg(Dir + "frame-" + std::to_string(At[I]) + ".jpg", 160, 120, 0, 0, 8 * (I + 1), 0);
  UseFakeTools("[mencoder.exe]\nstamp\nsleep 300\ncopy " + Dir +
               "frame-{after:-ss}.jpg $after:-o\nstamp\n[ffmpeg.exe]\nstamp\ncopy $after:-i $last\nstamp\n");
  SetJobRow(1, "00001");
  EXPECT_EQ(AutoDetectCrop(1), TCropDetectResult::Measured);
  EXPECT_EQ(Positions(), (std::vector<int>{3, 6, 10, 13, 16}));
  // The entries' top values rise with the position: every entry is its own position's picture.
  TStringGrid* Votes = Form->cropgrid;
  for (int K = 2; K <= 5; ++K)
    EXPECT_LT(std::stoi(Votes->GetCells(4, K - 1)), std::stoi(Votes->GetCells(4, K))) << K;
  EXPECT_EQ(Form->convertgrid->GetCells(44, 1), std::to_string(std::stoi(Votes->GetCells(4, 1)) + 2));
  const auto Spans = ToolSpans();
  EXPECT_EQ(Spans.size(), 10u);
  const int Most = MostAtOnce(Spans);
  EXPECT_LE(Most, ToolRunBound());
  if (ToolRunBound() > 1) {
    EXPECT_GT(Most, 1);
  }
  ExpectIdleEnd();
}

TEST_F(CropDetect, StopEndsEveryGrabThatRuns)
{
  // Sample cuts that only a kill ends.
  UseFakeTools("[mencoder.exe]\nsigint ignore\nsigterm ignore\nstall\n[ffmpeg.exe]\njpeg $last\n");
  SetJobRow(1, "00001");
  const std::size_t Started = static_cast<std::size_t>(std::min(5, ToolRunBound()));
  bool Pressed = false;
  const auto Begin = std::chrono::steady_clock::now();
  TTimer Press(nullptr);
  Press.SetInterval(20);
  Press.SetOnTimer([&](TObject*) {
    const auto Spans = ToolSpans();
    if (!Pressed && Spans.size() >= Started) {
      Pressed = true;  // once every grab that may start runs
      StopClick();
    }
    if (std::chrono::steady_clock::now() - Begin > std::chrono::seconds(20)) {
      ADD_FAILURE() << "the sample cuts were not stopped";
      for (const auto& [Pid, S] : Spans) kill(static_cast<pid_t>(Pid), SIGKILL);
    }
  });
  Press.SetEnabled(true);
  EXPECT_EQ(AutoDetectCrop(1), TCropDetectResult::Stopped);
  Press.SetEnabled(false);
  EXPECT_TRUE(Pressed);
  // No frame grab followed the stopped cuts, and none of them runs on.
  EXPECT_EQ(ToolRuns(), std::vector<std::string>(Started, "mencoder.exe"));
  for (const auto& [Pid, S] : ToolSpans()) EXPECT_NE(kill(static_cast<pid_t>(Pid), 0), 0) << Pid;
  // No position brought a frame: no crop.
  EXPECT_EQ(Cells(Form->convertgrid, 1, {42, 43, 44, 45}), (std::vector<std::string>{"0", "0", "0", "0"}));
  ExpectIdleEnd();
}

TEST_F(CropDetect, PositionsLieInsideTheInputSpreadOverItsLength)
{
  struct {
    const char* Name;
    double Seconds;
    bool DvrMs;
    std::vector<int> Positions;
  } Cases[] = {{"two_hours", 7200, false, {1200, 2400, 3600, 4800, 6000}},
               {"dvr_ms_at_most_15_apart", 7200, true, {15, 30, 45, 60, 75}},
               {"ten_minutes", 600, false, {100, 200, 300, 400, 500}},
               {"twenty_seconds", 20, false, {3, 6, 10, 13, 16}},
               {"four_seconds", 4, false, {1, 1, 2, 2, 3}},
               {"three_seconds", 3, false, {1, 1, 1, 2, 2}},
               {"a_one_second_title_is_not_measured", 1, false, {}},
               {"unknown_length", 0, false, {}}};
  for (const auto& C : Cases) EXPECT_EQ(CropPositions(C.Seconds, C.DvrMs), C.Positions) << C.Name;
  // The grabs are made at those positions.
  FakeFrames(0, 0, 0, 0);
  SetJobRow(1, "00001", "600,0");
  AutoDetectCrop(1);
  EXPECT_EQ(Positions(), (std::vector<int>{100, 200, 300, 400, 500}));
}

TEST_F(CropDetect, AClipTooShortIsNotCropped)
{
  FakeFrames(0, 0, 16, 16);
  SetJobRow(1, "00001", "1");
  EXPECT_EQ(AutoDetectCrop(1), TCropDetectResult::NoFrame);
  EXPECT_EQ(Cells(Form->convertgrid, 1, {42, 43, 44, 45, 46}), (std::vector<std::string>{"0", "0", "0", "0", ""}));
  EXPECT_TRUE(Positions().empty());
  ExpectIdleEnd();
}

TEST_F(CropDetect, BadCellsEndWithNoCropAndTheFlagsRestored)
{
  struct {
    const char* Name;
    int Col;
    const char* Value;
  } Cases[] = {{"stored_width_not_a_number", 27, "wide"},
               {"display_width_not_a_number", 53, "1024px"},
               {"source_row_missing", 58, "99"},
               {"screen_size_not_a_number", 16, "big"},
               {"zero_stored_height", 28, "0"}};
  FakeFrames(0, 0, 0, 0);
  for (const auto& C : Cases) {
    SetJobRow(1, "00001");
    for (int Col : {42, 43, 44, 45}) Form->convertgrid->SetCells(Col, 1, "");
    Form->convertgrid->SetCells(46, 1, "crop=stale");
    Form->radiobutton3->SetChecked(true);
    Form->convertgrid->SetCells(C.Col, 1, C.Value);
    EXPECT_EQ(AutoDetectCrop(1), TCropDetectResult::BadRow) << C.Name;
    EXPECT_EQ(Cells(Form->convertgrid, 1, {42, 43, 44, 45, 46, 67, 68}),
              (std::vector<std::string>{"0", "0", "0", "0", "", "", ""}))
        << C.Name;
    ExpectIdleEnd();
  }
}

struct TLeastCase {
  const char* Name;
  std::vector<const char*> Values;  // rows 0.. of one side; nullptr: no value (no frame)
  const char* Result;
};

// Row 0 is the no-crop entry; the positions' entries follow.
const TLeastCase LeastCases[] = {
    {"all_agree", {"0", "24", "24", "24", "24", "24"}, "24"},
    {"one_dark_frame_cuts_nothing_more", {"0", "8", "8", "120", "8", "8"}, "8"},
    {"one_frame_of_picture_keeps_the_side", {"0", "24", "24", "8", "24", "24"}, "8"},
    {"positions_without_frame_do_not_count", {"0", "", "16", "", "24", ""}, "16"},
    {"no_position_measured", {"0", "", "", "", "", ""}, "0"},
};

TEST_F(CropDetect, EachSideIsCutOnlyAsFarAsEveryFrameShowsBar)
{
  TStringGrid* Votes = Form->cropgrid;
  for (const auto& C : LeastCases) {
    Votes->SetRowCount(static_cast<int>(C.Values.size()));
    for (size_t R = 0; R < C.Values.size(); ++R) Votes->SetCells(4, static_cast<int>(R), C.Values[R]);
    EXPECT_EQ(LeastCropSide(Votes, 4), C.Result) << C.Name;
  }
}

}  // namespace
