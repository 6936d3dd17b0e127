#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/DeviceProfiles.h"
#include "core/DeviceTables.h"

namespace {

// Whether Text occurs inside one of Lines, searched line by line.
bool InSomeLine(const std::vector<std::string>& Lines, const std::string& Text)
{
  for (const std::string& Line : Lines)
    if (Line.find(Text) != std::string::npos) return true;
  return false;
}

// The index answers as a search of each line does, after every line taken: for the texts of a
// table (pairs that repeat, share a bucket, start or end a line, lie across two lines, a single
// character, high bytes) and for every name and line of the device profiles.
TEST(TakenLines, AnswersAsASearchOfEachLine)
{
  const std::vector<std::string> Lines = {
      "Apple iPod Nano (Fast)", "Misc FLV", "aaaa", "HD ( 720) eGreat  720", "Samsung YP-P2 \x96 x",
      "x", "Zune   4", "abab", "Apple iPod Nano",
  };
  std::vector<std::string> Texts = {
      "", "a", "b", "x", "z", "\x96", "Apple", "Apple iPod Nano (Fast)", "Apple iPod Nano (Fast) ",
      "iPod Nano", "Nano (Fast)M", ")M", "FLV", "FLVa", "aaa", "aaaaa", "aab", "bab", "abab", "ababa",
      "  720", "eGreat  720", " \x96 x", "\x96 x", "4", "e   4", "Zune   4", "Zune  4", "Nano", "ano",
      "(Fast", "st)", "Misc", "isc FL", "HD (", "D ( 7", "YP-P2", "qq", "7200",
  };
  for (const TDeviceProfileDefinition& P : DeviceProfileList()) {
    Texts.push_back(P.Name);
    Texts.push_back(DeviceListLine(P));
  }
  TTakenLines Taken;
  std::vector<std::string> Seen;
  for (const std::string& T : Texts) EXPECT_EQ(Taken.Contains(T), T.empty()) << '"' << T << "\" before any line";
  auto Check = [&](const std::string& After) {
    for (const std::string& T : Texts)
      ASSERT_EQ(Taken.Contains(T), T.empty() || InSomeLine(Seen, T)) << '"' << T << "\" after \"" << After << '"';
  };
  for (const std::string& Line : Lines) {
    Taken.Add(Line);
    Seen.push_back(Line);
    Check(Line);
  }
  for (const TDeviceProfileDefinition& P : DeviceProfileList()) {
    const std::string Line = DeviceListLine(P);
    Taken.Add(Line);
    Seen.push_back(Line);
  }
  Check("every profile");
}

}  // namespace
