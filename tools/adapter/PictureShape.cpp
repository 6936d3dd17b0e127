#include "tools/adapter/PictureShape.h"

#include <cmath>
#include <cstdlib>

namespace qv::tools {

namespace {

// Text as a finite number greater than 0 with nothing after it; 0 otherwise.
double PositiveNumberOf(const std::string& Text)
{
  if (Text.empty()) return 0;
  char* End = nullptr;
  const double N = std::strtod(Text.c_str(), &End);
  return End && End != Text.c_str() && *End == '\0' && std::isfinite(N) && N > 0 ? N : 0;
}

}  // namespace

double PictureShapeOf(const std::string& Text)
{
  const std::size_t Over = Text.find_first_of(":/");
  const double Across = PositiveNumberOf(Text.substr(0, Over));
  if (Over == std::string::npos || !(Across > 0)) return Across;
  const double Down = PositiveNumberOf(Text.substr(Over + 1));
  return Down > 0 ? Across / Down : 0;
}

}  // namespace qv::tools
