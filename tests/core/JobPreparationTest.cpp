// The driver's preparation of a job: output size, scale filter, frame rate, pixel-rate limit,
// the parts of a split job and the trim texts.
#include <gtest/gtest.h>

#include "JobListTestSupport.h"
#include "core/CropArithmetic.h"
#include "core/RunControl.h"
#include "core/qv_convert.h"

using namespace jobtest;

namespace {

// Fixture that builds a job list of one device and one source, prepares job row 1, and lets each
// test read the prepared row, the job texts and the split box entries.
class TJobPreparationTest : public TJobTest {
protected:
  void SetUp() override
  {
    // The base setup runs first. ConversionOptions is then reset to its defaults, so BlackBars,
    // FullscreenStretch, ConvertOnly or LimitMinutes set by an earlier test does not reach this
    // one. Within one test, a flag set in a loop case stays set for the later cases unless the
    // next case sets it again.
    TJobTest::SetUp();
    ConversionOptions = TConversionOptions();
  }
  // Builds the job list for one device and one source and prepares job row 1.
  void Prepare(const TDevice& D, const std::map<int, std::string>& Source)
  {
    // Both grids are emptied before each build, so repeated Prepare calls in one test, as in the
    // case loops, always find the job of this call's device and source in row 1.
    ClearGridRows(Form->dq);
    ClearGridRows(Form->StringGrid1);
    AddDevice(D);
    AddSource("Clip", Source);
    BuildJobList(true, false);
    // JobTexts, which the tests read afterwards, holds the texts prepared for row 1 only.
    PrepareJobTexts(1);
  }
  // Returns the split box entries in order; PartsAndTrims shows that each entry is one part's
  // option text, such as " -chapter 4-6 " or "  -ss 60 -endpos 240".
  std::vector<std::string> Parts()
  {
    std::vector<std::string> Out;
    for (int I = 0; I < Form->splitbox->GetItems()->GetCount(); ++I) Out.push_back(Form->splitbox->GetItems()->Get(I));
    return Out;
  }
};

}  // namespace

// Worked case: TallerThanTheScreen fits 640x480 to the 272-line screen, giving 272*4/3 = 362.67,
// written as 362, and 362 aligned up to 16 is 368. WideDisplayOnSmallScreen fits the 1024x576
// display size to 320 columns, giving 180 lines, and 180 aligned up is 192. The H.263 presets
// expand every fitted picture to the full 176x144 frame.
TEST_F(TJobPreparationTest, OutputSizeFitsTheScreen)
{
  // The frame is the fit aligned to 16 (or snapped to the screen): the players of these devices
  // play such frames. The picture keeps its fitted shape inside it, black bars filling the rest
  // (a 4:3 picture is 362x272 in a 368x272 frame on a 480x272 screen). Black bars asked for fill
  // the screen around the picture.
  struct {
    const char* Name;
    const char *Screen, *Stored, *Display, *Upscaling, *Preset;
    bool BlackBars;
    const char* Size;
    const char* Filter;
  } Cases[] = {
      {"WideDisplayOnSmallScreen", "320x240", "720x576", "1024x576", "Yes", "xvid_mp3", false, "320 x 192",
       "harddup,scale=320:180,expand=320:192,"},
      {"TallerThanTheScreen", "480x272", "640x480", "640x480", "Yes", "xvid_mp3", false, "368 x 272",
       "harddup,scale=362:272,expand=368:272,"},
      {"NoUpscalingKeepsTheSourceSize", "640x480", "320x240", "320x240", "No", "xvid_mp3", false, "320 x 240",
       "harddup,scale=320:240,"},
      {"FourByThreeInAQcifFrame", "176x144", "320x240", "320x240", "Yes", "3gp1_aac", false, "176 x 144",
       "harddup,scale=176:132,expand=176:144,"},
      {"AlignedFrameOfAlmostThePicturesShape", "480x272", "720x576", "1024x576", "Yes", "xvid_mp3", false, "480 x 272",
       "harddup,scale=480:270,expand=480:272,"},
      {"FourByThreeOnAQcifScreenWithBars", "176x144", "320x240", "320x240", "Yes", "3gp1_aac", true, "176 x 144",
       "harddup,scale=176:132,expand=176:144,"},
      {"H263FillsItsQcifFrameOfTallPixels", "176x144", "320x240", "320x240", "Yes", "3gp1_amr-nb", false, "176 x 144",
       "harddup,scale=176:144,"},
      // H.263 encodes standard frames only: 176x112 or 176x128 would give no file.
      {"H263WidePictureInItsQcifFrame", "176x144", "720x576", "1024x576", "Yes", "3gp1_amr-nb", false, "176 x 144",
       "harddup,scale=176:108,expand=176:144,"},
      {"H263ThreeByTwoPictureInItsQcifFrame", "176x144", "720x480", "720x480", "Yes", "3gp1_amr-nb", false, "176 x 144",
       "harddup,scale=176:128,expand=176:144,"},
      {"H263PortraitPictureInItsQcifFrame", "176x144", "480x640", "480x640", "Yes", "3gp1_amr-nb", false, "176 x 144",
       "harddup,scale=100:144,expand=176:144,"},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    ConversionOptions.BlackBars = C.BlackBars;
    TDevice D;
    D.Screen = C.Screen;
    D.Upscaling = C.Upscaling;
    D.Preset = C.Preset;
    const std::string S = C.Stored, P = C.Display;
    // Each "WxH" text is split at the 'x': the stored size fills the width and height cells, and
    // the display size fills the display cells.
    Prepare(D, {{scWidth, S.substr(0, S.find('x'))}, {scHeight, S.substr(S.find('x') + 1)},
                {scDisplayWidth, P.substr(0, P.find('x'))}, {scDisplayHeight, P.substr(P.find('x') + 1)}});
    EXPECT_EQ(Job(jcOutputSize, 1), C.Size);
    EXPECT_EQ(JobTexts.FilterChain, C.Filter);
    // Whatever the size, the job's options must not carry "noscale".
    EXPECT_EQ(Job(jcOptions, 1).find("noscale"), std::string::npos);
  }
  // This case leaves Upscaling at its default, and the 320x240 source stays at 320x240, as its
  // scale shows. With black bars asked for, the expand grows to the whole 640x480 screen, not to
  // the picture's aligned size. The ffmpeg text then carries no " -s " size option.
  ConversionOptions.BlackBars = true;
  TDevice D;
  D.Screen = "640x480";
  Prepare(D, {{scWidth, "320"}, {scHeight, "240"}, {scDisplayWidth, "320"}, {scDisplayHeight, "240"}});
  EXPECT_EQ(JobTexts.FilterChain, "harddup,scale=320:240,expand=640:480,");
  EXPECT_EQ(JobTexts.FfmpegOptionText.find(" -s "), std::string::npos);
}

TEST_F(TJobPreparationTest, UncroppedPictureIsScaledWhole)
{
  // The crop cells as the crop arithmetic writes them for the measured borders: nothing cut (no
  // crop filter) leaves the crop window rounded to 16 in the cropped size cells (160x112 for
  // 160x120), which is not the picture's size; the whole frame is scaled, at its own shape. A
  // crop that is written is what is scaled.
  struct {
    const char* Name;
    const char *Stored, *Display, *Aspect;
    int Left, Right, Top, Bottom;
    const char *Screen, *Preset;
    const char* Size;
    const char* Filter;  // mencoder's chain, or ffmpeg's frame options
  } Cases[] = {
      {"FourByThreeOfEightLinesShortOf16", "160x120", "160x120", "1.3333", 0, 0, 0, 0, "320x240", "xvid_mp3", "320 x 240",
       "harddup,scale=320:240,"},
      {"QuarterHdOnAPsp", "480x270", "480x270", "1.7778", 0, 0, 0, 0, "480x272", "h264_psp", "480 x 272",
       "harddup,scale=480:270,expand=480:272,"},
      {"SixteenByNineOnAFourByThreeScreen", "640x360", "640x360", "1.7778", 0, 0, 0, 0, "320x240", "xvid_mp3", "320 x 192",
       "harddup,scale=320:180,expand=320:192,"},
      {"WideVgaSixColumnsOverThe16s", "854x480", "854x480", "0", 0, 0, 0, 0, "480x272", "h264_psp", "480 x 272",
       "harddup,scale=480:270,expand=480:272,"},
      {"FourByThreeOnAPsp", "160x120", "160x120", "0", 0, 0, 0, 0, "480x272", "h264_psp", "368 x 272",
       "harddup,scale=362:272,expand=368:272,"},
      {"FourByThreeOnAPspThroughFfmpeg", "160x120", "160x120", "0", 0, 0, 0, 0, "480x272", "h264_psp2", "368 x 272",
       " -vf scale=362:272,pad=368:272:2:0,setsar=1 -s 368x272"},
      {"AnamorphicDvdFrameOnAPsp", "720x576", "1024x576", "1.7778", 0, 0, 0, 0, "480x272", "h264_psp", "480 x 272",
       "harddup,scale=480:270,expand=480:272,"},
      {"CroppedAnamorphicDvdFrame", "720x576", "1024x576", "1.7778", 8, 8, 72, 72, "480x272", "h264_psp", "480 x 208",
       "harddup,scale=480:206,expand=480:208,"},
      {"LetterboxCutOfAFourByThreePicture", "320x240", "320x240", "0", 0, 0, 30, 30, "320x240", "xvid_mp3", "320 x 176",
       "harddup,scale=320:176,"},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    TDevice D;
    D.Screen = C.Screen;
    D.Upscaling = "Yes";
    D.Preset = C.Preset;
    const std::string S = C.Stored, P = C.Display;
    // std::stoi reads the leading digits and stops at the 'x', so it yields the stored width.
    const int SW = std::stoi(S), SH = std::stoi(S.substr(S.find('x') + 1));
    // The crop cells below come from the crop arithmetic for these borders rather than being
    // written by hand, so the test checks what preparation does with the cells it really gets.
    const TCropTexts Crop = ComputeCropTexts(SW, SH, C.Left, C.Right, C.Top, C.Bottom);
    Prepare(D, {{scWidth, S.substr(0, S.find('x'))},
                {scHeight, S.substr(S.find('x') + 1)},
                {scDisplayWidth, P.substr(0, P.find('x'))},
                {scDisplayHeight, P.substr(P.find('x') + 1)},
                {scAspect, C.Aspect},
                {scCropLeft, std::to_string(C.Left)},
                {scCropRight, std::to_string(C.Right)},
                {scCropTop, std::to_string(C.Top)},
                {scCropBottom, std::to_string(C.Bottom)},
                {scCropFilter, Crop.Filter},
                {scCroppedWidth, std::to_string(Crop.Width)},
                {scCroppedHeight, std::to_string(Crop.Height)},
                {scClipArgs, Crop.ClipArgs},
                {scCropArgs, Crop.CropArgs}});
    // CroppedAnamorphicDvdFrame: cutting 8, 8, 72 and 72 from 720x576 leaves 704x432 stored pixels
    // shown wide. That shape gives 480x206 on the 480-column screen, in a frame of 208 lines (206
    // aligned up to 16).
    EXPECT_EQ(Job(jcOutputSize, 1), C.Size);
    if (std::string(C.Preset) == "h264_psp2") {
      const std::string Text = JobTexts.FfmpegOptionText;
      // The frame part of the ffmpeg options is cut out. The search starts one character past " -s
      // ", so the next " -" found is the option after the size, and the substring ends right after
      // the size value, e.g. "... -s 368x272".
      EXPECT_EQ(Text.substr(0, Text.find(" -", Text.find(" -s ") + 1)), C.Filter);
    } else {
      EXPECT_EQ(JobTexts.FilterChain, C.Filter);
    }
    // CropFilterText is the written crop filter followed by a comma, or empty when no crop filter
    // was written.
    EXPECT_EQ(JobTexts.CropFilterText, Crop.Filter.empty() ? "" : Crop.Filter + ",");
  }
}

// The pad offsets in these cases are half the spare space, rounded down to an even number: 12
// spare lines give 6, 6 spare columns give 2, and 2 spare lines give 0. FrameOfThePicturesShape
// needs no bars, so only " -s" is written, and StretchAsked writes the screen size with no filter.
TEST_F(TJobPreparationTest, FfmpegLineKeepsThePicturesShapeInSquarePixels)
{
  // Small players ignore a declared pixel shape: ffmpeg gets the fitted picture in square pixels
  // between black bars in the aligned frame, never a stretch. A preset's own filter is kept (ffmpeg
  // takes one filter option): its frame is the picture.
  struct {
    const char* Name;
    const char *Screen, *Display, *Preset;
    bool Stretch;
    const char* Text;  // the frame's part of the ffmpeg options
  } Cases[] = {
      {"FourByThreeOnAQcifScreen", "176x144", "320x240", "h264_psp2", false,
       " -vf scale=176:132,pad=176:144:0:6,setsar=1 -s 176x144"},
      {"WideOnAFourByThreeScreen", "320x240", "1024x576", "mpeg4_psp", false,
       " -vf scale=320:180,pad=320:192:0:6,setsar=1 -s 320x192"},
      {"FitOneColumnShortOfTheAlignedFrame", "480x272", "320x240", "h264_psp2", false,
       " -vf scale=362:272,pad=368:272:2:0,setsar=1 -s 368x272"},
      {"FitTwoLinesShortOfTheScreen", "480x272", "1024x576", "h264_psp2", false,
       " -vf scale=480:270,pad=480:272:0:0,setsar=1 -s 480x272"},
      {"FrameOfThePicturesShape", "320x240", "320x240", "mpeg4_psp", false, " -s 320x240"},
      {"StretchAsked", "176x144", "320x240", "h264_psp2", true, " -s 176x144"},
      {"PresetsOwnFilterKept", "176x144", "320x240", "ffmpeg_mirrored", false, " -s 176x132"},
  };
  // This preset carries its own -vf hflip. The expected text has no second -vf, and its size is
  // the fitted picture, 176x132, rather than the 176x144 aligned frame.
  AddPreset("ffmpeg_mirrored", "ffmpeg", "-y -f mp4 -vcodec mpeg4 -vf hflip -acodec aac", "mp4");
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    ConversionOptions.FullscreenStretch = C.Stretch;
    TDevice D;
    D.Screen = C.Screen;
    D.Upscaling = "Yes";
    D.Preset = C.Preset;
    const std::string P = C.Display, W = P.substr(0, P.find('x')), H = P.substr(P.find('x') + 1);
    Prepare(D, {{scWidth, W}, {scHeight, H}, {scDisplayWidth, W}, {scDisplayHeight, H}});
    const std::string Text = JobTexts.FfmpegOptionText;
    // Same cut as in the crop test: the options text up to and including the size value.
    EXPECT_EQ(Text.substr(0, Text.find(" -", Text.find(" -s ") + 1)), C.Text);
  }
}

// Worked case: NoAspectKeepsTheDisplaySize has aspect 0, so 720x576 is taken at its display size.
// Fitted to 480 lines, 720*480/576 = 600 columns, in a frame of 608. PortraitTurnedClockwise:
// turned, 1280x720 shows as 720x1280, and 272 lines give 272*720/1280 = 153, written 154, in a 160
// frame.
TEST_F(TJobPreparationTest, PictureKeepsItsShapeAndStandsUpright)
{
  // The aspect the source names is the whole frame's shape (the player may have left the stored
  // size as the display size); a turned picture is turned by mencoder before it is scaled and
  // fitted as it is shown. ffmpeg turns a source by its matrix itself and gets the turned size.
  struct {
    const char* Name;
    const char *Screen, *Stored, *Display, *Aspect, *Crop, *Turn, *Preset;
    const char* Size;
    const char* Filter;  // mencoder's chain, or ffmpeg's frame options
  } Cases[] = {
      {"WideFlaggedDisplayReadAsStored", "320x240", "720x576", "720x576", "1.7778", "", "", "xvid_mp3", "320 x 192",
       "harddup,scale=320:180,expand=320:192,"},
      {"WideDisplayAndAspectAgree", "320x240", "720x576", "1024x576", "1.7778", "", "", "xvid_mp3", "320 x 192",
       "harddup,scale=320:180,expand=320:192,"},
      {"FourByThreeOfNonSquarePixels", "640x480", "720x576", "720x576", "1.3333", "", "", "xvid_mp3", "640 x 480",
       "harddup,scale=640:480,"},
      {"NoAspectKeepsTheDisplaySize", "640x480", "720x576", "720x576", "0.0000", "", "", "xvid_mp3", "608 x 480",
       "harddup,scale=600:480,expand=608:480,"},
      {"AspectOverTheCroppedPart", "640x480", "720x576", "720x576", "1.3333", "704x432", "", "xvid_mp3", "640 x 368",
       "harddup,scale=640:368,"},
      {"PortraitTurnedClockwise", "480x272", "1280x720", "1280x720", "1.7778", "", "90", "xvid_mp3", "160 x 272",
       "harddup,rotate=1,scale=154:272,expand=160:272,"},
      {"PortraitTurnedCounterClockwise", "480x272", "1280x720", "1280x720", "1.7778", "", "270", "xvid_mp3",
       "160 x 272", "harddup,rotate=2,scale=154:272,expand=160:272,"},
      {"HalfTurn", "480x272", "1280x720", "1280x720", "1.7778", "", "180", "xvid_mp3", "480 x 272",
       "harddup,flip,mirror,scale=480:270,expand=480:272,"},
      {"NoQuarterTurn", "480x272", "1280x720", "1280x720", "1.7778", "", "45", "xvid_mp3", "480 x 272",
       "harddup,scale=480:270,expand=480:272,"},
      {"FfmpegGetsTheTurnedSize", "480x272", "1280x720", "1280x720", "1.7778", "", "90", "h264_psp2", "160 x 272",
       " -vf scale=154:272,pad=160:272:2:0,setsar=1 -s 160x272"},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    TDevice D;
    D.Screen = C.Screen;
    D.Upscaling = "Yes";
    D.Preset = C.Preset;
    const std::string S = C.Stored, P = C.Display, Crop = C.Crop;
    // The turn cell is passed as given: "90" becomes rotate=1, "270" becomes rotate=2, "180"
    // becomes flip,mirror, and "45" or "" adds no turn.
    std::map<int, std::string> Cells = {{scWidth, S.substr(0, S.find('x'))},      {scHeight, S.substr(S.find('x') + 1)},
                                        {scDisplayWidth, P.substr(0, P.find('x'))}, {scDisplayHeight, P.substr(P.find('x') + 1)},
                                        {scAspect, C.Aspect},                        {scTurn, C.Turn}};
    // Crop cells are written only for a case that names a cropped size. The filter's offsets are
    // always 8:72, whatever the size.
    if (!Crop.empty()) {
      Cells[scCroppedWidth] = Crop.substr(0, Crop.find('x'));
      Cells[scCroppedHeight] = Crop.substr(Crop.find('x') + 1);
      Cells[scCropFilter] = "crop=" + Cells[scCroppedWidth] + ":" + Cells[scCroppedHeight] + ":8:72";
    }
    Prepare(D, Cells);
    EXPECT_EQ(Job(jcOutputSize, 1), C.Size);
    if (std::string(C.Preset) == "h264_psp2") {
      const std::string Text = JobTexts.FfmpegOptionText;
      EXPECT_EQ(Text.substr(0, Text.find(" -", Text.find(" -s ") + 1)), C.Filter);
    } else {
      EXPECT_EQ(JobTexts.FilterChain, C.Filter);
    }
  }
}

// Worked case: ThreeByTwoBetweenBarsOfAFourByThreeFrame shows a 3:2 picture in a 720x480 frame
// flagged 4:3. The picture takes 480*(4/3)/(3/2) = 426.67 lines, written 426, and the expand fills
// the rest. With the preset's own 4/3 flag, a 16:9 source gets 480*(4/3)/(16/9) = 360 lines.
TEST_F(TJobPreparationTest, DvdFrameIsFlaggedAfterThePicturesShape)
{
  // A DVD frame keeps its DVD size and is shown at 4:3 or 16:9: the picture takes the flag's
  // shape in the frame's pixels, filling the width (or the height when it is the narrower).
  AddPreset("mpeg2_flagged", "mencoder",
            "-of mpeg -mpegopts format=dvd:tsaf -ovc lavc -oac lavc -lavcopts vcodec=mpeg2video:aspect=4/3:vbitrate=$vbr",
            "mpg");
  struct {
    const char* Name;
    const char *Device, *Screen, *Display, *Preset;
    bool Stretch;
    const char* Flag;  // in the job's options ("" for none)
    const char* Size;  // "" where not checked
    const char* Filter;
  } Cases[] = {
      {"SmallFourByThreeSourceFillsTheFrame", "to MPEG", "720x480", "320x240", "mpeg2_mp2", false, "aspect=4/3",
       "720 x 480", "harddup,scale=720:480,expand=720:480,"},
      {"PalWideSourceFillsTheFrame", "to MPEG Copy", "720x576", "1024x576", "mpeg2_copy", false, "aspect=16/9",
       "720 x 576", "harddup,scale=720:576,expand=720:576,"},
      {"ThreeByTwoBetweenBarsOfAFourByThreeFrame", "Test Player", "720x480", "720x480", "mpeg2_mp2", false,
       "aspect=4/3", "720 x 480", "harddup,scale=720:426,expand=720:480,"},
      {"NarrowerThanSixteenByNineBetweenSideBars", "to MPEG", "720x480", "664x400", "mpeg2_mp2", false, "aspect=16/9",
       "720 x 480", "harddup,scale=672:480,expand=720:480,"},
      {"UprightPictureBetweenSideBars", "to MPEG", "720x576", "360x640", "mpeg2_mp2", false, "aspect=4/3",
       "720 x 576", "harddup,scale=304:576,expand=720:576,"},
      {"FlagThePresetGivesIsKept", "to MPEG", "720x480", "1280x720", "mpeg2_flagged", false, "aspect=4/3",
       "720 x 480", "harddup,scale=720:360,expand=720:480,"},
      {"StretchAsked", "Test Player", "720x480", "1280x720", "mpeg2_mp2", true, "", "",
       "harddup,scale=720:480,"},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    ConversionOptions.FullscreenStretch = C.Stretch;
    TDevice D;
    D.Name = C.Device;
    D.Screen = C.Screen;
    D.Preset = C.Preset;
    const std::string P = C.Display, W = P.substr(0, P.find('x')), H = P.substr(P.find('x') + 1);
    Prepare(D, {{scWidth, W}, {scHeight, H}, {scDisplayWidth, W}, {scDisplayHeight, H}});
    // An empty Size text means the output size is not checked for that case.
    if (C.Size[0]) {
      EXPECT_EQ(Job(jcOutputSize, 1), C.Size);
    }
    EXPECT_EQ(JobTexts.FilterChain, C.Filter);
    const std::string Options = Job(jcOptions, 1);
    const auto At = Options.find("aspect=");
    // The flag is read from "aspect=" up to the next ':' or space, or is "" when the options have
    // none. The options text is streamed after a failure to show what was searched.
    EXPECT_EQ(At == std::string::npos ? "" : Options.substr(At, Options.find_first_of(": ", At) - At), C.Flag) << Options;
    // Exactly one flag is allowed: no second "aspect=" may follow the first. With no flag,
    // searching from the start must also find none.
    EXPECT_EQ(Options.find("aspect=", At == std::string::npos ? 0 : At + 1), std::string::npos) << "one flag: " << Options;
  }
}

// Worked case: the 320x240 screen has 76800 pixels per frame. A limit of 1152000 gives
// 1152000/76800 = 15 frames a second. A limit of 100000 gives 1.3, yet " -ofps 2" is expected, so
// the rate does not go below 2. With no limit, a device rate of 15 writes " -ofps 15", while a
// device rate of 30 writes nothing.
TEST_F(TJobPreparationTest, FrameRateAndPixelRateLimit)
{
  struct {
    const char* Name;
    const char *DeviceRate, *LimitSwitch, *Limit;
    const char* Expected;
  } Cases[] = {
      {"SlowerDevice", "15", "", "", " -ofps 15"},
      {"FasterDevice", "30", "", "", ""},
      {"LimitGives15", "30", "Yes", "1152000", " -ofps 15"},
      {"LimitGivesAtLeast2", "30", "Yes", "100000", " -ofps 2"},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    TDevice D;
    D.Screen = "320x240";
    D.FrameRate = C.DeviceRate;
    D.SpeedLimitSwitch = C.LimitSwitch;
    D.SpeedLimit = C.Limit;
    Prepare(D, {{scWidth, "320"}, {scHeight, "240"}, {scDisplayWidth, "320"}, {scDisplayHeight, "240"}});
    EXPECT_EQ(JobTexts.MencoderRateOption, C.Expected);
  }
}

TEST_F(TJobPreparationTest, PartsAndTrims)
{
  // Chapters 1 to 10 in parts of 3 give four parts. The last part holds only chapter 10 and is
  // still written as a range, "10-10".
  Prepare({}, {{scSplitParts, "Yes"}, {scStartAtChapter, "Yes"}, {scFirstChapter, "1"}, {scLastChapter, "10"},
               {scChaptersPerPart, "3"}});
  EXPECT_EQ(Parts(), (std::vector<std::string>{" -chapter 1-3 ", " -chapter 4-6 ", " -chapter 7-9 ", " -chapter 10-10 "}));
  // A chapters-per-part value below 1 still ends.
  Prepare({}, {{scSplitParts, "Yes"}, {scChapters, "2"}, {scChaptersPerPart, "0"}});
  EXPECT_EQ(Parts(), (std::vector<std::string>{" -chapter 1-1 ", " -chapter 2-2 "}));
  // Trim from 60 to 300 in a 5400-second source. Mencoder gets the start and the length (300 - 60
  // = 240 as -endpos). The other text is given start and end in milliseconds (60000, 300000), and
  // ffmpeg gets -ss 60 -t 240.
  Prepare({}, {{scLength, "5400"}, {scTrimStart, "60"}, {scTrimEnd, "300"}});
  EXPECT_EQ(Parts(), std::vector<std::string>{"  -ss 60 -endpos 240"});
  EXPECT_NE(JobTexts.WmeOptionText.find(" -time 60000 300000"), std::string::npos);
  EXPECT_NE(JobTexts.FfmpegOptionText.find(" -ss 60 -t 240"), std::string::npos);
  // With ConvertOnly and a two-minute limit, the same trims are not used. The part runs from 0 for
  // 2*60 = 120 seconds, and the millisecond text ends at 120000.
  ConversionOptions.ConvertOnly = true;
  ConversionOptions.LimitMinutes = 2;
  Prepare({}, {{scLength, "5400"}, {scTrimStart, "60"}, {scTrimEnd, "300"}});
  EXPECT_EQ(Parts(), std::vector<std::string>{"  -ss 0 -endpos 120"});
  EXPECT_NE(JobTexts.WmeOptionText.find(" -time 0 120000"), std::string::npos);
}

TEST_F(TJobPreparationTest, TheFileNameColumnShowsTheWholeName)
{
  // A name from outside is taken as it is: a "\" is one of its characters.
  for (const char* Name : {"plain", "a\\slash", "two\\\\back\\slashes", "\\leading"}) {
    SCOPED_TRACE(Name);
    // The same name fills the name, output name and source path cells. The file name column must
    // be that name, backslashes included, followed by "." and the job's extension.
    Prepare(TDevice(), {{scName, Name}, {scOutputName, Name}, {scSourcePath, std::string("/media/") + Name + ".avi"}});
    EXPECT_EQ(Job(jcFileName, 1), std::string(Name) + "." + Job(jcExtension, 1));
  }
}

// For a dvdnav title, a trim end equal to the title's length still gives -endpos with that length.
// A file whose trim end equals its length gets only " ", as does a title of length 0. A trim start
// gives -ss, and the end becomes the length after it: 4 - 1 = 3.
TEST_F(TJobPreparationTest, DvdTitleEndsAtTheTitlesLength)
{
  struct {
    const char* Name;
    std::map<int, std::string> Source;
    const char* Part;
  } Cases[] = {
      {"dvdnav_title_ends_at_its_length",
       {{scType, "DVD"}, {scInputArgs, "-dvd-device \"/dev/sr0\" dvdnav://3 "}, {scLength, "619.3"}, {scTrimEnd, "619.3"}},
       "  -endpos 619.3"},
      {"dvdnav_title_trimmed_at_the_start_ends_with_the_title",
       {{scType, "DVD"}, {scInputArgs, "-dvd-device \"/dev/sr0\" dvdnav://3 "}, {scLength, "4"}, {scTrimStart, "1"},
        {scTrimEnd, "4"}},
       "  -ss 1 -endpos 3"},
      {"dvdnav_title_with_a_trim_end_keeps_it",
       {{scType, "DVD"}, {scInputArgs, "-dvd-device \"/dev/sr0\" dvdnav://3 "}, {scLength, "619.3"}, {scTrimEnd, "300"}},
       "  -endpos 300"},
      {"dvdnav_title_without_a_length_gets_none",
       {{scType, "DVD"}, {scInputArgs, "-dvd-device \"/dev/sr0\" dvdnav://3 "}, {scLength, "0"}, {scTrimEnd, "0"}},
       " "},
      {"file_reads_to_its_end", {{scLength, "60"}, {scTrimEnd, "60"}}, " "},
  };
  for (const auto& C : Cases) {
    Prepare({}, C.Source);
    // The case name is streamed on failure, since this loop uses no SCOPED_TRACE.
    EXPECT_EQ(Parts(), std::vector<std::string>{C.Part}) << C.Name;
  }
}
