// The framing ffmpeg takes over from mencoder's "-vf" chain: the leading turn, crop and scale
// move (so that the pictures reach mencoder at the output's size), "harddup" and whatever comes
// after the first filter ffmpeg does not have in the same meaning stay with mencoder, in order.
#include <gtest/gtest.h>

#include "tools/adapter/PictureFraming.h"

using qv::tools::SplitFramingFilters;

TEST(PictureFraming, LeadingFramingMovesToTheReaderAndTheRestStays)
{
  const struct {
    const char* Name;
    const char* Chain;
    const char* Reader;
    const char* Stays;
  } Cases[] = {
      {"CropHarddupScale", "crop=704:560:8:8,harddup,scale=480:272,", "crop=704:560:8:8,scale=480:272", "harddup"},
      {"TurnedClockwise", "rotate=1,harddup,scale=272:480,", "transpose=clock,scale=272:480", "harddup"},
      {"TurnedCounterClockwise", "crop=1080:1900:0:10,rotate=2,scale=270:480,", "crop=1080:1900:0:10,transpose=cclock,scale=270:480",
       ""},
      {"HalfRound", "flip,mirror,harddup,scale=320:240,", "vflip,hflip,scale=320:240", "harddup"},
      {"BarsStayWithMencoder", "harddup,scale=480:270,expand=480:272,", "scale=480:270", "harddup,expand=480:272"},
      {"BrightnessStopsTheMoving", "eq=10:5,scale=320:240,", "", "eq=10:5,scale=320:240"},
      {"ScaleByOneSideStays", "scale=320:-2,harddup", "", "scale=320:-2,harddup"},
      {"CentredCrop", "crop=640:360,scale=320:180", "crop=640:360,scale=320:180", ""},
      {"CropWithAnOpenPlaceStays", "crop=640:360:-1:-1,scale=320:180", "", "crop=640:360:-1:-1,scale=320:180"},
      {"NotANumber", "scale=320:2x0", "", "scale=320:2x0"},
      {"OnlyHarddup", "harddup", "", "harddup"},
      {"Nothing", "", "", ""},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    const auto Split = SplitFramingFilters(C.Chain);
    EXPECT_EQ(Split.ReaderFilters, C.Reader);
    EXPECT_EQ(Split.MencoderChain, C.Stays);
  }
}
