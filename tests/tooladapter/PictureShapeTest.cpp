// The shape a line asks pictures to be shown at, read as width over height: the one reading both
// the DVD stream's aspect flag and the turned "-aspect" of a source read through ffmpeg use.
#include <gtest/gtest.h>

#include "tools/adapter/PictureShape.h"

using qv::tools::PictureShapeOf;

TEST(PictureShape, ReadsANumberOrAWidthOverAHeightAndNothingElse)
{
  const struct {
    const char* Text;
    double Shape;
  } Cases[] = {
      {"1.7778", 1.7778},
      {"16:9", 16.0 / 9},
      {"16/9", 16.0 / 9},
      {"4:3", 4.0 / 3},
      {"2.35:1", 2.35},
      {"720/480", 1.5},
      {" 4:3", 4.0 / 3},
      // Nothing a shape can be read from: 0, which means "no shape given".
      {"", 0},
      {"16:", 0},
      {":9", 0},
      {"4/3/2", 0},
      {"16:9:1", 0},
      {"16:9x", 0},
      {"1.7778x", 0},
      {"N/A", 0},
      {"0:1", 0},
      {"16:0", 0},
      {"0", 0},
      {"-4/3", 0},
      {"4/-3", 0},
      {"inf", 0},
      {"inf:1", 0},
      {"nan", 0},
  };
  for (const auto& C : Cases) EXPECT_DOUBLE_EQ(PictureShapeOf(C.Text), C.Shape) << '"' << C.Text << '"';
}
