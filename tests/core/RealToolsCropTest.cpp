// Frame grabs and both border measurements with the installed mplayer tools and ffmpeg: a
// moving test picture is padded with black bars by ffmpeg at test time, and the crops found
// must agree with the bars drawn, within the rounding of each measurement. Skipped when a
// tool is missing.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "CropTestSupport.h"
#include "core/BorderMeasure.h"
#include "core/CropDetect.h"
#include "core/PreviewFrames.h"

namespace {

using namespace croptest;

struct TBars {
  int Left, Right, Top, Bottom;
};

class RealToolsCrop : public TCropTest {
protected:
  void SetUp() override
  {
    TCropTest::SetUp();
    if (!UseRealTools()) GTEST_SKIP() << "mplayer, mencoder or ffmpeg is not installed";
  }
  // A 3-second 320 x 240 clip: the test picture padded with black bars.
  std::string MakeClip(const TBars& B)
  {
    const std::string Path = Dir + "bars.avi";
    const int W = 320 - B.Left - B.Right;
    const int H = 240 - B.Top - B.Bottom;
    const std::string Command = "ffmpeg -v error -y -f lavfi -i testsrc=size=" + std::to_string(W) + "x" +
                                std::to_string(H) + ":rate=25 -f lavfi -i sine=d=3 -t 3 -vf pad=320:240:" +
                                std::to_string(B.Left) + ":" + std::to_string(B.Top) +
                                ":black -c:v mpeg4 -q:v 2 -c:a mp3 -shortest \"" + Path + "\" </dev/null";
    EXPECT_EQ(std::system(Command.c_str()), 0);
    return Path;
  }
  int Cell(TskSkinStringGrid* G, int Row, int Col) { return std::stoi(G->GetCells(Col, Row)); }
};

// The bars end on the encoders' block grid (8 x 8 blocks of the half-size clip, 16 x 16 of its
// JPEG's colour): an edge inside a block makes the block ring, and the ringing is picture to
// the measurement, so such a bar would be found a block short.
const TBars Letterbox{0, 0, 32, 32};
const TBars FourSides{32, 32, 32, 32};

// The preview's values: the top and left give the index of the innermost black line of the
// half-size frame doubled (the bar less 2), right and bottom its count doubled (the bar); the
// encoders may soften the picture's edge by one line of the frame.
void ExpectPreviewCrop(TskSkinStringGrid* G, int Row, const TBars& B)
{
  const int Drawn[4] = {B.Left, B.Right, B.Top, B.Bottom};
  for (int Side = 0; Side < 4; ++Side) {
    const int Value = std::stoi(G->GetCells(42 + Side, Row));
    if (Drawn[Side] == 0) {
      EXPECT_EQ(Value, 0) << "side " << Side;
    } else {
      EXPECT_GE(Value, Drawn[Side] - 4) << "side " << Side;
      EXPECT_LE(Value, Drawn[Side] + 2) << "side " << Side;
    }
  }
}

TEST_F(RealToolsCrop, PreviewMeasurementFindsTheDrawnBars)
{
  for (const TBars& B : {Letterbox, FourSides}) {
    const std::string Clip = MakeClip(B);
    SetSourceRow(1, "VIDEO", 320, 240, 320, 240, "\"" + Clip + "\"");
    DetectBlackBorders(1);
    ExpectPreviewCrop(Form->StringGrid1, 1, B);
    EXPECT_EQ(PreviewFrameImage()->GetWidth(), 160);
    EXPECT_EQ(PreviewFrameImage()->GetHeight(), 120);
    // The letterbox without side bars is cropped by hand too.
    EXPECT_EQ(Form->StringGrid1->GetCells(46, 1).rfind("crop=", 0), 0u) << Form->StringGrid1->GetCells(46, 1);
    EXPECT_FALSE(BatchRunning);
  }
}

TEST_F(RealToolsCrop, BatchDetectionFindsTheDrawnBars)
{
  const std::string Clip = MakeClip(FourSides);
  SetSourceRow(1, "VIDEO", 320, 240, 320, 240, "\"" + Clip + "\"");
  TskSkinStringGrid* J = Form->convertgrid;
  for (auto [Col, Value] : {std::pair{0, "00001"}, {6, ""}, {15, "3"}, {16, "320x240"}, {27, "320"}, {28, "240"},
                            {53, "320"}, {54, "240"}, {58, "1"}})
    J->SetCells(Col, 1, Value);
  J->SetCells(6, 1, "\"" + Clip + "\"");
  EXPECT_EQ(AutoDetectCrop(1), TCropDetectResult::Measured);
  // The batch value of a side is one or two lines past the bar in the frame, to a multiple of 4
  // display pixels, plus 2: from the bar + 2 up to the bar + 8 (one more frame line of
  // softened edge allowed).
  const int Drawn[4] = {FourSides.Left, FourSides.Right, FourSides.Top, FourSides.Bottom};
  for (int Side = 0; Side < 4; ++Side) {
    const int Value = Cell(J, 1, 42 + Side);
    EXPECT_GE(Value, Drawn[Side]) << "side " << Side;
    EXPECT_LE(Value, Drawn[Side] + 10) << "side " << Side;
  }
  EXPECT_EQ(J->GetCells(46, 1).rfind("crop=", 0), 0u);
}

// The preview's seek bar at the clip's end (or past it): the grab is made inside the clip.
TEST_F(RealToolsCrop, DetectionAtTheEndGrabsInsideTheClip)
{
  const std::string Clip = MakeClip(Letterbox);
  SetSourceRow(1, "VIDEO", 320, 240, 320, 240, "\"" + Clip + "\"");
  Form->StringGrid1->SetCells(scLength, 1, "3.00");
  for (int Position : {3, 60}) {
    Form->StringGrid1->SetCells(44, 1, "0");
    DetectBlackBorders(Position);
    ExpectPreviewCrop(Form->StringGrid1, 1, Letterbox);
    EXPECT_FALSE(BatchRunning);
    EXPECT_FALSE(ToolRunning);
  }
}

// A grab that gets no picture (the position lies past the end of a source whose length is not
// known) changes nothing: the crop the user set stays, and the status line says why.
TEST_F(RealToolsCrop, AGrabWithoutAPictureKeepsTheCropAndSaysSo)
{
  const std::string Clip = MakeClip(Letterbox);
  SetSourceRow(1, "VIDEO", 320, 240, 320, 240, "\"" + Clip + "\"");
  TskSkinStringGrid* G = Form->StringGrid1;
  for (auto [Col, Value] : {std::pair{42, "16"}, {43, "16"}, {44, "24"}, {45, "24"}}) G->SetCells(Col, 1, Value);
  BuildCropOptions();
  const std::vector<std::string> Before = Cells(G, 1, {42, 43, 44, 45, 46, 67, 68});
  ASSERT_EQ(Before[4].rfind("crop=", 0), 0u) << Before[4];
  Form->status->SetCaption("");
  DetectBlackBorders(60);
  EXPECT_EQ(Cells(G, 1, {42, 43, 44, 45, 46, 67, 68}), Before);
  EXPECT_NE(Form->status->GetCaption().find("No picture at 60 s"), std::string::npos) << Form->status->GetCaption();
  EXPECT_FALSE(BatchRunning);
  EXPECT_FALSE(ToolRunning);
}

// Both measurements on clips made by ffmpeg: black bars are cut, nothing else is. Edges of one
// colour that is not black (a sky above the picture, a colour bar beside it) stay, and a dark
// scene without bars keeps its picture. Both give 0 on a side without bars; a clip without any
// gets no crop, whatever its shape.
struct TClipCase {
  const char* Name;
  const char* Picture;  // ffmpeg's filter graph of a Width x Height picture
  TBars Bars;           // the black bars drawn
  int Width = 320, Height = 240;
};

const TClipCase ClipCases[] = {
    {"none", "testsrc=size=320x240:rate=25", {0, 0, 0, 0}},
    {"letterbox", "testsrc=size=320x176:rate=25,pad=320:240:0:32:black", {0, 0, 32, 32}},
    {"pillarbox", "testsrc=size=256x240:rate=25,pad=320:240:32:0:black", {32, 32, 0, 0}},
    {"both", "testsrc=size=256x176:rate=25,pad=320:240:32:32:black", {32, 32, 32, 32}},
    {"sky_above", "testsrc=size=320x176:rate=25,pad=320:240:0:64:color=0x87CEEB", {0, 0, 0, 0}},
    {"colour_bars_beside", "testsrc=size=192x240:rate=25,pad=320:240:64:0:color=yellow,drawbox=x=256:w=64:h=240:color=blue:t=fill",
     {0, 0, 0, 0}},
    {"dark_scene", "nullsrc=size=320x240:rate=25,geq=lum='45+20*sin(X/7)*cos(Y/5+T)+random(1)*10':cb=128:cr=128",
     {0, 0, 0, 0}},
    {"wide_none", "testsrc=size=320x180:rate=25", {0, 0, 0, 0}, 320, 180},
};

TEST_F(RealToolsCrop, OnlyBlackBarsAreCut)
{
  for (const TClipCase& C : ClipCases) {
    SCOPED_TRACE(C.Name);
    const std::string Clip = Dir + "clip.avi";
    const std::string Command = std::string("ffmpeg -v error -y -f lavfi -i \"") + C.Picture +
                                "\" -t 3 -c:v mpeg4 -q:v 2 -an \"" + Clip + "\" </dev/null";
    ASSERT_EQ(std::system(Command.c_str()), 0);
    const std::string W = std::to_string(C.Width), H = std::to_string(C.Height);
    SetSourceRow(1, "VIDEO", C.Width, C.Height, C.Width, C.Height, "\"" + Clip + "\"");
    DetectBlackBorders(1);
    ExpectPreviewCrop(Form->StringGrid1, 1, C.Bars);

    TskSkinStringGrid* J = Form->convertgrid;
    for (int Col = 42; Col <= 48; ++Col) J->SetCells(Col, 1, "");
    for (auto [Col, Value] : {std::pair{0, std::string("00001")}, {15, "3"}, {16, "320x240"}, {27, W}, {28, H},
                              {53, W}, {54, H}, {58, "1"}})
      J->SetCells(Col, 1, Value);
    J->SetCells(6, 1, "\"" + Clip + "\"");
    EXPECT_EQ(AutoDetectCrop(1), TCropDetectResult::Measured);
    const int Drawn[4] = {C.Bars.Left, C.Bars.Right, C.Bars.Top, C.Bars.Bottom};
    for (int Side = 0; Side < 4; ++Side) {
      const int Value = Cell(J, 1, 42 + Side);
      if (Drawn[Side] == 0) {
        EXPECT_EQ(Value, 0) << "side " << Side << ": a side without bar loses no picture";
      } else {
        EXPECT_GE(Value, Drawn[Side]) << "side " << Side;
        EXPECT_LE(Value, Drawn[Side] + 10) << "side " << Side;
      }
    }
    if (C.Bars.Left + C.Bars.Right + C.Bars.Top + C.Bars.Bottom == 0) {
      EXPECT_EQ(J->GetCells(46, 1), "") << "no crop reaches the tools";
    }
  }
}

// A broadcast-like letterbox: a moving picture of 480 x 240 with 60 px black bars above and below,
// encoded at a modest rate, so the blocks along the picture's edges ring into the bars and the
// bars carry compression noise. Both measurements must find the same bars at every position:
// the preview's values (cells 44, 45) against the batch measurement of the job's frame at the
// same position (twice the frame's values, the display pixels that position puts to the vote),
// and the preview's values near the drawn bar.
TEST_F(RealToolsCrop, PreviewAndBatchAgreeOnACompressedLetterbox)
{
  struct TEncoding {
    const char* Name;
    const char* Encoder;
    const char* Codec;
  } Encodings[] = {{"mpeg4", "mpeg4", "-c:v mpeg4 -b:v 300k"},
                   {"h264", "libx264", "-c:v libx264 -preset veryfast -g 25 -b:v 250k"}};
  constexpr int Bar = 60;
  for (const auto& E : Encodings) {
    const std::string HasEncoder =
        "ffmpeg -hide_banner -encoders </dev/null 2>/dev/null | grep -qw " + std::string(E.Encoder);
    if (std::system(HasEncoder.c_str()) != 0) {
      std::printf("[ SKIPPED  ] ffmpeg has no %s encoder\n", E.Encoder);
      continue;
    }
    const std::string Clip = Dir + "letterbox-" + E.Name + ".avi";
    const std::string Command =
        "ffmpeg -v error -y -f lavfi -i testsrc2=size=480x240:rate=25 -f lavfi -i sine=d=8 -t 8 "
        "-vf pad=480:360:0:60:black " +
        std::string(E.Codec) + " -c:a mp3 -shortest \"" + Clip + "\" </dev/null";
    ASSERT_EQ(std::system(Command.c_str()), 0) << E.Name;
    SetSourceRow(1, "VIDEO", 480, 360, 480, 360, "\"" + Clip + "\"");
    TskSkinStringGrid* J = Form->convertgrid;
    for (auto [Col, Value] : {std::pair{0, "00001"}, {15, "8"}, {16, "480x360"}, {27, "480"}, {28, "360"},
                              {53, "480"}, {54, "360"}, {58, "1"}})
      J->SetCells(Col, 1, Value);
    J->SetCells(6, 1, "\"" + Clip + "\"");
    for (int Position : {1, 3, 4, 6}) {
      DetectBlackBorders(Position);
      const int PreviewTop = Cell(Form->StringGrid1, 1, 44);
      const int PreviewBottom = Cell(Form->StringGrid1, 1, 45);
      ASSERT_TRUE(GrabJobFrame(Position, 1)) << E.Name << " at " << Position;
      TFrameImage* Image = PreviewFrameImage();
      const TBorders B =
          MeasureBordersBatch(CanvasPixelReader(Image->GetCanvas()), Image->GetWidth(), Image->GetHeight());
      const std::string Where = std::string(E.Name) + " at " + std::to_string(Position) + " s";
      // The job's frame is the source's own picture at that position (the sample cut keeps it),
      // the preview's a picture the player decoded: the ringing along the picture's edge may put
      // their innermost black lines a few pixels apart, but neither reaches into the picture.
      EXPECT_NEAR(PreviewTop, 2 * B.Top, 4) << Where;
      EXPECT_NEAR(PreviewBottom, 2 * B.Bottom, 4) << Where;
      EXPECT_LE(2 * B.Top, Bar) << Where;
      EXPECT_LE(2 * B.Bottom, Bar + 2) << Where;
      EXPECT_NEAR(PreviewTop, Bar - 2, 2) << Where;  // the top gives the innermost black line's index
      EXPECT_NEAR(PreviewBottom, Bar, 2) << Where;
    }
  }
}

}  // namespace
