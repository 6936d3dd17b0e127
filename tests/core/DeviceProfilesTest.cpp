/*
 * Checks the built-in device profile table and the helpers that turn it into grid rows,
 * device-list lines, unique profile lines and screen-size items. Some tests read
 * `DeviceProfileList()` directly and compare counts, names, frame rates and presets against
 * literal expectations. Others use `TDeviceHost`, which fills a headless grid through
 * `AppendDeviceProfiles` and `ApplyDeviceDefaults` so that grid row R holds definition R. The bulk
 * helpers (`AddFormScreenSizes`, `AddScreenSizeCandidates`, `AppendDeviceProfilesWithDefaults`)
 * are held to the result of the plain step-by-step path on both plain lists and skinned combo
 * boxes. `runnertest::EnsureHeadlessDisplay()` is always called before any form, grid or combo box
 * is created.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "core/CodecPresets.h"
#include "core/DeviceProfiles.h"
#include "platform/vcl/Forms.h"
#include "skin/input/SkinComboBox.h"
#include "RunnerTestSupport.h"

namespace {

// Fills only the group and the name; every other field is zero, empty or null, so the
// `UniqueProfileLines` cases below depend on those two texts alone.
TDeviceProfileDefinition P(const char* Group, const char* Name)
{
  return TDeviceProfileDefinition{Group, Name, "", 0, 0, "", 0, nullptr, nullptr, nullptr, nullptr};
}

// One expected run of consecutive rows sharing a group: the group text and how many rows the run
// holds.
struct TGroupCount {
  const char* Group;
  int Rows;
};

}  // namespace

TEST(DeviceProfiles, GroupsInDefinitionOrderWithTheirRowCounts)
{
  // The counts add up to 461, the table's size checked at the end; the last five groups hold
  // 24+17+22+14+9 = 86 rows, which the device list leaves out (461 - 86 = 375).
  const TGroupCount Expected[] = {
      {"Clearview", 1},
      {"Misc", 13},
      {"Apple", 27},
      {"HD ( 720)", 16},
      {"HD (1080)", 6},
      {"Toshiba", 2},
      {"iPod", 16},
      {"Generic", 23},
      {"Audio Only", 1},
      {"Tivo", 2},
      {"Verizon", 2},
      {"Nokia", 14},
      {"Dingoo", 1},
      {"Smartphone", 7},
      {"HTC", 21},
      {"T-Mobile", 4},
      {"ATT", 1},
      {"HP", 3},
      {"iPaq", 1},
      {"E-TEN", 1},
      {"Microsoft", 26},
      {"Zune", 14},
      {"PocketPC", 15},
      {"Palm", 5},
      {"Epson", 4},
      {"Creative", 5},
      {"Blackberry", 13},
      {"Meizu", 1},
      {"Philips", 1},
      {"Asus", 3},
      {"Netbook", 5},
      {"MSI", 2},
      {"Western Digital", 3},
      {"Archos", 12},
      {"Cowon", 12},
      {"iRiver", 5},
      {"Samsung", 13},
      {"Motorola", 9},
      {"LG", 8},
      {"Sony-Ericsson", 2},
      {"HandheldPC", 4},
      {"Sony", 29},
      {"XBOX 360", 12},
      {"Sansa", 3},
      {"YouTube", 1},
      {"Android", 6},
      {"Harvel Profiles", 24},
      {"Tolmer Profiles", 17},
      {"Pirne Profiles", 22},
      {"Wendle Profiles", 14},
      {"Sorvak Profiles", 9}
  };
  // A new entry starts whenever a row's group differs from the previous row's, so a group split
  // into two runs shows up twice and makes the sizes differ.
  std::vector<std::pair<String, int>> Seen;
  for (const auto& P : DeviceProfileList()) {
    if (Seen.empty() || Seen.back().first != P.Group) Seen.emplace_back(P.Group, 0);
    ++Seen.back().second;
  }
  ASSERT_EQ(Seen.size(), std::size(Expected)) << "each group's rows stand together";
  for (std::size_t I = 0; I < Seen.size(); ++I) {
    EXPECT_EQ(Seen[I].first, Expected[I].Group) << I;
    EXPECT_EQ(Seen[I].second, Expected[I].Rows) << Expected[I].Group;
  }
  EXPECT_EQ(DeviceProfileList().size(), 461u);
}

TEST(DeviceProfiles, NamesAreStoredExactlyAndSharedAcrossGroupsAsListed)
{
  // `Groups` maps each name to the set of groups it appears in; `Twice` counts each exact (group,
  // name) pair, so a pair seen more than once is a repeated row inside one group.
  std::map<String, std::set<String>> Groups;
  std::map<std::pair<String, String>, int> Twice;
  for (const auto& P : DeviceProfileList()) {
    Groups[P.Name].insert(P.Group);
    ++Twice[{P.Group, P.Name}];
  }
  // The 461 rows carry 364 distinct names.
  EXPECT_EQ(Groups.size(), 364u);
  int Shared = 0, SharedRows = 0;
  // `Shared` counts names found in more than one group; `SharedRows` then counts every row whose
  // name is shared or whose (group, name) pair repeats, each bool adding 0 or 1.
  for (const auto& [Name, In] : Groups) Shared += In.size() > 1 ? 1 : 0;
  for (const auto& P : DeviceProfileList()) SharedRows += Groups[P.Name].size() > 1 || Twice[{P.Group, P.Name}] > 1;
  EXPECT_EQ(Shared, 71);
  EXPECT_EQ(SharedRows, 170);
  std::vector<std::pair<String, String>> Repeated;
  for (const auto& [Key, N] : Twice)
    if (N > 1) Repeated.push_back(Key);
  // `std::map` iterates its keys in ascending order, so `Repeated` comes out sorted by group, then
  // by name, and the expected vector is written in that order.
  EXPECT_EQ(Repeated, (std::vector<std::pair<String, String>>{{"Blackberry", "8330 Curve"}, {"Epson", "P4000 AVI"}}));

  // These names hold runs of blanks, inch marks and an escaped byte; `count` must find each
  // exactly once, so any trimming, collapsing of spaces or re-encoding of the stored names fails
  // here.
  for (const char* Name : {"eGreat  720", "eGreat  720 HQ", "Zune   4", "Zune   8", "Zune  80", "Zune   4 (Small)",
                           "Zune  30 (HQ)", "eee  7\"", "Asus eee  9\"", "MSI Wind 10\"", "Netbook 11\"",
                           "Alias SCH\x96u740", "Zune HD (TV )"})
    EXPECT_EQ(Groups.count(Name), 1u) << Name;
  // Covers every name that appears in at least one of these three groups, including names also
  // found in other groups.
  for (const auto& [Name, In] : Groups) {
    if (In.count("Netbook") || In.count("Asus") || In.count("MSI")) {
      EXPECT_EQ(Name.back(), '"') << Name << ": netbook names end with an inch mark";
    }
  }
}

TEST(DeviceProfiles, TheDeviceListLeavesOutTheProfileGroupsAndKeepsDuplicates)
{
  // Each line is the group, a space and the name, as the first line shows; the 375 lines are the
  // 461 rows minus the 86 rows of the profile groups.
  const std::vector<String> Lines = DeviceListLines(DeviceProfileList());
  EXPECT_EQ(Lines.size(), 375u);
  EXPECT_EQ(Lines.front(), "Clearview miPC Infinity");
  for (const String& Line : Lines) EXPECT_EQ(Line.find("Profile"), String::npos) << Line;
  // The repeated row inside one group stays twice in the list; only the profile groups are
  // dropped.
  EXPECT_EQ(std::count(Lines.begin(), Lines.end(), "Epson P4000 AVI"), 2);
}

TEST(DeviceProfiles, AUniqueProfileIsANameNotYetInsideAnEarlierLine)
{
  // Each case holds a small definition list and the lines `UniqueProfileLines` must return for it.
  struct TCase {
    const char* Name;
    std::vector<TDeviceProfileDefinition> Profiles;
    std::vector<String> Expected;
  };
  // A row is dropped when its name already occurs as a substring of an earlier kept line (group,
  // space, name), and the match is case-sensitive. For example, "Sansa View" is kept first, and
  // "Sansa" then lies inside it, so the second row goes.
  const TCase Cases[] = {
      {"same name in two groups", {P("A", "Zen"), P("B", "Zen")}, {"A Zen"}},
      {"inside a longer earlier name", {P("A", "Zen Vision"), P("B", "Vision")}, {"A Zen Vision"}},
      {"a longer later name is new", {P("A", "Vision"), P("B", "Zen Vision")}, {"A Vision", "B Zen Vision"}},
      {"found in the group part", {P("Sansa", "View"), P("Misc", "Sansa")}, {"Sansa View"}},
      {"case counts", {P("A", "zen"), P("B", "Zen")}, {"A zen", "B Zen"}},
      {"profile groups are skipped", {P("Harvel Profiles", "X"), P("A", "X")}, {"A X"}},
  };
  for (const auto& Case : Cases) EXPECT_EQ(UniqueProfileLines(Case.Profiles), Case.Expected) << Case.Name;
}

TEST(DeviceProfiles, ScreenSizeCandidatesJoinTheFormsSizesOnce)
{
  // `AddFormScreenSizes` puts in the form's 54 sizes, from " 128 x  128" to "1920 x 1200".
  TStringList Items;
  AddFormScreenSizes(&Items);
  ASSERT_EQ(Items.GetCount(), 54);
  EXPECT_EQ(Items.Get(0), " 128 x  128");
  EXPECT_EQ(Items.Get(53), "1920 x 1200");
  // The candidates add 265 items to the 54, giving 319, and the set insert fails on any text that
  // occurs twice.
  AddScreenSizeCandidates(&Items);
  std::set<String> All;
  for (int I = 0; I < Items.GetCount(); ++I) EXPECT_TRUE(All.insert(Items.Get(I)).second) << Items.Get(I);
  EXPECT_EQ(Items.GetCount(), 319);
  struct TCase {
    const char* Text;
    bool Present;
  };
  // Texts are compared exactly. "1024 x 768" with a single blank is one of the form's sizes, and
  // the candidate "1024 x  768" differs from it, so both are present. No width of 88 yields a
  // height that is a multiple of 8, so neither "88" text appears.
  const TCase Cases[] = {
      {" 432 x  240", true},  {"  72 x   40", true},  {" 200 x  112", true},  {"  88 x   48", false},
      {"  88 x   50", false}, {"  64 x   24", true},  {" 120 x  120", true},  {" 128 x  128", true},
      {"1024 x 768", true},   {"1024 x  768", true},  {"1920 x 1080", true},  {"1920 x 1920", true},
      {"  60 x   40", false}, {" 100 x  100", false}, {" 176 x  144", true},
  };
  for (const auto& Case : Cases) EXPECT_EQ(All.count(Case.Text) == 1, Case.Present) << Case.Text;
  // Each number is right-aligned in four characters, so 64 becomes "  64".
  EXPECT_EQ(ScreenSizeText(64, 24), "  64 x   24");
  EXPECT_EQ(ScreenSizeText(1400, 1050), "1400 x 1050");

  // A blank sorts before any digit, so the most heavily padded text, "  64 x   24", comes first.
  Items.SetSorted(true);
  EXPECT_EQ(Items.Get(0), "  64 x   24") << "leading blanks sort first";
}


namespace {

// Copies the items of any `TStrings` into a vector, so plain lists and combo-box items compare
// with `EXPECT_EQ`.
std::vector<String> Lines(TStrings* Items)
{
  std::vector<String> Out;
  for (int I = 0; I < Items->GetCount(); ++I) Out.push_back(Items->Get(I));
  return Out;
}

}  // namespace

// The form's sizes reach a box (sorted or not, empty or not, with or without its window) as
// adding them one by one leaves it: the same items in the same order, the same selection.
TEST(DeviceProfiles, TheFormsSizesReachABoxAsAddedOneByOne)
{
  // Forms and skinned combo boxes need a display, so it is set up before any of them is created.
  runnertest::EnsureHeadlessDisplay();
  TStringList Plain;
  AddFormScreenSizes(&Plain);
  const std::vector<String> Sizes = Lines(&Plain);
  ASSERT_EQ(Sizes.size(), 54u);
  // Each case gives a box's sorting, its items before the sizes arrive and the index selected
  // before; the sorted case with items checks that the selection survives when the items are
  // reordered.
  const struct {
    const char* Name;
    bool Sorted;
    std::vector<String> Before;
    int Selected;  // -1: none
  } Cases[] = {{"an empty box", false, {}, -1},
               {"an empty sorted box", true, {}, -1},
               {"a sorted box with items, one chosen", true, {" 999 x  999", "  10 x   10"}, 1},
               {"a box with items", false, {"x", " 160 x  120"}, 0}};
  // Every box below is owned by `Host`, so the boxes are destroyed with it at the end of the test.
  TForm Host(nullptr);
  for (const auto& Case : Cases) {
    // Builds a fresh box the same way for both paths, so the one-by-one box and the bulk box start
    // equal.
    auto Make = [&] {
      auto* Box = new TskSkinComboBox(&Host);
      Box->SetParent(&Host);
      Box->SetSorted(Case.Sorted);
      for (const String& S : Case.Before) Box->GetItems()->Add(S);
      if (Case.Selected >= 0) Box->SetItemIndex(Case.Selected);
      return Box;
    };
    // The inner block ends `Batch`'s lifetime before the comparison, so the one-by-one adds run
    // inside a single batch on the box's items.
    TskSkinComboBox* Each = Make();
    {
      TStringsUpdate Batch(Each->GetItems());
      for (const String& S : Sizes) Each->GetItems()->Add(S);
    }
    TskSkinComboBox* Whole = Make();
    // The bulk path gets the box's item list itself, so the helper works on a list whose items
    // live behind a window.
    AddFormScreenSizes(Whole->GetItems());
    // The items, the selected index and the shown text must all match; equal items alone would
    // miss a selection that moved.
    EXPECT_EQ(Lines(Whole->GetItems()), Lines(Each->GetItems())) << Case.Name;
    EXPECT_EQ(Whole->GetItemIndex(), Each->GetItemIndex()) << Case.Name;
    EXPECT_EQ(Whole->GetText(), Each->GetText()) << Case.Name;
  }
  // A plain sorted list takes them in its order too.
  TStringList Sorted;
  // A sorted plain list must end in `std::sort` order of the 54 texts, whatever order the helper
  // adds them in.
  Sorted.SetSorted(true);
  AddFormScreenSizes(&Sorted);
  std::vector<String> Want = Sizes;
  std::sort(Want.begin(), Want.end());
  EXPECT_EQ(Lines(&Sorted), Want);
}

// The candidates come behind the items already there, in the order they are generated, each
// once and only when no equal item exists; items already in the list (duplicates among them)
// stay as they are. A skinned combo box, whose items live behind its window, ends the same as a
// plain list.
TEST(DeviceProfiles, ScreenSizeCandidatesKeepTheirOrderAndTheExistingItems)
{
  // `TPlace` names a text expected at a given index of the final list; `Count` is the list's final
  // size.
  struct TPlace {
    int Index;
    const char* Text;
  };
  struct TCase {
    const char* Name;
    std::vector<String> Before;
    int Count;
    std::vector<TPlace> Places;
  };
  // The 54 form sizes, read from a scratch list, are the starting items of the first case.
  std::vector<String> Form;
  {
    TStringList Sizes;
    AddFormScreenSizes(&Sizes);
    Form = Lines(&Sizes);
  }
  // The empty list gets 282 candidates, so 17 of them were already among the form's sizes (54 +
  // 282 - 17 = 319). Two of the texts in the duplicates case are candidates, giving 5 + 280 = 285.
  // Texts that differ only in case or padding are not equal, giving 2 + 282 = 284.
  const TCase Cases[] = {
      {"the form's sizes",
       Form,
       319,
       {{53, "1920 x 1200"}, {54, " 432 x  240"}, {55, "  64 x   48"}, {56, "  64 x   24"}, {57, "  72 x   48"},
        {60, "  96 x   64"}, {100, " 408 x  272"}, {200, "1144 x  648"}, {318, "1920 x 1920"}}},
      {"an empty list", {}, 282, {{0, " 176 x  144"}, {1, " 432 x  240"}, {2, " 640 x  360"}, {3, "  64 x   48"}}},
      {"duplicates already there",
       {" 432 x  240", "x", " 432 x  240", "  64 x   48", "x"},
       285,
       {{0, " 432 x  240"}, {1, "x"}, {2, " 432 x  240"}, {3, "  64 x   48"}, {4, "x"}, {5, " 176 x  144"},
        {6, " 640 x  360"}, {7, "  64 x   24"}}},
      {"case and padding count", {" 176 X  144", "176 x 144"}, 284, {{2, " 176 x  144"}, {3, " 432 x  240"}}},
  };
  // The rule, written plainly: every candidate text in its order, unless an equal text is there.
  auto Expected = [](const std::vector<String>& Before) {
    // Starts from the existing items, and `Seen` blocks every text already present or already
    // taken, so existing duplicates stay and no candidate is added twice.
    std::vector<String> Out = Before;
    std::set<String> Seen(Before.begin(), Before.end());
    auto Take = [&](int W, int H) {
      char Text[32];
      // The same four-wide padding as `ScreenSizeText`, so the reference texts compare equal to
      // the helper's.
      std::snprintf(Text, sizeof Text, "%4d x %4d", W, H);
      if (Seen.insert(Text).second) Out.push_back(Text);
    };
    // Three fixed sizes come first, ahead of the generated ones, which is why " 176 x  144" is at
    // index 0 of the empty list.
    Take(176, 144);
    Take(432, 240);
    Take(640, 360);
    // Each width from 64 to 1920 in steps of 8 tries the five ratios in this order, then the
    // square size when the width is a multiple of 40. At 64, 4:3 gives 48 and 640:240 gives 24,
    // which are the entries at indices 55 and 56 of the first case.
    for (int W = 64; W <= 1920; W += 8) {
      for (const auto& [Across, Down] : {std::pair{3, 2}, {4, 3}, {16, 9}, {480, 272}, {640, 240}}) {
        // `nearbyint` uses the default round-half-to-even mode. So 72 at 16:9 gives 40.5, which
        // becomes 40 and is taken, and 200 gives 112.5, which becomes 112 and is taken.
        const int H = static_cast<int>(std::nearbyint(static_cast<double>(W) / Across * Down));
        if (H % 8 == 0) Take(W, H);
      }
      // The square sizes end at 1920 x 1920, the last item (index 318) of the first case.
      if (W % 40 == 0) Take(W, W);
    }
    return Out;
  };
  runnertest::EnsureHeadlessDisplay();
  TForm Host(nullptr);
  for (const auto& Case : Cases) {
    // The plain list is the reference result; the skinned box below must end with the same items.
    TStringList Plain;
    for (const String& S : Case.Before) Plain.Add(S);
    AddScreenSizeCandidates(&Plain);
    const std::vector<String> Got = Lines(&Plain);
    EXPECT_EQ(Got, Expected(Case.Before)) << Case.Name;
    ASSERT_EQ(static_cast<int>(Got.size()), Case.Count) << Case.Name;
    for (const TPlace& P : Case.Places) EXPECT_EQ(Got[P.Index], P.Text) << Case.Name << " at " << P.Index;
    // The existing items must be an unchanged prefix of the result.
    EXPECT_TRUE(std::equal(Case.Before.begin(), Case.Before.end(), Got.begin())) << Case.Name;
    // The added tail, as a set, must be as long as the tail itself and share no text with the
    // existing items.
    std::set<String> Added(Got.begin() + static_cast<std::ptrdiff_t>(Case.Before.size()), Got.end());
    EXPECT_EQ(Added.size(), Got.size() - Case.Before.size()) << Case.Name << ": a candidate added twice";
    for (const String& S : Case.Before) EXPECT_EQ(Added.count(S), 0u) << Case.Name << ": " << S << " added again";

    // The box is owned by `Host` and parented to it, so the items are added to a box that has its
    // window.
    auto* Box = new TskSkinComboBox(&Host);
    Box->SetParent(&Host);
    for (const String& S : Case.Before) Box->GetItems()->Add(S);
    AddScreenSizeCandidates(Box->GetItems());
    EXPECT_EQ(Lines(Box->GetItems()), Got) << Case.Name;
  }
}

namespace {

// Expected values for one group: the exact sets of sizes, audio rates, presets and frame rates,
// the lowest and highest video rate, and how many rows are mono.
struct TGroupRange {
  const char* Group;
  std::set<String> Sizes;
  int VideoMin, VideoMax;
  std::set<int> Audio;
  std::set<String> Presets;
  std::set<int> FrameRates;
  int Mono;
};

// Builds a headless form holding a grid with no fixed rows or columns and one starting row,
// appends the whole table and applies the defaults, so row R holds definition R.
struct TDeviceHost {
  TDeviceHost()
  {
    runnertest::EnsureHeadlessDisplay();
    Form = std::make_unique<TForm>(nullptr);
    Grid = std::make_unique<TStringGrid>(nullptr);
    Grid->SetParent(Form.get());
    Grid->SetColCount(DeviceTableColCount);
    Grid->SetFixedCols(0);
    Grid->SetFixedRows(0);
    Grid->SetRowCount(1);
    AppendDeviceProfiles(Grid.get());
    ApplyDeviceDefaults(Grid.get());
  }
  // Unparents the grid before the members are destroyed; `Grid` is declared last, so it is
  // destroyed before `Form`.
  ~TDeviceHost() { Grid->SetParent(nullptr); }
  String Cell(int Col, int Row) const { return Grid->GetCells(Col, Row); }
  // `std::stoi` throws on an empty or non-numeric cell, so `Number` is used only on the rate
  // columns.
  int Number(int Col, int Row) const { return std::stoi(Cell(Col, Row)); }
  std::unique_ptr<TForm> Form;
  std::unique_ptr<TStringGrid> Grid;
};

}  // namespace

TEST(DeviceProfiles, TheTableHas461RowsWithTheColumnDefaults)
{
  TDeviceHost H;
  // Starting from one row, 461 rows after the append means the first profile took the existing
  // empty row.
  ASSERT_EQ(H.Grid->GetRowCount(), 461);
  int Mono = 0, Loud = 0;
  for (int R = 0; R < 461; ++R) {
    // The defaults fill the brightness, contrast, passes and folder columns the same way on every
    // row.
    EXPECT_EQ(H.Cell(DeviceBrightnessCol, R), "0") << R;
    EXPECT_EQ(H.Cell(DeviceContrastCol, R), "0") << R;
    EXPECT_EQ(H.Cell(DevicePassesCol, R), "1") << R;
    EXPECT_EQ(H.Cell(DeviceFolderCol, R), "") << R;
    const String Ch = H.Cell(DeviceChannelsCol, R), Vol = H.Cell(DeviceVolumeCol, R);
    // Every row ends with 1 or 2 channels and a volume of 5 or 7, whether the definition set them
    // or the defaults did.
    EXPECT_TRUE(Ch == "1" || Ch == "2") << R;
    EXPECT_TRUE(Vol == "5" || Vol == "7") << R;
    Mono += Ch == "1";
    if (Vol == "7") {
      ++Loud;
      EXPECT_EQ(H.Cell(DeviceNameCol, R), "Zen 4GB");
      EXPECT_EQ(H.Cell(DeviceGroupCol, R), "Creative");
    }
  }
  // 146 rows are mono, and exactly one row has volume 7, the one named here.
  EXPECT_EQ(Mono, 146);
  EXPECT_EQ(Loud, 1);
}

// Every row's cells are the texts of its definition as they are written plainly (the numbers as
// std::to_string writes them), for the table's own profiles (whose text lengths are known
// ahead) and for profiles of a test, whose numbers run through every width and sign.
TEST(DeviceProfiles, EveryRowHoldsItsDefinitionsTexts)
{
  // The expected cell texts in column order: numbers through `std::to_string`, and the four
  // optional texts empty when their pointer is null.
  auto Row = [](const TDeviceProfileDefinition& P) {
    std::vector<String> Want = {P.Name, P.Size, std::to_string(P.VideoRate), std::to_string(P.AudioRate), P.Preset,
                                P.Group, std::to_string(P.FrameRate)};
    for (const char* Extra : {P.Channels, P.Volume, P.SpeedLimitSwitch, P.SpeedLimit})
      Want.push_back(Extra ? Extra : "");
    return Want;
  };
  // Reads a row's cells in the same column order `Row` uses, so the two vectors compare element by
  // element.
  auto Cells = [](TStringGrid* Grid, int R) {
    std::vector<String> Got;
    for (int C : {DeviceNameCol, DeviceSizeCol, DeviceVideoRateCol, DeviceAudioRateCol, DevicePresetCol, DeviceGroupCol,
                  DeviceFrameRateCol, DeviceChannelsCol, DeviceVolumeCol, DeviceSpeedLimitSwitchCol, DeviceSpeedLimitCol})
      Got.push_back(Grid->GetCells(C, R));
    return Got;
  };
  // 19 values covering one to ten digits and negatives down to the int minimum, written as
  // -2147483647 - 1 because 2147483648 does not fit in an int.
  const std::vector<int> Numbers = {0,      1,      9,      10,     99,         100,        999,    1000,
                                    9999,   10000,  99999,  100000, 123456789,  2147483647, -1,     -10,
                                    -99999, -100000, -2147483647 - 1};
  std::vector<TDeviceProfileDefinition> Mine;
  // Offsetting the index by 3 and 7 gives the video rate, audio rate and frame rate of a row
  // different values. Channels are "1" on odd rows and null otherwise, the switch is "Yes" on
  // every third row, and volume is always null.
  for (std::size_t I = 0; I < Numbers.size(); ++I)
    Mine.push_back({"G", "a name", "1x1", Numbers[I], Numbers[(I + 3) % Numbers.size()], "p",
                    Numbers[(I + 7) % Numbers.size()], I % 2 ? "1" : nullptr, nullptr, I % 3 ? nullptr : "Yes", nullptr});
  runnertest::EnsureHeadlessDisplay();
  TForm Host(nullptr);
  // Both the table and the test profiles go through both append paths, each into a fresh grid.
  for (const std::span<const TDeviceProfileDefinition> Profiles : {DeviceProfileList(), std::span<const TDeviceProfileDefinition>(Mine)}) {
    for (bool WithDefaults : {false, true}) {
      auto Owned = std::make_unique<TStringGrid>(&Host);
      TStringGrid& Grid = *Owned;
      Grid.SetParent(&Host);
      Grid.SetColCount(DeviceTableColCount);
      Grid.SetRowCount(1);
      if (WithDefaults) AppendDeviceProfilesWithDefaults(&Grid, Profiles);
      else AppendDeviceProfiles(&Grid, Profiles);
      // The grid starts with one row, which the first profile fills, so the row count equals the
      // profile count.
      ASSERT_EQ(Grid.GetRowCount(), static_cast<int>(Profiles.size()));
      for (std::size_t R = 0; R < Profiles.size(); ++R) {
        std::vector<String> Want = Row(Profiles[R]);
        if (WithDefaults) {
          // Only an empty text is defaulted; the test profiles never set a volume, so all of them
          // get "5".
          if (Want[7].empty()) Want[7] = "2";  // the channels' and the volume's defaults
          if (Want[8].empty()) Want[8] = "5";
        }
        EXPECT_EQ(Cells(&Grid, static_cast<int>(R)), Want) << "row " << R << (WithDefaults ? " with defaults" : "");
      }
    }
  }
}

// A screen size's text: each number right-aligned to four characters, wider ones as they are.
TEST(DeviceProfiles, ScreenSizeTextsPadEachNumberToFourCharacters)
{
  // Widths beyond four digits are written in full, and the minus sign counts toward the four
  // characters, so -5 becomes "  -5".
  for (int W : {0, 5, 10, 64, 99, 100, 640, 999, 1000, 1920, 9999, 10000, 123456, -1, -999, -1000})
    for (int H : {0, 7, 48, 240, 1080, 9999, 10000, -5}) {
      char Want[64];
      std::snprintf(Want, sizeof Want, "%4d x %4d", W, H);
      EXPECT_EQ(ScreenSizeText(W, H), Want);
    }
}

TEST(DeviceProfiles, EveryGroupUsesExactlyItsListedValues)
{
  const TGroupRange Ranges[] = {
      {"Clearview", {"480x272"}, 700, 700, {128}, {"divx5_mp3"}, {30}, 0},
      {"Misc", {"220x176", "224x176", "320x240", "400x300", "480x272"}, 160, 700, {32, 64, 128}, {"divx5_mp3", "divx5_mp3_palm", "divx5_mp3_cam", "wmv_wma", "asf_wma_wme_sp", "wmv9_wma_wme_mixmax", "mpeg4_ipod", "3gp_aac_mp4", "xvid_mp3_sansa", "h264_ipod", "flv_mp3"}, {15, 18, 20, 30}, 8},
      {"Apple", {"320x240", "480x320", "640x480", "720x320", "720x480", "1280x720"}, 300, 3000, {128, 160}, {"mpeg4_ipod", "h264_ipod", "h264_ipod_hq", "h264_appletv"}, {30}, 0},
      {"HD ( 720)", {"1280x720"}, 1500, 3000, {128, 160}, {"h264_ipod", "h264_ipod_hq", "h264_lv31", "h264_lv31_hq", "xvid_mp3"}, {30}, 0},
      {"HD (1080)", {"1920x1080"}, 4000, 8000, {128, 160}, {"h264_lv31", "h264_lv31_hq", "xvid_mp3"}, {30}, 0},
      {"Toshiba", {"480x320", "720x320"}, 500, 700, {128, 160}, {"h264_ipod", "h264_ipod_hq"}, {30}, 0},
      {"iPod", {"320x240", "480x320", "640x480"}, 300, 700, {128, 160}, {"mpeg4_ipod", "h264_ipod", "h264_ipod_hq", "h264_appletv"}, {30}, 0},
      {"Generic", {"176x144", "320x240", "640x400", "640x480", "720x480", "800x600", "1280x800"}, 120, 8000, {32, 64, 128, 160}, {"3gp1_amr-nb", "mpeg4_ipod", "h264_ipod", "divx5_mp3", "wmv_wma", "msmpeg4_mp3", "mpeg2_mp2", "divx5_copy", "xvid_mp3"}, {12, 25, 30}, 6},
      {"Audio Only", {"128x128"}, 100, 100, {128}, {"audio_mp3"}, {30}, 0},
      {"Tivo", {"720x480"}, 2000, 2000, {128}, {"mpeg2_mp2", "mpeg2_copy"}, {30}, 0},
      {"Verizon", {"176x144", "320x240"}, 120, 300, {32, 64}, {"3gp1_amr-nb", "divx5_mp3"}, {12, 30}, 2},
      {"Nokia", {"176x144", "208x176", "320x240", "416x352"}, 120, 300, {32, 64}, {"3gp1_amr-nb", "h264_ipod", "mpeg4_ipod", "divx4_mp3", "divx_mp3", "3gp1_aac"}, {12, 15, 25, 30}, 14},
      {"Dingoo", {"320x240"}, 300, 300, {64}, {"divx5_mp3"}, {30}, 1},
      {"Smartphone", {"320x240"}, 300, 300, {64}, {"divx5_mp3", "wmv_wma", "wmv9_wma_wme"}, {20, 25, 30}, 7},
      {"HTC", {"176x144", "320x240", "480x320", "640x480", "800x480"}, 120, 700, {32, 64, 96, 128}, {"divx5_mp3", "h264_ipod", "h264_ipod_hq", "3gp1_amr-nb"}, {12, 30}, 13},
      {"T-Mobile", {"176x144", "480x320"}, 120, 600, {32, 96, 128}, {"divx5_mp3", "3gp1_amr-nb", "h264_ipod", "h264_ipod_hq"}, {12, 30}, 1},
      {"ATT", {"640x480"}, 500, 500, {128}, {"divx5_mp3"}, {30}, 0},
      {"HP", {"320x240", "640x240"}, 160, 300, {32, 64}, {"divx5_mp3", "wmv_wma"}, {15, 20, 30}, 3},
      {"iPaq", {"320x240"}, 300, 300, {64}, {"divx5_mp3"}, {30}, 1},
      {"E-TEN", {"320x240"}, 300, 300, {64}, {"divx5_mp3"}, {30}, 1},
      {"Microsoft", {"320x240", "480x272", "640x480", "1280x720"}, 300, 1500, {64, 128}, {"h264_ipod", "h264_ipod_hq", "wmv_wma", "wmv_wma_hq", "h264_lv31", "h264_lv31_hq", "wmv9_wma_wme", "divx5_mp3"}, {20, 25, 30}, 12},
      {"Zune", {"320x240", "480x272", "1280x720"}, 300, 1500, {128}, {"h264_ipod", "h264_ipod_hq", "wmv_wma", "wmv_wma_hq", "h264_lv31", "h264_lv31_hq"}, {30}, 0},
      {"PocketPC", {"320x240", "320x320", "640x480"}, 300, 500, {64}, {"wmv7_wma_wme", "wmv8_wma_wme", "wmv_wma", "wmv9_wma_wme", "divx5_mp3"}, {20, 25, 30}, 13},
      {"Palm", {"320x240", "320x320", "480x320"}, 300, 700, {64, 128}, {"divx5_mp3", "h264_ipod", "h264_ipod_hq", "wmv9_wma_wme"}, {30}, 3},
      {"Epson", {"320x240"}, 400, 500, {128}, {"h264_ipod", "divx4_mp3"}, {24}, 0},
      {"Creative", {"320x240", "480x272", "640x480"}, 360, 700, {128}, {"divx4_mp3", "divx5_mp3"}, {24, 30}, 0},
      {"Blackberry", {"320x240", "480x360"}, 300, 700, {128}, {"divx4_mp3", "mpeg4_ipod", "h264_ipod", "h264_ipod_hq"}, {30}, 0},
      {"Meizu", {"320x240"}, 300, 300, {64}, {"divx5_mp3_palm"}, {18}, 1},
      {"Philips", {"320x240"}, 400, 400, {128}, {"wmv9_wma_wme"}, {30}, 0},
      {"Asus", {"640x400", "720x480"}, 1000, 1000, {128}, {"divx5_mp3"}, {30}, 0},
      {"Netbook", {"640x400", "720x480"}, 1000, 1000, {128}, {"divx5_mp3"}, {30}, 0},
      {"MSI", {"720x480"}, 1000, 1000, {128}, {"divx5_mp3"}, {30}, 0},
      {"Western Digital", {"640x480", "800x600", "1280x800"}, 1000, 3000, {128, 160}, {"divx5_mp3", "divx5_copy"}, {30}, 0},
      {"Archos", {"160x128", "320x240", "480x272", "640x240", "720x480"}, 200, 1500, {128}, {"h264_ipod", "xvid_mp3", "wmv_wma", "divx5_mp3"}, {30}, 0},
      {"Cowon", {"160x128", "320x240", "480x272", "720x480", "800x480"}, 200, 700, {128}, {"divx5_mp3", "h264_ipod", "xvid_mp3"}, {30}, 0},
      {"iRiver", {"320x240", "480x272"}, 500, 700, {128}, {"xvid_mp3"}, {30}, 0},
      {"Samsung", {"176x144", "320x240", "400x240", "400x320", "640x360", "800x480"}, 120, 700, {32, 64, 128}, {"divx5_mp3", "h264_ipod", "3gp1_amr-nb", "mpeg4_ipod"}, {12, 30}, 7},
      {"Motorola", {"176x144", "320x240"}, 120, 240, {32, 64}, {"wmv9_wma_wme", "3gp1_amr-nb"}, {12, 25}, 9},
      {"LG", {"176x144", "320x240"}, 120, 300, {32, 128}, {"3gp1_amr-nb", "h264_ipod"}, {12, 30}, 7},
      {"Sony-Ericsson", {"176x144", "800x480"}, 120, 700, {32, 128}, {"3gp1_amr-nb", "h264_ipod"}, {12, 25}, 1},
      {"HandheldPC", {"640x240", "640x480"}, 160, 500, {32, 128}, {"divx5_mp3"}, {15, 30}, 3},
      {"Sony", {"320x240", "480x272", "720x272", "720x480", "1280x720"}, 300, 8000, {128}, {"h264_ps3", "mpeg2_mp2", "mpeg2_copy", "h264_psp", "h264_psp_hq", "h264_ipod", "divx5_mp3", "divx5_copy", "xvid_mp3", "xvid_copy"}, {30}, 0},
      {"XBOX 360", {"720x480", "1280x720"}, 1500, 8000, {128}, {"wmv_wma", "divx5_mp3", "divx5_copy", "xvid_mp3", "xvid_copy", "h264_xbox"}, {30}, 0},
      {"Sansa", {"224x176", "320x240"}, 160, 300, {64, 128}, {"3gp_aac_mp4", "xvid_mp3_sansa", "h264_ipod"}, {15, 20, 30}, 2},
      {"YouTube", {"400x300"}, 200, 200, {64}, {"flv_mp3"}, {15}, 1},
      {"Android", {"176x144", "480x320"}, 120, 600, {32, 96, 128}, {"3gp1_amr-nb", "h264_ipod", "h264_ipod_hq"}, {12, 30}, 2},
      {"Harvel Profiles", {"128x128", "256x192", "288x192", "320x240", "480x320", "640x480", "720x480"}, 100, 1500, {64, 128, 160}, {"mpeg4_ipod", "h264_ipod", "h264_ipod_hq", "audio_mp3"}, {30}, 5},
      {"Tolmer Profiles", {"128x128", "176x144", "320x240", "480x272", "480x320", "640x480"}, 100, 700, {32, 64, 128}, {"h264_ipod", "3gp1_amr-nb", "wmv_wma", "h264_psp", "divx5_mp3", "audio_mp3"}, {12, 30}, 5},
      {"Pirne Profiles", {"128x128", "256x192", "320x240", "640x480", "720x480", "800x600", "1280x800"}, 100, 2000, {64, 128, 160}, {"h264_ipod", "h264_ipod_hq", "wmv_wma", "wmv_wma_hq", "divx5_mp3", "audio_mp3"}, {30}, 8},
      {"Wendle Profiles", {"128x128", "256x192", "320x240", "384x288", "480x360"}, 100, 700, {64, 128}, {"divx4_mp3", "mpeg4_ipod", "h264_ipod", "h264_ipod_hq", "audio_mp3"}, {30}, 6},
      {"Sorvak Profiles", {"128x128", "176x144", "288x192", "480x320"}, 100, 600, {32, 64, 96, 128}, {"3gp1_amr-nb", "h264_ipod", "h264_ipod_hq", "audio_mp3"}, {12, 30}, 4}
  };
  // Rows are matched to a group by exact cell text, so each entry's group must be spelled as in
  // the table.
  TDeviceHost H;
  for (const auto& G : Ranges) {
    std::set<String> Sizes, Presets;
    std::set<int> Audio, Rates;
    // `VMin` starts at 1 << 30, so the first real rate always replaces it.
    int VMin = 1 << 30, VMax = 0, Mono = 0, Rows = 0;
    for (int R = 0; R < 461; ++R) {
      if (H.Cell(DeviceGroupCol, R) != G.Group) continue;
      ++Rows;
      Sizes.insert(H.Cell(DeviceSizeCol, R));
      Presets.insert(H.Cell(DevicePresetCol, R));
      Audio.insert(H.Number(DeviceAudioRateCol, R));
      Rates.insert(H.Number(DeviceFrameRateCol, R));
      VMin = std::min(VMin, H.Number(DeviceVideoRateCol, R));
      VMax = std::max(VMax, H.Number(DeviceVideoRateCol, R));
      Mono += H.Cell(DeviceChannelsCol, R) == "1";
    }
    // A group with no rows stops here; an empty group would otherwise fail each of the checks
    // below on empty values.
    ASSERT_GT(Rows, 0) << G.Group;
    EXPECT_EQ(Sizes, G.Sizes) << G.Group;
    EXPECT_EQ(VMin, G.VideoMin) << G.Group;
    EXPECT_EQ(VMax, G.VideoMax) << G.Group;
    EXPECT_EQ(Audio, G.Audio) << G.Group;
    EXPECT_EQ(Presets, G.Presets) << G.Group;
    EXPECT_EQ(Rates, G.FrameRates) << G.Group;
    EXPECT_EQ(Mono, G.Mono) << G.Group;
  }
}

TEST(DeviceProfiles, TableWideValuesAndFixedFamilies)
{
  TDeviceHost H;
  std::set<String> Sizes, Presets, Known;
  std::set<int> Audio;
  int VMin = 1 << 30, VMax = 0, Amr = 0, Twelve = 0, Tcpmp = 0, AudioOnly = 0, Limited = 0;
  // The known preset ids; every row's preset must be one of them.
  for (int I = 0; I < CodecPresetCount; ++I) Known.insert(CodecPresetDefinitions()[I].Id);
  for (int R = 0; R < 461; ++R) {
    const String Name = H.Cell(DeviceNameCol, R), Preset = H.Cell(DevicePresetCol, R);
    const String Size = H.Cell(DeviceSizeCol, R);
    Sizes.insert(Size);
    Presets.insert(Preset);
    Audio.insert(H.Number(DeviceAudioRateCol, R));
    VMin = std::min(VMin, H.Number(DeviceVideoRateCol, R));
    VMax = std::max(VMax, H.Number(DeviceVideoRateCol, R));
    EXPECT_TRUE(Known.count(Preset)) << Preset;
    EXPECT_TRUE(std::regex_match(Size, std::regex("[0-9]+x[0-9]+"))) << Size;
    // Size, video rate, audio rate, frame rate and channels joined by spaces, so a fixed preset
    // family is checked in one comparison.
    const String Line = Size + " " + H.Cell(DeviceVideoRateCol, R) + " " + H.Cell(DeviceAudioRateCol, R) + " " +
                        H.Cell(DeviceFrameRateCol, R) + " " + H.Cell(DeviceChannelsCol, R);
    if (Preset == "3gp1_amr-nb") {
      ++Amr;
      EXPECT_EQ(Line, "176x144 120 32 12 1") << Name;
    }
    // With all 34 AMR rows at 12 fps, a total of 34 means no other row has 12 fps.
    Twelve += H.Cell(DeviceFrameRateCol, R) == "12";
    if (Name.ends_with("(TCPMP)")) {
      ++Tcpmp;
      EXPECT_EQ(Preset, "divx5_mp3") << Name;
    }
    if (Preset == "audio_mp3") {
      ++AudioOnly;
      EXPECT_EQ(Line, "128x128 100 128 30 2") << Name;
      EXPECT_TRUE(Name == "Movie to MP3" || Name == "Audio only (mp3)") << Name;
    }
    // A row counts when either speed-limit cell is non-empty; the five such rows are listed in the
    // next test.
    if (!H.Cell(DeviceSpeedLimitSwitchCol, R).empty() || !H.Cell(DeviceSpeedLimitCol, R).empty()) ++Limited;
  }
  EXPECT_EQ(Sizes.size(), 30u);
  EXPECT_TRUE(Sizes.count("128x128") && Sizes.count("1920x1080"));
  EXPECT_EQ(Presets.size(), 34u);
  EXPECT_EQ(Audio, (std::set<int>{32, 64, 96, 128, 160}));
  EXPECT_EQ(VMin, 100);
  EXPECT_EQ(VMax, 8000);
  EXPECT_EQ(Amr, 34);
  EXPECT_EQ(Twelve, 34) << "only the AMR rows have 12 fps";
  EXPECT_EQ(Tcpmp, 31);
  EXPECT_EQ(AudioOnly, 6);
  EXPECT_EQ(Limited, 5);
}

TEST(DeviceProfiles, SpeedLimitRowsDuplicatesAndSharedNames)
{
  TDeviceHost H;
  // Returns the Skip-th matching row, counting from zero. The post-decrement lets the first match
  // pass when Skip is 1, for example, and the second match is returned.
  const auto RowOf = [&](const String& Group, const String& Name, int Skip = 0) {
    for (int R = 0; R < 461; ++R)
      if (H.Cell(DeviceGroupCol, R) == Group && H.Cell(DeviceNameCol, R) == Name && Skip-- == 0) return R;
    // The failure is recorded, and row 0 is returned so the remaining checks still run.
    ADD_FAILURE() << Group << " " << Name;
    return 0;
  };
  // Every checked column except the name and the group, each followed by "|", so one string
  // comparison covers a whole row.
  const auto Line = [&](int R) {
    String L;
    for (int C : {DeviceSizeCol, DeviceVideoRateCol, DeviceAudioRateCol, DevicePresetCol, DeviceFrameRateCol,
                  DeviceChannelsCol, DeviceVolumeCol, DeviceSpeedLimitSwitchCol, DeviceSpeedLimitCol})
      L += H.Cell(C, R) + "|";
    return L;
  };
  struct TLimit {
    const char* Group;
    const char* Name;
    const char* Expected;
  };
  const TLimit Limits[] = {
      {"HandheldPC", "Jornada 720 (TCPMP)", "640x240|160|32|divx5_mp3|15|1|5|Yes|1228800|"},
      {"HandheldPC", "MobilePro 900 (TCPMP)", "640x240|160|32|divx5_mp3|15|1|5|Yes|1228800|"},
      {"HandheldPC", "MobilePro 900c (TCPMP)", "640x240|180|32|divx5_mp3|15|1|5|Yes|1228800|"},
      {"HandheldPC", "Sigmarion 3 (TCPMP)", "640x480|500|128|divx5_mp3|30|2|5|No|8206848|"},
      {"HP", "Jornada 720 (TCPMP)", "640x240|160|32|divx5_mp3|15|1|5|Yes|1228800|"},
  };
  for (const auto& L : Limits) EXPECT_EQ(Line(RowOf(L.Group, L.Name)), L.Expected) << L.Name;

  // The two rows of the repeated name differ only in video rate, 400 against 500.
  const int P1 = RowOf("Epson", "P4000 AVI"), P2 = RowOf("Epson", "P4000 AVI", 1);
  EXPECT_EQ(H.Cell(DeviceVideoRateCol, P1), "400");
  EXPECT_EQ(H.Cell(DeviceVideoRateCol, P2), "500");
  // Writes into the shared grid, so row `P1` reads 500 from here on; the name map below skips that
  // group for this reason.
  H.Grid->SetCells(DeviceVideoRateCol, P1, "500");
  EXPECT_EQ(Line(P1), Line(P2)) << "otherwise equal";
  EXPECT_EQ(Line(RowOf("Blackberry", "8330 Curve")), Line(RowOf("Blackberry", "8330 Curve", 1)));

  // Rows of a name in several groups are equal, apart from the names whose differences are listed.
  const std::set<String> Differing = {"Zune HD", "NMT XVID", "NMT XVID HQ", "NMT H264", "NMT H264 HQ", "iPhone (HQ)",
                                      "iPod Touch (HQ)", "WMV", "WMV HQ", "DIVX", "DIVX HQ", "W Mobile 6 VGA"};
  // Maps each name to the distinct row texts it has across its groups; one text means every group
  // carries the same values.
  std::map<String, std::set<String>> Lines;
  for (int R = 0; R < 461; ++R)
    if (H.Cell(DeviceGroupCol, R) != "Epson") Lines[H.Cell(DeviceNameCol, R)].insert(Line(R));
  for (const auto& [Name, Seen] : Lines)
    if (!Differing.count(Name)) {
      EXPECT_EQ(Seen.size(), 1u) << Name;
    }
  // The first 28 characters are size, video rate, audio rate and preset, each followed by "|".
  EXPECT_EQ(Line(RowOf("HD ( 720)", "Zune HD")).substr(0, 28), "1280x720|1500|128|h264_lv31|");
  // The first 26 characters cover the same four fields for the smaller size.
  EXPECT_EQ(Line(RowOf("Microsoft", "Zune HD")).substr(0, 26), "480x272|500|128|h264_ipod|");
  EXPECT_EQ(Line(RowOf("Zune", "Zune HD")), Line(RowOf("Microsoft", "Zune HD")));
  for (const char* Name : {"NMT XVID", "NMT XVID HQ", "NMT H264", "NMT H264 HQ"}) {
    // Each of these names has a 720-line and a 1080-line row, and the larger size must have the
    // higher video rate.
    const int Small = RowOf("HD ( 720)", Name), Large = RowOf("HD (1080)", Name);
    EXPECT_EQ(H.Cell(DeviceSizeCol, Small), "1280x720");
    EXPECT_EQ(H.Cell(DeviceSizeCol, Large), "1920x1080");
    EXPECT_GT(H.Number(DeviceVideoRateCol, Large), H.Number(DeviceVideoRateCol, Small)) << Name;
  }
  for (const char* Name : {"iPhone (HQ)", "iPod Touch (HQ)"}) {
    EXPECT_EQ(H.Cell(DeviceSizeCol, RowOf("Apple", Name)), "720x320");
    EXPECT_EQ(H.Cell(DeviceSizeCol, RowOf("Harvel Profiles", Name)), "480x320");
  }
  EXPECT_EQ(H.Cell(DeviceSizeCol, RowOf("iPod", "iPhone (HQ)")), "480x320");
  EXPECT_EQ(H.Cell(DeviceFrameRateCol, RowOf("Microsoft", "W Mobile 6 VGA")), "30");
  EXPECT_EQ(H.Cell(DeviceFrameRateCol, RowOf("PocketPC", "W Mobile 6 VGA")), "25");
}

namespace {

TEST(DeviceProfiles, FrameRatesOtherThan30GoToExactlyTheListedRows)
{
  // Builds "group|name" keys, one for each group given.
  const auto In = [](std::initializer_list<const char*> Groups, const char* Name) {
    std::vector<String> Rows;
    for (const char* G : Groups) Rows.push_back(String(G) + "|" + Name);
    return Rows;
  };
  // A multiset, because the repeated row inside one group is listed twice and must occur twice.
  std::map<int, std::multiset<String>> Expected;
  auto Add = [&](int Fps, const std::vector<String>& Rows) { Expected[Fps].insert(Rows.begin(), Rows.end()); };
  for (const char* N : {"Jornada 720 (TCPMP)", "MobilePro 900 (TCPMP)", "MobilePro 900c (TCPMP)"})
    Add(15, In({"HandheldPC"}, N));
  Add(15, In({"HP"}, "Jornada 720 (TCPMP)"));
  for (const char* N : {"N70", "N73", "N80", "N90", "N91", "N93", "N95"}) Add(15, In({"Nokia"}, N));
  Add(15, In({"Misc"}, "Sansa Connect"));
  Add(15, In({"Sansa"}, "Connect"));
  Add(15, In({"YouTube"}, "Flash Video"));
  Add(15, In({"Misc"}, "FLV"));
  Add(18, In({"Misc"}, "Meizu M6 Miniplayer"));
  Add(18, In({"Meizu"}, "M6 Miniplayer"));
  Add(20, In({"PocketPC"}, "PocketPC 2000"));
  Add(20, In({"PocketPC"}, "PocketPC 2002"));
  Add(20, In({"Microsoft", "PocketPC", "Smartphone"}, "W Mobile 6"));
  Add(20, In({"Misc"}, "GP2X"));
  Add(20, In({"HP"}, "IPAQ 22xx"));
  Add(20, In({"Misc"}, "Sansa Fuse"));
  Add(20, In({"Sansa"}, "Fuse"));
  for (const char* N : {"P2000", "P2000 AVI", "P4000 AVI", "P4000 AVI"}) Add(24, In({"Epson"}, N));
  Add(24, In({"Creative"}, "Zen 4GB"));
  for (const char* N : {"MPEG4 Cellphone", "AVC/H264 Cellphone", "XVID_MP3", "DIVX_MP3"}) Add(25, In({"Generic"}, N));
  for (const char* N : {"Nokia AVC (N95)", "Nokia 5800", "Nokia MP4"}) Add(25, In({"Nokia"}, N));
  for (const char* N : {"W Mobile 2003", "W Mobile 2005", "W Mobile 5", "W Mobile 2006"})
    Add(25, In({"Microsoft", "PocketPC", "Smartphone"}, N));
  for (const char* N : {"W Mobile 2003 VGA", "W Mobile 2005 VGA", "W Mobile 5 VGA", "W Mobile 2006 VGA"})
    Add(25, In({"Microsoft", "PocketPC"}, N));
  Add(25, In({"PocketPC"}, "W Mobile 6 VGA"));
  Add(25, In({"Motorola"}, "Q"));
  Add(25, In({"Sony-Ericsson"}, "SE Xperia X1a"));

  std::map<int, std::multiset<String>> Actual;
  // Collects every row whose frame rate is neither 30 nor 12, keyed the same way as `Expected`.
  for (const auto& P : DeviceProfileList())
    if (P.FrameRate != 30 && P.FrameRate != 12) Actual[P.FrameRate].insert(String(P.Group) + "|" + P.Name);
  EXPECT_EQ(Actual, Expected);
  // 25 fps covers 4 + 3 + 12 + 8 + 1 + 1 + 1 = 30 rows.
  EXPECT_EQ(Expected[25].size(), 30u);
}

TEST(DeviceProfiles, NineteenPresetsAreNamedByNoProfile)
{
  std::set<String> Unused;
  // Starts from every known preset id and removes each one a profile names; the 34 presets in use
  // plus these 19 make up the known set.
  for (int I = 0; I < CodecPresetCount; ++I) Unused.insert(CodecPresetDefinitions()[I].Id);
  for (const auto& P : DeviceProfileList()) Unused.erase(P.Preset);
  EXPECT_EQ(Unused, (std::set<String>{"3gp1_amr-wb", "3gp2_aac", "amv_mp2", "divx4_copy", "h264_5.1", "h264_5.1_hq",
                                      "h264_5.1_mp4", "h264_5.1_mp4_hq", "h264_appletv_hq", "h264_ps3_hq", "h264_psp2",
                                      "h264_xbox_hq", "mpeg1_rockbox", "mpeg2_copy_hq", "mpeg2_mp2_hq", "mpeg2_rockbox",
                                      "mpeg4_psp", "wmv9_wma_wme_sp", "xvid_mp2"}));
}

}  // namespace

// The "FLV" profile writes Flash video, and the Sansa Fuse (which plays no Flash video) an AVI
// preset in both its groups.
TEST(DeviceProfiles, ProfilesGetTheFormatTheirDeviceTakes)
{
  std::map<std::string, std::string> Presets;
  // Keys are "group|name"; a later row with the same key overwrites the earlier one, which does
  // not matter for the keys read here.
  for (const TDeviceProfileDefinition& P : DeviceProfileList()) Presets[std::string(P.Group) + "|" + P.Name] = P.Preset;
  EXPECT_EQ(Presets["Misc|FLV"], "flv_mp3");
  EXPECT_EQ(Presets["YouTube|Flash Video"], "flv_mp3");
  EXPECT_EQ(Presets["Misc|Sansa Fuse"], "divx5_mp3");
  EXPECT_EQ(Presets["Sansa|Fuse"], "xvid_mp3_sansa");
}

// The profiles appended with their defaults in one write per row leave every cell as the two
// steps do, whatever the grid held before: a fresh grid, rows with defaulted columns set or
// empty, a last row reused (its other cells kept), rows left behind by a smaller row count,
// profiles that share a row after an empty name and profiles that set a defaulted column
// (empty or not).
TEST(DeviceProfiles, AppendingWithDefaultsLeavesTheCellsOfAppendThenDefaults)
{
  // Grids are created below, so the display must be set up first.
  runnertest::EnsureHeadlessDisplay();
  struct TCell {
    int Col, Row;
    const char* Text;
  };
  struct TCase {
    const char* Name;
    int Rows;              // the grid's rows before
    std::vector<TCell> Before;
    int RowsAfterWrites;   // the row count set after the cells (0: unchanged)
    const std::vector<TDeviceProfileDefinition>* Profiles;  // null: the table's own
    std::vector<const char*> Names = {};  // when given: column 0 of every row after (the append rule)
  };
  auto Def = [](const char* Group, const char* Name, const char* Channels, const char* Volume,
                const char* Switch = nullptr, const char* Limit = nullptr) {
    // Every field is fixed except channels, volume, switch and limit, so the cases differ only in
    // the columns the defaults touch, each as null or as an empty string.
    return TDeviceProfileDefinition{Group, Name, "320x240", 300, 64, "h264_ipod", 25, Channels, Volume, Switch, Limit};
  };
  // The seven definitions become four rows, one per non-empty name, as the `Names` of the second
  // case state.
  const std::vector<TDeviceProfileDefinition> Mixed = {
      Def("A", "One", nullptr, nullptr), Def("A", "", "1", nullptr), Def("B", "Two", nullptr, "7"),
      Def("B", "Three", "", ""),          Def("C", "", nullptr, nullptr, "Yes", "99"), Def("C", "", "", "3"),
      Def("C", "Four", nullptr, nullptr)};
  const std::vector<TDeviceProfileDefinition> None;
  // Some cases write cells that the comparison must also cover: a cell past the column count,
  // cells left in rows cut off by a smaller row count, and default columns already holding values.
  const TCase Cases[] = {
      {"the start-up grid", 1, {}, 0, nullptr},
      {"the start-up grid, mixed profiles", 1, {}, 0, &Mixed, {"One", "Two", "Three", "Four"}},
      {"no profiles", 3, {{0, 0, "x"}, {DeviceVolumeCol, 1, "9"}}, 0, &None},
      {"a last row in use",
       3,
       {{0, 0, "r0"}, {DeviceBrightnessCol, 0, "4"}, {0, 2, "r2"}, {DevicePassesCol, 2, "2"}, {DeviceFolderCol, 1, "f"}},
       0,
       &Mixed},
      {"a last row reused with other cells",
       2,
       {{0, 0, "r0"}, {DeviceVolumeCol, 1, "9"}, {DeviceContrastCol, 1, "3"}, {DeviceChannelsCol, 1, "6"},
        {DeviceSpeedLimitCol, 1, "12"}, {DeviceTableColCount + 1, 1, "past"}},
       0,
       &Mixed},
      {"a last row reused, the table's profiles", 2, {{0, 0, "r0"}, {DevicePassesCol, 1, "4"}}, 0, nullptr},
      {"rows left behind by a smaller count",
       6,
       {{0, 0, "r0"}, {0, 1, "r1"}, {DeviceVolumeCol, 2, "8"}, {DeviceBrightnessCol, 3, "6"}, {0, 4, "r4"},
        {DevicePassesCol, 5, "3"}},
       2,
       &Mixed},
  };
  TForm Host(nullptr);
  // Builds the grid the same way for both paths: columns, no fixed rows or columns, the given rows
  // and cells, then the optional smaller row count.
  auto Fill = [&Host](const TCase& Case) {
    auto Grid = std::make_unique<TStringGrid>(&Host);
    Grid->SetParent(&Host);
    Grid->SetColCount(DeviceTableColCount);
    Grid->SetFixedCols(0);
    Grid->SetFixedRows(0);
    Grid->SetRowCount(Case.Rows);
    for (const TCell& C : Case.Before) Grid->SetCells(C.Col, C.Row, C.Text);
    if (Case.RowsAfterWrites) Grid->SetRowCount(Case.RowsAfterWrites);
    return Grid;
  };
  auto Cells = [](TStringGrid* Grid) {
    // Element 0 is the row count; then, row by row, the cells of the row count plus 3 rows and the
    // column count plus 3 columns, so writes beyond the grid's bounds are compared too.
    std::vector<String> All{std::to_string(Grid->GetRowCount())};
    for (int R = 0; R < Grid->GetRowCount() + 3; ++R)
      for (int C = 0; C < DeviceTableColCount + 3; ++C) All.push_back(Grid->GetCells(C, R));
    return All;
  };
  for (const TCase& Case : Cases) {
    // A null profile pointer selects the table's own definitions.
    const std::span<const TDeviceProfileDefinition> Profiles =
        Case.Profiles ? std::span(*Case.Profiles) : DeviceProfileList();
    auto General = Fill(Case);
    AppendDeviceProfiles(General.get(), Profiles);
    ApplyDeviceDefaults(General.get());
    auto Fused = Fill(Case);
    AppendDeviceProfilesWithDefaults(Fused.get(), Profiles);
    // Only cases that give names check column 0 of the fused grid; the others rely on the full
    // cell comparison below.
    if (!Case.Names.empty()) {
      ASSERT_EQ(Fused->GetRowCount(), static_cast<int>(Case.Names.size())) << Case.Name;
      for (int R = 0; R < Fused->GetRowCount(); ++R)
        EXPECT_EQ(Fused->GetCells(0, R), Case.Names[static_cast<size_t>(R)]) << Case.Name << ", row " << R;
    }
    const std::vector<String> Want = Cells(General.get()), Got = Cells(Fused.get());
    ASSERT_EQ(Got.size(), Want.size()) << Case.Name;
    // Turns a flat index back into a cell: for example, I = 1 + 2 * Width + 5 is column 5 of row
    // 2.
    constexpr std::size_t Width = DeviceTableColCount + 3;
    for (std::size_t I = 0; I < Want.size(); ++I)
      EXPECT_EQ(Got[I], Want[I]) << Case.Name << ": "
                                 << (I == 0 ? "the row count"
                                            : "column " + std::to_string((I - 1) % Width) + ", row " +
                                                  std::to_string((I - 1) / Width));
  }
  // The table's own profiles through the default argument, as start-up appends them.
  auto General = Fill(Cases[0]), Fused = Fill(Cases[0]);
  AppendDeviceProfiles(General.get());
  ApplyDeviceDefaults(General.get());
  AppendDeviceProfilesWithDefaults(Fused.get());
  EXPECT_EQ(Cells(Fused.get()), Cells(General.get()));
}
