#include "core/CropDetect.h"

#include <algorithm>

#include "core/BorderMeasure.h"
#include "core/CropArithmetic.h"
#include "core/FrameImage.h"
#include "core/MainForm.h"
#include "core/PreviewFrames.h"
#include "core/SourceRow.h"
#include "core/SourceShape.h"
#include "core/ToolBatch.h"
#include "core/qv_functions.h"
#include "core/qv_joblist.h"
#include "platform/rtl/Convert.h"
#include "platform/rtl/MathErrors.h"
#include "platform/rtl/MathUtils.h"
#include "platform/rtl/Paths.h"
#include "platform/rtl/StrUtils.h"

namespace {

constexpr int jobLabel = 0;
constexpr int jobInput = 6;
constexpr int jobStatus = 13;
constexpr int jobSeconds = 15;
constexpr int jobScreen = 16;
constexpr int jobStoredWidth = 27;
constexpr int jobStoredHeight = 28;

constexpr int CropCells[4] = {scCropLeft, scCropRight, scCropTop, scCropBottom};
constexpr int SecondPassCells[7] = {scCropFilter, scCroppedWidth, scCroppedHeight, scDisplayWidth,
                                    scDisplayHeight, scClipArgs, scCropArgs};
constexpr int PositionCount = 5;
constexpr int VoteRows = PositionCount + 1;  // the no-crop entry and the five positions

bool HasCrop(TskSkinStringGrid* Jobs, int Row)
{
  for (int C : CropCells) {
    int Value = 0;
    if (TryStrToInt(Jobs->GetCells(C, Row), Value) && Value > 0) return true;
  }
  return false;
}

// Step 13: after a stop the run buttons return to their idle state.
void CommonEnding()
{
  if (!StopRequested) return;
  Form1->cbuttons->SetVisible(true);
  Form1->b1->SetVisible(!GoBusy);  // Go stays hidden while a run goes on
  Form1->b2->SetVisible(false);
  Form1->b3->SetVisible(false);
  Form1->b4->SetVisible(true);
}

// Step 12.
void EndDetection()
{
  UiSync = false;
  Form1->cbuttons->SetVisible(true);
  Form1->status->SetCaption("");
}

void ResetVoteTable(TStringGrid* Votes)
{
  for (int R = 0; R < Votes->GetRowCount(); ++R)
    for (int C = 0; C < Votes->GetColCount(); ++C) Votes->SetCells(C, R, "0");
  Votes->SetRowCount(VoteRows);
  for (int R = 0; R < VoteRows; ++R)
    for (int C = 0; C < Votes->GetColCount(); ++C) Votes->SetCells(C, R, "0");
}

// The positions of a job row's input (CropPositions).
std::vector<int> JobCropPositions(TskSkinStringGrid* Jobs, int Row)
{
  const bool DvrMs = Pos("dvr-ms", Jobs->GetCells(jobInput, Row)) > 0;
  return CropPositions(StrToFloatSafe(Jobs->GetCells(jobSeconds, Row)), DvrMs);
}

// The frame image's borders by the batch measurement; the marked frame is saved as
// "temp/<k>.jpg". False when the image holds no picture.
bool MeasurePosition(int K, TBorders& B)
{
  TFrameImage* Image = PreviewFrameImage();
  TCanvas* Canvas = Image->GetCanvas();
  if (!Canvas) return false;
  const int W = Image->GetWidth();
  const int H = Image->GetHeight();
  B = MeasureBordersBatch(FramePixelReader(Image), W, H);
  MarkBorders(Canvas, W, H, B);
  try {
    Image->SaveToFile(PreviewTempPath(IntToStr(K) + ".jpg"));
  } catch (const Exception&) {
    // The marked frames are only kept for a look.
  }
  return true;
}

Int64 ToDisplayPixels(int V)
{
  return Round(static_cast<double>(V) / 2) * 4;
}

}  // namespace

std::vector<int> CropPositions(double Seconds, bool DvrMs)
{
  std::vector<int> Positions;
  if (!(Seconds >= MinCropSeconds)) return Positions;
  for (int K = 1; K <= PositionCount; ++K) {
    double At = Seconds * K / (PositionCount + 1);
    if (DvrMs && At > 15.0 * K) At = 15.0 * K;
    const double Whole = static_cast<double>(Trunc(At));
    Positions.push_back(static_cast<int>(Whole < 1 ? 1 : Whole));
  }
  return Positions;
}

String LeastCropSide(TStringGrid* Votes, int ValueCol)
{
  String Least;
  Int64 LeastValue = 0;
  for (int R = 1; R < Votes->GetRowCount(); ++R) {
    const String Value = Votes->GetCells(ValueCol, R);
    Int64 V = 0;
    if (!TryStrToInt64(Value, V)) continue;
    if (Least.empty() || V < LeastValue) {
      Least = Value;
      LeastValue = V;
    }
  }
  return Least.empty() ? String("0") : Least;
}

namespace {

// The folder of position K's clip and frame: grabs that run side by side never share a file.
String GrabFolder(int K)
{
  return IncludeTrailingPathDelimiter(PreviewTempPath("grab" + IntToStr(K)));
}

// The grabs of the positions, side by side (at most Grabs' bound at once); Chains gets each
// position's chain in Grabs (-1: not grabbed). A position is started only while no Stop or Skip
// holds; a Stop ends every started tool.
void RunGrabs(TToolBatch& Grabs, const std::vector<int>& Positions, int Row, std::vector<int>& Chains)
{
  if (StopRequested || SkipRequested) return;
  for (std::size_t I = 0; I < Positions.size(); ++I)
    Chains[I] = Grabs.Add(JobGrabLines(Positions[I], Row, GrabFolder(static_cast<int>(I) + 1)));
  if (Positions.empty()) return;
  StopToolBeforeGrabs();
  Grabs.MayStart = [&Chains](int Chain) {
    if (StopRequested || SkipRequested) return false;
    const auto At = std::find(Chains.begin(), Chains.end(), Chain) - Chains.begin();
    Form1->status->SetCaption("Crop detection : scanning position " + IntToStr(At + 1) + " of 5");
    return true;
  };
  Grabs.OnStart = [](int, const String& Line) {
    Form1->Edit1->SetText(Line);
    StallTicks = 0;
  };
  Grabs.OnRead = [](int, const String&, const TXcReader*) { StallTicks = 0; };
  Form1->croptimer->SetEnabled(true);
  try {
    Grabs.Run();
  } catch (...) {
    Form1->croptimer->SetEnabled(false);
    throw;
  }
  Form1->croptimer->SetEnabled(false);
}

// Steps 4 to 11; whether any position brought a frame.
bool DetectAndVote(TskSkinStringGrid* Jobs, int Row)
{
  Jobs->SetCells(jobStatus, Row, "Cropdetection");
  TStringGrid* Votes = Form1->cropgrid;
  ResetVoteTable(Votes);
  const std::vector<int> Positions = JobCropPositions(Jobs, Row);
  std::vector<int> Grabbed(Positions.size(), -1);
  TToolBatch Grabs(Form1->XcCreateProcess1, WorkFolder, ToolRunBound());
  RunGrabs(Grabs, Positions, Row, Grabbed);
  bool AnyFrame = false;
  for (int K = 1; K <= static_cast<int>(Positions.size()); ++K) {
    const int Chain = Grabbed[static_cast<std::size_t>(K - 1)];
    if (!Grabs.Started(Chain)) continue;
    TBorders B;
    if (Grabs.Killed(Chain) || !LoadJobGrab(GrabFolder(K)) || !MeasurePosition(K, B)) {
      for (int C = 0; C < 8; C += 2) Votes->SetCells(C, K, "");  // no frame: no vote
      continue;
    }
    AnyFrame = true;
    const int Values[4] = {B.Left, B.Right, B.Top, B.Bottom};
    for (int Side = 0; Side < 4; ++Side) {
      Votes->SetCells(2 * Side, K, IntToStr(ToDisplayPixels(Values[Side])));
      Votes->SetCells(2 * Side + 1, K, "0");
    }
  }
  String Winners[4];
  for (int Side = 0; Side < 4; ++Side) Winners[Side] = LeastCropSide(Votes, 2 * Side);
  if (!AnyFrame) {
    for (int C : CropCells) Jobs->SetCells(C, Row, "0");
  } else if (!Form1->radiobutton1->GetChecked()) {
    // A side cut at all is cut 2 pixels past the bar (its softened edge); one without bar stays.
    for (int Side = 0; Side < 4; ++Side) {
      const int Cut = StrToInt(Winners[Side]);
      Jobs->SetCells(CropCells[Side], Row, IntToStr(Cut > 0 ? Cut + 2 : Cut));
    }
    ClampNegativeCrop(Jobs, Row);
  }
  // Filling the screen needs no frame: without one it enlarges the zero crop.
  if (Form1->radiobutton3->GetChecked()) {
    // The source's turn: the picture fills the screen as it is shown.
    const int Source = StrToIntDef(Jobs->GetCells(jcSourceRow, Row), 0);
    TskSkinStringGrid* Sources = Form1->StringGrid1;
    const int Turn = Source >= 1 && Source < Sources->GetRowCount() ? TurnOfCell(Sources->GetCells(scTurn, Source)) : 0;
    FillScreenCrop(Jobs, Row, jobStoredWidth, jobStoredHeight, Jobs->GetCells(jobScreen, Row), true, Turn);
  }
  if (!StopRequested) BuildJobCropOptions(Row);
  return AnyFrame;
}

// A row whose cells cannot be used: no crop, no crop texts.
void ClearCrop(TskSkinStringGrid* Jobs, int Row)
{
  for (int C : CropCells) Jobs->SetCells(C, Row, "0");
  for (int C : {scCropFilter, scClipArgs, scCropArgs}) Jobs->SetCells(C, Row, "");
}

}  // namespace

TCropDetectResult AutoDetectCrop(int JobRow)
{
  TskSkinStringGrid* Jobs = Form1->convertgrid;
  if (HasCrop(Jobs, JobRow)) {
    CommonEnding();
    return TCropDetectResult::KeptCrop;
  }
  UiSync = true;
  Form1->b1->SetVisible(false);
  Form1->b2->SetVisible(false);
  Form1->b3->SetVisible(true);
  if (Jobs->GetCells(jobLabel, JobRow) == "Pass2") {
    if (JobRow > Jobs->GetFixedRows())
      for (int C : SecondPassCells) Jobs->SetCells(C, JobRow, Jobs->GetCells(C, JobRow - 1));
    CommonEnding();
    return TCropDetectResult::SecondPass;
  }
  TCropDetectResult Result = TCropDetectResult::BadRow;
  try {
    const bool AnyFrame = DetectAndVote(Jobs, JobRow);
    Result = StopRequested ? TCropDetectResult::Stopped
                           : (AnyFrame ? TCropDetectResult::Measured : TCropDetectResult::NoFrame);
  } catch (const EConvertError&) {
    ClearCrop(Jobs, JobRow);
    Result = TCropDetectResult::BadRow;
  } catch (const EMathError&) {
    ClearCrop(Jobs, JobRow);
    Result = TCropDetectResult::BadRow;
  }
  Form1->croptimer->SetEnabled(false);
  EndDetection();
  CommonEnding();
  return Result;
}
