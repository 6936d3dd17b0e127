// The picture's shape and turn read from ffprobe's compact line, the display size made from it,
// and the turn as the source row keeps it and mencoder's filters take it.
#include <gtest/gtest.h>

#include "core/SourceShape.h"

// A display-matrix rotation has its sign flipped into a clockwise turn: -90 gives 90 and 90 gives
// 270. The older tag:rotate is already clockwise, and the matrix wins when both are present. A
// pixel shape of 0:1 or N/A reads as 0/0. Cover pictures are skipped, and after that only the
// first picture stream counts. A size of N/A, or a line not starting with "stream|", leaves every
// field 0.
TEST(SourceShape, ProbeLinesGiveSizePixelShapeAndTurn)
{
  struct {
    const char* Name;
    const char* Output;
    int Width, Height, SarNum, SarDen, Turn;
  } Cases[] = {
      {"WideDvdStream", "stream|width=720|height=576|sample_aspect_ratio=64:45|side_data|\n", 720, 576, 64, 45, 0},
      {"PhoneMatrixCounterClockwise", "stream|width=1280|height=720|sample_aspect_ratio=1:1|side_data|rotation=-90\n",
       1280, 720, 1, 1, 90},
      {"PhoneMatrixClockwise", "stream|width=1280|height=720|sample_aspect_ratio=1:1|side_data|rotation=90\n", 1280,
       720, 1, 1, 270},
      {"HalfTurnWithDecimals", "stream|width=640|height=480|side_data|rotation=-180.00\r\n", 640, 480, 0, 0, 180},
      {"OlderProbeTagIsClockwise", "stream|width=1920|height=1080|sample_aspect_ratio=1:1|tag:rotate=90\n", 1920, 1080,
       1, 1, 90},
      {"MatrixWinsOverTag", "stream|width=1920|height=1080|tag:rotate=90|side_data|rotation=90\n", 1920, 1080, 0, 0,
       270},
      {"UnknownPixelShape", "stream|width=352|height=288|sample_aspect_ratio=0:1\n", 352, 288, 0, 0, 0},
      {"NoPixelShape", "stream|width=352|height=288|sample_aspect_ratio=N/A\n", 352, 288, 0, 0, 0},
      {"FirstPictureStreamOnly", "stream|width=320|height=240|sample_aspect_ratio=1:1\nstream|width=640|height=480|sample_aspect_ratio=4:3|side_data|rotation=90\n",
       320, 240, 1, 1, 0},
      {"CoverPictureIsNoPicture",
       "stream|codec_type=audio|disposition:attached_pic=0\nstream|codec_type=video|width=600|height=600|"
       "sample_aspect_ratio=1:1|disposition:attached_pic=1\nstream|codec_type=video|width=720|height=576|"
       "sample_aspect_ratio=16:15|disposition:attached_pic=0\n",
       720, 576, 16, 15, 0},
      {"NoPictureSize", "stream|width=N/A|height=240\n", 0, 0, 0, 0, 0},
      {"NotAProbeLine", "width=320|height=240\n", 0, 0, 0, 0, 0},
  };
  for (const auto& C : Cases) {
    // Names the failing case in each expectation's message, since the loop runs them all.
    SCOPED_TRACE(C.Name);
    const TProbedShape S = ReadProbedShape(C.Output);
    EXPECT_EQ(S.Width, C.Width);
    EXPECT_EQ(S.Height, C.Height);
    EXPECT_EQ(S.SarNum, C.SarNum);
    EXPECT_EQ(S.SarDen, C.SarDen);
    EXPECT_EQ(S.Turn, C.Turn);
  }
}

// One side is kept and the other grows. PAL wide, 720x576 at 64:45, keeps the height and stretches
// the width to 720*64/45 = 1024. NTSC 4:3 at 8:9 would shrink the width, so the height grows
// instead: 480*9/8 = 540. 720*32/27 = 853.3 gives 853.
TEST(SourceShape, DisplaySizeGrowsTheSideTheShapeMakesLonger)
{
  struct {
    const char* Name;
    int Width, Height, SarNum, SarDen;
    int DisplayWidth, DisplayHeight;  // 0 x 0: none
  } Cases[] = {
      {"PalWide", 720, 576, 64, 45, 1024, 576},    {"PalFourByThree", 720, 576, 16, 15, 768, 576},
      {"NtscFourByThree", 720, 480, 8, 9, 720, 540}, {"NtscWide", 720, 480, 32, 27, 853, 480},
      {"Square", 640, 480, 1, 1, 640, 480},          {"HdvAnamorphic", 1440, 1080, 4, 3, 1920, 1080},
      {"NoPixelShape", 720, 576, 0, 0, 0, 0},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    TProbedShape S;
    S.Width = C.Width;
    S.Height = C.Height;
    S.SarNum = C.SarNum;
    S.SarDen = C.SarDen;
    int W = 0, H = 0;
    // The result is expected true exactly when a size exists. W and H start at 0, so the no-shape
    // case expects them still 0.
    EXPECT_EQ(DisplaySizeFor(C.Width, C.Height, ProbedDisplayAspect(S), W, H), C.DisplayWidth > 0);
    EXPECT_EQ(W, C.DisplayWidth);
    EXPECT_EQ(H, C.DisplayHeight);
  }
}

TEST(SourceShape, TurnCellsAndFilters)
{
  EXPECT_EQ(TurnCellText(90), "90");
  EXPECT_EQ(TurnCellText(0), "");
  EXPECT_EQ(TurnCellText(45), "");
  // Only the exact text of a written turn is read back. Blanks around it, 360, -90 and 45 all read
  // as no turn.
  for (const char* Cell : {"", "0", "45", " 90", "90 ", "360", "-90"}) EXPECT_EQ(TurnOfCell(Cell), 0) << Cell;
  EXPECT_EQ(TurnOfCell("270"), 270);
  // Each mencoder filter ends in a comma, so it can stand before further filters; no turn gives no
  // text.
  EXPECT_EQ(MencoderTurnFilter(90), "rotate=1,");
  EXPECT_EQ(MencoderTurnFilter(270), "rotate=2,");
  EXPECT_EQ(MencoderTurnFilter(180), "flip,mirror,");
  EXPECT_EQ(MencoderTurnFilter(0), "");
  // 270 is a quarter turn, while 180 is not.
  EXPECT_TRUE(QuarterTurn(270));
  EXPECT_FALSE(QuarterTurn(180));
}

// The containers that can store a turn are asked; the player's own demuxers of those that store
// none are not.
TEST(SourceShape, OnlyContainersThatCanStoreATurnAreAsked)
{
  // An empty demuxer name is asked as well.
  for (const char* D : {"mov", "lavf", "lavfpref", ""}) EXPECT_TRUE(DemuxerMayStoreTurn(D)) << D;
  // Names match case-sensitively: "Mov" is not taken as "mov".
  for (const char* D : {"avi", "asf", "mpegps", "mpegts", "ogg", "real", "Mov"}) EXPECT_FALSE(DemuxerMayStoreTurn(D)) << D;
}
