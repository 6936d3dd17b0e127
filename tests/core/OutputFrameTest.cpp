// The frame a job writes and the picture inside it, as a table of named cases worked out by hand
// from the rules in OutputFrame.h.
#include <gtest/gtest.h>

#include "core/OutputFrame.h"

namespace {

// One table row: the source size, the screen, the rule inputs, and the expected picture, frame and
// the two filter strings.
struct TFrameCase {
  const char* Name;
  int W, H, ScreenW, ScreenH;
  // KeepSize keeps the source size only when it fits the screen. In "too_large_to_keep_is_fitted",
  // 800x600 on 640x480 is fitted instead.
  bool KeepSize;
  TFrameRule Rule;
  bool WideDvdFlag;
  const char* Picture;  // "WxH"
  const char* Frame;
  const char* ScaleFilter;
  // The pad offsets are half of each gap, rounded down to an even number. For example, 362 in 368
  // leaves 6, half is 3, and the offset is 2; 270 in 272 leaves 2, half is 1, and the offset is 0.
  const char* PadFilter;
};

const TFrameCase FrameCases[] = {
    {"four_by_three_on_a_psp_between_side_bars", 640, 480, 480, 272, false, TFrameRule::Fit, false, "362x272", "368x272",
     "scale=362:272,expand=368:272,", "scale=362:272,pad=368:272:2:0,setsar=1"},
    {"sixteen_by_nine_on_a_four_by_three_screen", 640, 360, 320, 240, false, TFrameRule::Fit, false, "320x180", "320x192",
     "scale=320:180,expand=320:192,", "scale=320:180,pad=320:192:0:6,setsar=1"},
    {"fit_snapped_to_the_screen", 1024, 576, 480, 272, false, TFrameRule::Fit, false, "480x270", "480x272",
     "scale=480:270,expand=480:272,", "scale=480:270,pad=480:272:0:0,setsar=1"},
    {"width_snapped_to_a_screen_not_of_16s", 1280, 720, 220, 176, false, TFrameRule::Fit, false, "220x124", "220x128",
     "scale=220:124,expand=220:128,", "scale=220:124,pad=220:128:0:2,setsar=1"},
    {"height_snapped_to_a_screen_not_of_16s", 720, 1280, 176, 220, false, TFrameRule::Fit, false, "124x220", "128x220",
     "scale=124:220,expand=128:220,", "scale=124:220,pad=128:220:2:0,setsar=1"},
    {"picture_of_the_screens_shape_fills_it", 640, 480, 320, 240, false, TFrameRule::Fit, false, "320x240", "320x240",
     "scale=320:240,", ""},
    {"odd_fit_made_even", 854, 480, 480, 272, false, TFrameRule::Fit, false, "480x270", "480x272",
     "scale=480:270,expand=480:272,", "scale=480:270,pad=480:272:0:0,setsar=1"},
    {"kept_size_in_a_frame_raised_to_16", 300, 200, 640, 480, true, TFrameRule::Fit, false, "300x200", "304x208",
     "scale=300:200,expand=304:208,", "scale=300:200,pad=304:208:2:4,setsar=1"},
    {"kept_size_of_16s_needs_no_bars", 320, 240, 640, 480, true, TFrameRule::Fit, false, "320x240", "320x240",
     "scale=320:240,", ""},
    {"too_large_to_keep_is_fitted", 800, 600, 640, 480, true, TFrameRule::Fit, false, "640x480", "640x480",
     "scale=640:480,", ""},
    {"black_bars_fill_the_screen", 320, 240, 640, 480, true, TFrameRule::Screen, false, "320x240", "640x480",
     "scale=320:240,expand=640:480,", "scale=320:240,pad=640:480:160:120,setsar=1"},
    {"black_bar_rule_expands_a_whole_frame_too", 640, 480, 640, 480, false, TFrameRule::Screen, false, "640x480",
     "640x480", "scale=640:480,expand=640:480,", ""},
    {"stretch_to_the_screen", 1024, 576, 320, 240, false, TFrameRule::Stretch, false, "320x240", "320x240",
     "scale=320:240,", ""},
    {"wide_picture_in_a_four_by_three_dvd_frame", 1280, 720, 720, 480, false, TFrameRule::DvdFrame, false, "720x360",
     "720x480", "scale=720:360,expand=720:480,", "scale=720:360,pad=720:480:0:60,setsar=1"},
    {"wide_picture_fills_a_wide_dvd_frame", 1024, 576, 720, 576, true, TFrameRule::DvdFrame, true, "720x576", "720x576",
     "scale=720:576,expand=720:576,", ""},
    {"four_by_three_fills_h263s_frame_of_tall_pixels", 320, 240, 176, 144, false, TFrameRule::H263Frame, false,
     "176x144", "176x144", "scale=176:144,", ""},
    {"kept_size_in_h263s_frame", 128, 96, 176, 144, true, TFrameRule::H263Frame, false, "128x104", "176x144",
     "scale=128:104,expand=176:144,", "scale=128:104,pad=176:144:24:20,setsar=1"},
};

// Formats a width and height as "WxH", so one comparison reports both sides at once.
std::string Size(int W, int H) { return std::to_string(W) + "x" + std::to_string(H); }

}  // namespace

TEST(OutputFrame, PictureAndFrameByRule)
{
  for (const TFrameCase& C : FrameCases) {
    SCOPED_TRACE(C.Name);
    TFrameInput In;
    In.W = C.W;
    In.H = C.H;
    In.ScreenW = C.ScreenW;
    In.ScreenH = C.ScreenH;
    In.KeepSize = C.KeepSize;
    In.Rule = C.Rule;
    In.WideDvdFlag = C.WideDvdFlag;
    const TOutputFrame F = ComputeOutputFrame(In);
    EXPECT_EQ(Size(F.PictureW, F.PictureH), C.Picture);
    EXPECT_EQ(Size(F.FrameW, F.FrameH), C.Frame);
    // In these cases the scale filter gains an expand step whenever the frame differs from the
    // picture, and also under the Screen and DvdFrame rules. The pad filter is empty when no bars
    // are needed.
    EXPECT_EQ(F.ScaleFilter(), C.ScaleFilter);
    EXPECT_EQ(F.PadFilter(), C.PadFilter);
    // Every frame is one a device plays: its sides multiples of 16 or the screen's.
    EXPECT_TRUE(F.FrameW % 16 == 0 || F.FrameW == C.ScreenW) << F.FrameW;
    EXPECT_TRUE(F.FrameH % 16 == 0 || F.FrameH == C.ScreenH) << F.FrameH;
    // The picture never exceeds its frame; the pad filter fills the gap with bars.
    EXPECT_LE(F.PictureW, F.FrameW);
    EXPECT_LE(F.PictureH, F.FrameH);
  }
}

TEST(OutputFrame, NoSizeGivesNoFrame)
{
  // Each input holds a zero among its first four fields, and both the frame and the picture come
  // out 0x0.
  for (const TFrameInput& In : {TFrameInput{0, 240, 320, 240}, TFrameInput{320, 240, 320, 0}}) {
    const TOutputFrame F = ComputeOutputFrame(In);
    EXPECT_EQ(Size(F.FrameW, F.FrameH), "0x0");
    EXPECT_EQ(Size(F.PictureW, F.PictureH), "0x0");
  }
}
