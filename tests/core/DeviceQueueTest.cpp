#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "MainFormTestSupport.h"
#include "core/CodecPresets.h"
#include "core/DeviceProfiles.h"
#include "core/DeviceQueue.h"
#include "core/DeviceTables.h"
#include "core/GridFiles.h"
#include "core/qv_functions.h"
#include "core/qv_settings.h"
#include "core/qv_scan.h"
#include "platform/rtl/Convert.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/ListBoxCtrlClass.h"

namespace {

using mainformtest::TMainFormTest;

TEST(DeviceQueueText, ScreenSizesSplitTheSameWithAndWithoutPadding)
{
  const struct {
    const char* Text;
    const char* Width;
    const char* Height;
  } Cases[] = {
      {"320x240", "320", "240"},       {" 320 x  240", "320", "240"}, {"1024 x 768", "1024", "768"},
      {"1024 x  768", "1024", "768"},  {"  64 x   24", "64", "24"},   {"640", "640", ""},
      {"", "", ""},                    {"480x480", "480", "480"},     {"x240", "", "240"},
  };
  for (const auto& C : Cases) {
    String W, H;
    SplitScreenSize(C.Text, W, H);
    EXPECT_EQ(W, C.Width) << '"' << C.Text << '"';
    EXPECT_EQ(H, C.Height) << '"' << C.Text << '"';
  }
  EXPECT_EQ(MultiDeviceEntry(3, "Zen"), "03 Zen");
  EXPECT_EQ(MultiDeviceEntry(12, ""), "12 ");
}

// A main window after the start-up fill of the tables, with the first device copied into row 1
// as the creation handler does.
class DeviceQueue : public TMainFormTest {
protected:
  void SetUp() override
  {
    TMainFormTest::SetUp();
    WorkFolder = Dir + "work/";
    std::filesystem::create_directories(WorkFolder + "profiles");
    std::filesystem::create_directories(Dir + "videos");
    DeviceQueueHost() = TDeviceQueueHost();
    DeviceQueueHost().AskYes = [this](const String& Text) {
      Asked.push_back(Text);
      return Answer;
    };
    DeviceQueueHost().Report = [this](const String& Text) { Reports.push_back(Text); };
    DeviceQueueHost().SetFilesize = [this] { ++SizeEstimates; };
    Form->xcedit2->SetCaption(Dir + "videos/");
    LoadCodecTable();
    Form->modelChange(Form);
  }
  void TearDown() override
  {
    DeviceQueueHost() = TDeviceQueueHost();
    ScanHost().FolderDialog = nullptr;
    SetDialogHandler(nullptr);
    TMainFormTest::TearDown();
  }

  String Cell(int Col, int Row = -1) { return Form->dq->GetCells(Col, Row < 0 ? Form->dq->GetRow() : Row); }
  static int IndexOf(TOptionComboBox* Box, const String& Text)
  {
    int Found = -1;
    for (int I = 0; I < Box->GetItems()->GetCount(); ++I)
      if (Box->GetItems()->Get(I) == Text) Found = I;
    return Found;
  }
  // Chooses a device the way the user does: the brand, then the model (its first entry of that
  // name unless told otherwise).
  void Choose(const String& Group, const String& Name, bool FirstEntry = true)
  {
    ASSERT_GE(IndexOf(Form->brand, Group), 0) << Group;
    Form->brand->SetItemIndex(IndexOf(Form->brand, Group));
    int Index = -1;
    for (int I = 0; I < Form->model->GetItems()->GetCount(); ++I)
      if (Form->model->GetItems()->Get(I) == Name && (Index < 0 || !FirstEntry)) Index = I;
    ASSERT_GE(Index, 0) << Name;
    // A new text runs the box's change handler; the same name chosen again is run by hand.
    const String Before = Form->model->GetText();
    Form->model->SetItemIndex(Index);
    if (Form->model->GetText() == Before) Form->modelChange(Form);
  }
  std::vector<std::string> Entries() { return Items(Form->multidevicebox->GetItems()); }

  std::vector<String> Asked, Reports;
  bool Answer = true;
  int SizeEstimates = 0;
};

// Every brand lists in the model box (a sorted box) the names of its group, each time they occur,
// as one insert after the other leaves them: in the box's order, equal ones in table order; the
// first one is chosen and the box's earlier names are gone.
TEST_F(DeviceQueue, EachBrandListsItsGroupsNamesAsAddedOneByOne)
{
  const auto Brands = Items(Form->brand->GetItems());
  ASSERT_FALSE(Brands.empty());
  for (int B = static_cast<int>(Brands.size()) - 1; B >= 0; --B) {
    Form->brand->SetItemIndex(B);
    Form->brandChange(Form);
    std::vector<std::string> Want;
    for (int R = 0; R < Form->devices->GetRowCount(); ++R)
      if (Form->devices->GetCells(DeviceGroupCol, R) == Brands[static_cast<size_t>(B)])
        Want.push_back(Form->devices->GetCells(DeviceNameCol, R));
    std::stable_sort(Want.begin(), Want.end(),
                     [](const std::string& A, const std::string& Z) { return ListBoxCompareText(A, Z) < 0; });
    EXPECT_EQ(Items(Form->model->GetItems()), Want) << Brands[static_cast<size_t>(B)];
    EXPECT_EQ(Form->model->GetItemIndex(), Want.empty() ? -1 : 0) << Brands[static_cast<size_t>(B)];
  }
}

TEST_F(DeviceQueue, StartUpFillsTheTablesAndTheirBoxes)
{
  EXPECT_TRUE(UiSync);
  ASSERT_EQ(Form->codecgrid->GetRowCount(), CodecPresetCount);
  EXPECT_EQ(Form->codecgrid->GetCells(0, 0), "3gp_aac_mp4");
  EXPECT_EQ(Form->codecgrid->GetCells(0, 52), "xvid_mp3_sansa");
  EXPECT_EQ(Items(Form->codec->GetItems()), Column(Form->codecgrid, 0));

  ASSERT_EQ(Form->devices->GetRowCount(), DeviceProfileCount);
  for (int R = 0; R < DeviceProfileCount; ++R) {
    EXPECT_EQ(Form->devices->GetCells(7, R), "0");
    EXPECT_EQ(Form->devices->GetCells(8, R), "0");
    EXPECT_TRUE(Form->devices->GetCells(9, R) == "1" || Form->devices->GetCells(9, R) == "2");
    EXPECT_TRUE(Form->devices->GetCells(10, R) == "5" || Form->devices->GetCells(10, R) == "7");
    EXPECT_EQ(Form->devices->GetCells(11, R), "1");
    EXPECT_EQ(Form->devices->GetCells(12, R), "");
  }

  // 51 groups, the five "Profiles" groups among them; "Apple" chosen, its 27 names listed.
  const auto Brands = Items(Form->brand->GetItems());
  EXPECT_EQ(Brands.size(), 51u);
  EXPECT_EQ(std::count_if(Brands.begin(), Brands.end(),
                          [](const std::string& B) { return B.find("Profiles") != std::string::npos; }),
            5);
  EXPECT_EQ(Form->brand->GetText(), "Apple");
  EXPECT_EQ(Form->model->GetItems()->GetCount(), 27);

  // The device list page: every profile outside the "Profile" groups, and its count line. The
  // unique count follows the names as stored: "Zune HD (TV )" of "Microsoft" does not contain
  // "Zune HD (TV)" of "Zune", so both count.
  EXPECT_EQ(Form->devicelist->GetItems()->GetCount(), 375);
  EXPECT_EQ(Form->skSkinListBox1->GetItems()->GetCount(), 264);
  EXPECT_EQ(Form->spskinlabel1->GetCaption(), "374 Device profiles total, 263 unique");
  // Both (sorted) lists hold the lines the definitions give, equal ones in table order.
  auto Sorted = [](std::vector<String> Lines) {
    std::stable_sort(Lines.begin(), Lines.end(),
                     [](const String& A, const String& B) { return ListBoxCompareText(A, B) < 0; });
    return std::vector<std::string>(Lines.begin(), Lines.end());
  };
  EXPECT_EQ(Items(Form->devicelist->GetItems()), Sorted(DeviceListLines(DeviceProfileList())));
  EXPECT_EQ(Items(Form->skSkinListBox1->GetItems()), Sorted(UniqueProfileLines(DeviceProfileList())));

  // 319 screen sizes, sorted.
  TStrings* Sizes = Form->screensize->GetItems();
  EXPECT_EQ(Sizes->GetCount(), 319);
  EXPECT_EQ(Sizes->Get(0), "  64 x   24");
  for (const char* Present : {" 432 x  240", "  72 x   40", " 200 x  112", "1024 x 768", "1024 x  768"})
    EXPECT_GE(IndexOf(Form->screensize, Present), 0) << Present;
  for (const char* Absent : {"  88 x   48", "  88 x   50"}) EXPECT_LT(IndexOf(Form->screensize, Absent), 0) << Absent;

  // The creation handler's profile copy: row 1 holds the model the boxes show, listed once.
  EXPECT_EQ(Cell(0, 1), Form->model->GetText());
  EXPECT_EQ(Cell(5, 1), "Apple");
  EXPECT_EQ(Entries(), (std::vector<std::string>{"01 " + Form->model->GetText()}));
  EXPECT_FALSE(Form->Panel11->GetVisible());
}

// Every cell of the preset and device tables and every item of the boxes filled from them, as
// the definitions give them written cell by cell: the device row of each profile (its columns,
// the defaults where it sets none, nothing past them), the preset row of each id, the groups
// each once in the box's order with "Apple" chosen.
TEST_F(DeviceQueue, StartUpTablesHoldEveryCellAsTheDefinitionsGiveIt)
{
  TStringGrid* Devices = Form->devices;
  ASSERT_EQ(Devices->GetRowCount(), DeviceProfileCount);
  const auto Profiles = DeviceProfileList();
  for (int R = 0; R < DeviceProfileCount; ++R) {
    const TDeviceProfileDefinition& P = Profiles[static_cast<size_t>(R)];
    auto Or = [](const char* Value, const char* Default) { return String(Value ? Value : Default); };
    const String Want[] = {P.Name,   P.Size, IntToStr(P.VideoRate), IntToStr(P.AudioRate), P.Preset,
                           P.Group,  IntToStr(P.FrameRate), "0", "0", Or(P.Channels, "2"), Or(P.Volume, "5"),
                           "1",      "",     Or(P.SpeedLimitSwitch, ""), Or(P.SpeedLimit, ""), "", "", "", "", ""};
    for (int C = 0; C < static_cast<int>(std::size(Want)); ++C)
      ASSERT_EQ(Devices->GetCells(C, R), Want[C]) << "device row " << R << ", column " << C;
  }
  EXPECT_EQ(Devices->GetCells(0, DeviceProfileCount), "");

  TStringGrid* Codecs = Form->codecgrid;
  ASSERT_EQ(Codecs->GetRowCount(), CodecPresetCount);
  std::vector<std::string> Ids;
  for (int R = 0; R < CodecPresetCount; ++R) {
    const TCodecPresetDefinition* D = CodecPresetDefinitions();
    const TCodecPresetDefinition* End = D + CodecPresetCount;
    const String Id = Codecs->GetCells(CodecIdCol, R);
    const TCodecPresetDefinition* P =
        std::find_if(D, End, [&Id](const TCodecPresetDefinition& X) { return Id == X.Id; });
    ASSERT_NE(P, End) << "preset row " << R;
    Ids.push_back(Id);
    const String Options = String(P->Options) + (P->OptionsRest ? P->OptionsRest : "");
    const String Want[] = {P->Id, P->Tool, Options, P->Extension, "", ""};
    for (int C = 0; C < static_cast<int>(std::size(Want)); ++C)
      ASSERT_EQ(Codecs->GetCells(C, R), Want[C]) << "preset row " << R << ", column " << C;
  }
  std::sort(Ids.begin(), Ids.end());
  EXPECT_EQ(std::unique(Ids.begin(), Ids.end()), Ids.end()) << "each preset once";
  EXPECT_EQ(Items(Form->codec->GetItems()), Column(Codecs, CodecIdCol));

  std::vector<String> Groups;
  for (const TDeviceProfileDefinition& P : Profiles)
    if (std::find(Groups.begin(), Groups.end(), P.Group) == Groups.end()) Groups.push_back(P.Group);
  std::stable_sort(Groups.begin(), Groups.end(),
                   [](const String& A, const String& B) { return ListBoxCompareText(A, B) < 0; });
  EXPECT_EQ(Items(Form->brand->GetItems()), std::vector<std::string>(Groups.begin(), Groups.end()));
  EXPECT_EQ(Form->brand->GetItems()->Get(Form->brand->GetItemIndex()), "Apple");
}

// Start-up shows the chosen group exactly once: through the box's change handler when choosing
// "Apple" changes the box's text, by hand when it does not (no handler, or the text already
// "Apple"); either way the model box holds the group's names with the first chosen.
using DeviceTablesAtStart = TMainFormTest;
TEST_F(DeviceTablesAtStart, TheChosenGroupIsShownOnceWhetherTheBoxShowsItOrNot)
{
  const struct {
    const char* Name;
    bool Handler;
    const char* TextBefore;
  } Cases[] = {{"the box's handler", true, nullptr},
               {"no handler", false, nullptr},
               {"the text already Apple", true, "Apple"},
               {"the text already Apple, no handler", false, "Apple"}};
  std::vector<std::string> Want;
  for (const TDeviceProfileDefinition& P : DeviceProfileList())
    if (String(P.Group) == "Apple") Want.push_back(P.Name);
  std::stable_sort(Want.begin(), Want.end(),
                   [](const std::string& A, const std::string& Z) { return ListBoxCompareText(A, Z) < 0; });
  ASSERT_EQ(Want.size(), 27u);
  for (const auto& Case : Cases) {
    delete Form;
    ResetRunState();
    Form = new TForm1(nullptr);
    if (!Case.Handler) Form->brand->OnChange = nullptr;
    if (Case.TextBefore) Form->brand->SetText(Case.TextBefore);
    const int Before = Form->BrandChangesDone;
    LoadCodecTable();
    EXPECT_EQ(Form->BrandChangesDone - Before, 1) << Case.Name;
    EXPECT_EQ(Form->brand->GetText(), "Apple") << Case.Name;
    EXPECT_EQ(Items(Form->model->GetItems()), Want) << Case.Name;
    EXPECT_EQ(Form->model->GetItemIndex(), 0) << Case.Name;
    EXPECT_EQ(Form->model->GetText(), Want.front()) << Case.Name;
    EXPECT_TRUE(UiSync) << Case.Name;
  }
}

TEST_F(DeviceQueue, ChoosingAModelCopiesItsProfileAndShowsItInTheControls)
{
  Choose("Creative", "Zen 4GB");
  EXPECT_EQ(Cell(0), "Zen 4GB");
  EXPECT_EQ(Cell(5), "Creative");
  EXPECT_EQ(Cell(10), "7");
  EXPECT_EQ(Form->XcTrackBar1->GetPosition(), 7);
  EXPECT_EQ(Form->skSkinStdLabel13->GetCaption(), "7");
  EXPECT_EQ(Form->XcTrackBar1->GetSelEnd(), 7);
  EXPECT_EQ(Cell(6), "24");
  EXPECT_EQ(Form->frps->GetPosition(), 24);
  EXPECT_EQ(Form->skSkinStdLabel16->GetText(), "24");
  EXPECT_EQ(Cell(2), Form->vq->GetText());
  EXPECT_EQ(Cell(4), Form->codec->GetText());
  EXPECT_EQ(Cell(12), Dir + "videos/");
  EXPECT_GT(SizeEstimates, 0);
  EXPECT_EQ(Entries(), (std::vector<std::string>{"01 Zen 4GB"}));

  // "P4000 AVI" is listed twice in "Epson"; both entries take the later row (500 kbit/s).
  Choose("Epson", "P4000 AVI", true);
  EXPECT_EQ(Cell(2), "500");
  Choose("Epson", "P4000 AVI", false);
  EXPECT_EQ(Cell(2), "500");
}

TEST_F(DeviceQueue, TheRatingControlsShowOnlyForHandheldPCs)
{
  Choose("HandheldPC", "Jornada 720 (TCPMP)");
  EXPECT_TRUE(Form->skSkinCheckRadioBox9->GetVisible());
  EXPECT_TRUE(Form->rating->GetVisible());
  EXPECT_EQ(Cell(13), "Yes");
  EXPECT_EQ(Cell(14), "1228800");
  EXPECT_TRUE(Form->tcpmp->GetVisible());
  EXPECT_EQ(Form->tcpmp->GetCaption(), "TCPMP info");

  // The switch writes "Yes" or nothing: the profile's "No" does not survive the display.
  Choose("HandheldPC", "Sigmarion 3 (TCPMP)");
  EXPECT_EQ(Cell(13), "");
  EXPECT_EQ(Cell(14), "8206848");

  Choose("HP", "IPAQ 22xx");
  EXPECT_FALSE(Form->skSkinCheckRadioBox9->GetVisible());
  EXPECT_FALSE(Form->rating->GetVisible());
}

TEST_F(DeviceQueue, ShowingARowNormalisesItThroughTheControls)
{
  struct TCase {
    const char* Name;
    int ModeBefore;  // audio-mode box before the row is shown
    std::vector<std::pair<int, const char*>> Row;
    std::vector<std::pair<int, const char*>> Expected;
  };
  const TCase Cases[] = {
      {"a rate beyond the spin edit is clamped", 1, {{2, "12000"}}, {{2, "9999"}}},
      {"a frame rate beyond the slider is clamped", 1, {{6, "60"}}, {{6, "30"}}},
      {"mono above 64 kbit/s with Stereo shown becomes mono at 64", 1, {{3, "128"}, {9, "1"}}, {{3, "64"}, {9, "1"}}},
      {"mono above 64 kbit/s with Mono shown becomes stereo", 0, {{3, "128"}, {9, "1"}}, {{3, "128"}, {9, "2"}}},
      {"stereo below 64 kbit/s becomes mono", 1, {{3, "32"}, {9, "2"}}, {{3, "32"}, {9, "1"}}},
      {"two passes", 1, {{11, "2"}}, {{11, "2"}}},
      {"an unknown preset takes the box's selection", 1, {{4, "no_such_preset"}}, {{4, "xvid_mp3"}}},
      {"upscaling flag", 1, {{21, "Yes"}}, {{21, "Yes"}}},
      {"a folder of the row is kept and shown", 1, {{12, "/srv/out/"}}, {{12, "/srv/out/"}}},
  };
  for (const TCase& C : Cases) {
    Choose("Archos", "A605 XVID");
    Form->codec->SetItemIndex(IndexOf(Form->codec, "xvid_mp3"));
    Form->ac->SetItemIndex(C.ModeBefore);
    Form->frps->SetPosition(15);  // a slider writes back only when its position moves
    for (const auto& [Col, Text] : C.Row) Form->dq->SetCells(Col, 1, Text);
    Form->dqClick(Form);
    for (const auto& [Col, Text] : C.Expected) EXPECT_EQ(Cell(Col, 1), Text) << C.Name << ", column " << Col;
    EXPECT_TRUE(UiSync) << C.Name;
  }
  EXPECT_EQ(Form->xcedit2->GetCaption(), "/srv/out/");
  EXPECT_EQ(Form->dq->GetColCount(), 22);
}

TEST_F(DeviceQueue, TheScreenSizeTakesTheBoxsFormOnlyWhenTheBoxChanges)
{
  Choose("Cowon", "D2");
  ASSERT_EQ(Form->screensize->GetText(), " 320 x  240") << "D2 is a 320x240 device";
  // Copied again while the box already shows that size: the profile's form stays.
  Form->modelChange(Form);
  EXPECT_EQ(Cell(1), "320x240");
  // A device with another size changes the box, which writes its item.
  Choose("Apple", "iPhone (HQ)");
  EXPECT_EQ(Cell(1), " 720 x  320");
}

// A model choice shows the device row once (it used to show it a second time through the
// multi-device list's change handler); showing it again would change nothing, on every kind of
// row: one device or several, a 3GP preset, a handheld with its rating, a row with a folder and
// a second device.
TEST_F(DeviceQueue, AModelChoiceShowsTheRowOnceAndShowingItAgainChangesNothing)
{
  int MainPage = 0;
  DeviceQueueHost().ShowMainPage = [&] { ++MainPage; };
  auto State = [this] {
    std::vector<std::string> S;
    for (int R = 0; R < Form->dq->GetRowCount(); ++R)
      for (int C = 0; C < Form->dq->GetColCount(); ++C) S.push_back(Form->dq->GetCells(C, R));
    for (TControl* C : std::initializer_list<TControl*>{Form->brand, Form->model, Form->codec, Form->screensize, Form->ac,
                                                        Form->pass, Form->vq, Form->aq, Form->rating, Form->xcedit2,
                                                        Form->skSkinStdLabel13, Form->skSkinStdLabel16, Form->tcpmp,
                                                        Form->multidevicebox, Form->status})
      S.push_back(C->GetText() + (C->GetVisible() ? " shown" : " hidden"));
    for (TskSkinCheckRadioBox* B : {Form->skSkinCheckRadioBox9, Form->skSkinCheckRadioBox10, Form->radiobutton1,
                                    Form->radiobutton3})
      S.push_back(B->GetChecked() ? "ticked" : "unticked");
    S.push_back(IntToStr(Form->frps->GetPosition()) + " " + IntToStr(Form->XcTrackBar1->GetPosition()) + " " +
                IntToStr(Form->dq->GetRow()) + " " + IntToStr(Form->multidevicebox->GetItemIndex()) +
                (Form->Panel11->GetVisible() ? " list" : " no list"));
    return S;
  };
  const struct {
    const char* Group;
    const char* Name;
    bool Add;          // a second device first
    const char* Folder;  // the row's folder, when given
  } Cases[] = {
      {"Creative", "Zen 4GB", false, nullptr}, {"Epson", "P4000 AVI", false, nullptr},
      {"HandheldPC", "Jornada 720 (TCPMP)", false, nullptr}, {"Cowon", "D2", false, "/srv/out/"},
      {"Sansa", "View", true, nullptr}, {"Apple", "iPhone (HQ)", true, nullptr},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    if (C.Add) Form->SpeedButton5Click(Form);
    Choose(C.Group, C.Name);
    if (C.Folder) Form->dq->SetCells(12, Form->dq->GetRow(), C.Folder);
    // Another model of the same group: the choice asks for the main page once, and once more
    // each time it shows the row.
    const String Other = Form->model->GetItems()->Get(Form->model->GetItemIndex() == 0 ? 1 : 0);
    MainPage = 0;
    Choose(C.Group, Other);
    const int Chosen = MainPage;
    const std::vector<std::string> Shown = State();
    const size_t Said = Reports.size();
    // A second showing changes nothing.
    MainPage = 0;
    Form->dqClick(Form);
    const int OneShowing = MainPage;
    ASSERT_GT(OneShowing, 0);
    EXPECT_EQ(Chosen, 1 + OneShowing) << "the row was shown more than once";
    EXPECT_EQ(State(), Shown);
    EXPECT_EQ(Reports.size(), Said) << "a second showing would have said something";
  }
}

TEST_F(DeviceQueue, ANonNumberInALoadedRowIsReportedAndNeverLeavesTheDisplayBlocked)
{
  Choose("Archos", "A605 XVID");
  const String Video = Form->vq->GetText();
  Form->dq->SetCells(2, 1, "fast");
  Form->dq->SetCells(10, 1, "");
  Form->dq->SetCells(9, 1, "x");
  Form->dqClick(Form);
  EXPECT_TRUE(UiSync);
  EXPECT_EQ(Cell(2), Video);
  EXPECT_EQ(Cell(10), IntToStr(Form->XcTrackBar1->GetPosition()));
  EXPECT_TRUE(Cell(9) == "1" || Cell(9) == "2");
  ASSERT_EQ(Reports.size(), 3u);
  EXPECT_EQ(std::count_if(Reports.begin(), Reports.end(),
                          [](const String& R) { return R.find("\"fast\" in column 2") != String::npos; }),
            1);
  // The next choice still copies.
  Choose("Creative", "Zen");
  EXPECT_EQ(Cell(0), "Zen");
}

TEST_F(DeviceQueue, AddDeleteAndClearKeepTheMultiDeviceListInStep)
{
  Choose("Creative", "Zen");
  // No: nothing added.
  Answer = false;
  Form->SpeedButton5Click(Form);
  EXPECT_EQ(Form->dq->GetRowCount(), 2);
  ASSERT_EQ(Asked.size(), 1u);
  EXPECT_EQ(Asked[0], "Are you sure you want to add\ranother device?\r\rEach item in the queue will be\rconverted once per device!");

  Answer = true;
  Form->SpeedButton5Click(Form);
  ASSERT_EQ(Form->dq->GetRowCount(), 3);
  EXPECT_EQ(Form->dq->GetRow(), 2);
  EXPECT_EQ(Cell(0, 2), "Zen");
  EXPECT_TRUE(Form->Panel11->GetVisible());
  Choose("Sansa", "View");
  EXPECT_EQ(Entries(), (std::vector<std::string>{"01 Zen", "02 View"}));
  EXPECT_EQ(Form->multidevicebox->GetItemIndex(), 1);

  // The list picks the current row.
  Form->multidevicebox->SetItemIndex(0);
  EXPECT_EQ(Form->dq->GetRow(), 1);
  EXPECT_EQ(Form->model->GetText(), "Zen");

  Form->skSkinSpeedButton5Click(Form);
  EXPECT_EQ(Form->dq->GetRowCount(), 2);
  EXPECT_EQ(Cell(0, 1), "View");
  EXPECT_EQ(Entries(), (std::vector<std::string>{"01 View"}));
  EXPECT_FALSE(Form->Panel11->GetVisible());
  // One device left: "Del. device" does nothing.
  Form->skSkinSpeedButton5Click(Form);
  EXPECT_EQ(Form->dq->GetRowCount(), 2);
  EXPECT_EQ(Cell(0, 1), "View");

  // Deleting the last row leaves the row above it current.
  Form->SpeedButton5Click(Form);
  Choose("Cowon", "D2");
  ASSERT_EQ(Form->dq->GetRow(), 2);
  Form->skSkinSpeedButton5Click(Form);
  EXPECT_EQ(Form->dq->GetRowCount(), 2);
  EXPECT_EQ(Form->dq->GetRow(), 1);
  EXPECT_EQ(Entries(), (std::vector<std::string>{"01 View"}));
  EXPECT_EQ(Form->model->GetText(), "View");

  // "Clear All": one row, a copy of the model the boxes show, one entry.
  Form->SpeedButton5Click(Form);
  Form->SpeedButton5Click(Form);
  ASSERT_EQ(Form->dq->GetRowCount(), 4);
  Choose("Cowon", "D2+");
  Form->skSkinSpeedButton18Click(Form);
  EXPECT_EQ(Form->dq->GetRowCount(), 2);
  EXPECT_EQ(Cell(0, 1), "D2+");
  EXPECT_EQ(Entries(), (std::vector<std::string>{"01 D2+"}));
  EXPECT_FALSE(Form->Panel11->GetVisible());
}

TEST_F(DeviceQueue, AGridLoadedBehindTheListNeverWritesPastItsEnd)
{
  // A state file of three devices loaded straight into the grid: the list still has one entry.
  auto* Saved = NewGrid(22, 4);
  for (int R = 1; R <= 3; ++R) {
    Saved->SetCells(0, R, R == 3 ? "Zen" : "View");
    Saved->SetCells(5, R, R == 3 ? "Creative" : "Sansa");
  }
  ASSERT_TRUE(SaveGridText(Saved, WorkFolder + "state.grid"));
  ASSERT_EQ(LoadGridText(Form->dq, WorkFolder + "state.grid").Status, glLoaded);
  ASSERT_EQ(Entries().size(), 1u);
  Form->dq->SetRow(3);
  Choose("Cowon", "D2");
  EXPECT_EQ(Cell(0, 3), "D2");
  EXPECT_EQ(Entries(), (std::vector<std::string>{"01 View", "02 View", "03 D2"}));
  EXPECT_EQ(Form->multidevicebox->GetItemIndex(), 2);
}

TEST_F(DeviceQueue, LoadingAProfileRebuildsTheListAndShowsTheQueue)
{
  auto* Saved = NewGrid(22, 3);
  Saved->SetCells(0, 1, "Zen");
  Saved->SetCells(5, 1, "Creative");
  Saved->SetCells(2, 1, "12000");
  Saved->SetCells(0, 2, "View");
  Saved->SetCells(5, 2, "Sansa");
  ASSERT_TRUE(SaveGridText(Saved, WorkFolder + "profiles/Two.prf"));
  Form->profilebox->GetItems()->Add("Two");
  Form->profilebox->SetItemIndex(0);
  EXPECT_EQ(Form->dq->GetRowCount(), 3);
  EXPECT_EQ(Entries(), (std::vector<std::string>{"01 Zen", "02 View"}));
  EXPECT_TRUE(Form->Panel11->GetVisible());
  EXPECT_TRUE(UiSync);
  EXPECT_EQ(Cell(2, 1), "9999") << "the shown row is normalised";
}

TEST_F(DeviceQueue, ThePresetDecidesTheInfoButtonAndTheBlackBarMode)
{
  const struct {
    const char* Preset;
    bool Shown;
    const char* Caption;
    bool BlackBars;
  } Cases[] = {
      {"xvid_mp3", false, "", false},
      {"wmv9_wma_wme", true, "WMV info", false},
      {"3gp1_aac", false, "", true},
  };
  Choose("Archos", "A605 XVID");
  for (const auto& C : Cases) {
    Form->radiobutton1->SetChecked(true);
    Form->codec->SetItemIndex(IndexOf(Form->codec, C.Preset));
    EXPECT_EQ(Cell(4), C.Preset);
    EXPECT_EQ(Form->tcpmp->GetVisible(), C.Shown) << C.Preset;
    if (C.Shown) {
      EXPECT_EQ(Form->tcpmp->GetCaption(), C.Caption) << C.Preset;
    }
    EXPECT_EQ(Form->radiobutton3->GetChecked(), C.BlackBars) << C.Preset;
  }
}

// A 3GP preset replacing the user's "No cropping" says so; one that finds "Remove black bars
// from device" already ticked has nothing to say.
TEST_F(DeviceQueue, A3gpPresetOverridingNoCroppingSaysSo)
{
  Choose("Archos", "A605 XVID");
  Form->radiobutton1->SetChecked(true);
  Reports.clear();
  Form->codec->SetItemIndex(IndexOf(Form->codec, "3gp1_aac"));
  EXPECT_TRUE(Form->radiobutton3->GetChecked());
  ASSERT_EQ(Reports.size(), 1u);
  EXPECT_NE(Reports[0].find("3gp1_aac"), String::npos) << Reports[0];
  EXPECT_NE(Reports[0].find("\"Remove black bars from device\""), String::npos) << Reports[0];
  Reports.clear();
  Form->codec->SetItemIndex(IndexOf(Form->codec, "3gp2_aac"));
  EXPECT_TRUE(Reports.empty());
}

// The 3GP override belongs to the 3GP device: walking the brand box past a 3GP model and on to
// an iPhone gives the user's own crop choice back and takes the note off the status line; the
// settings keep the user's choice while the override holds; a choice the user makes while a
// 3GP device is shown is theirs and stays.
TEST_F(DeviceQueue, A3gpDevicesCropOverrideEndsWithTheDevice)
{
  std::vector<String> Withdrawn;
  DeviceQueueHost().Withdraw = [&](const String& Text) { Withdrawn.push_back(Text); };
  Choose("Apple", "iPhone");
  Form->radiobutton1->SetChecked(true);
  Reports.clear();
  Choose("Nokia", "Nokia 3GP");
  EXPECT_TRUE(Form->radiobutton3->GetChecked());
  ASSERT_EQ(Reports.size(), 1u);
  SaveSettings();
  const String Saved = Form->settings->GetLines()->GetText();
  EXPECT_NE(Saved.find("Crop1"), String::npos) << Saved;
  Choose("Apple", "iPhone");
  EXPECT_TRUE(Form->radiobutton1->GetChecked()) << "the user's \"No cropping\" did not come back";
  EXPECT_FALSE(Form->radiobutton3->GetChecked());
  EXPECT_EQ(Withdrawn, std::vector<String>{Reports[0]});

  Choose("Nokia", "Nokia 3GP");
  EXPECT_TRUE(Form->radiobutton3->GetChecked());
  Form->radiobutton4x->SetChecked(true);  // the user's own choice while the 3GP device shows
  Choose("Apple", "iPhone");
  EXPECT_TRUE(Form->radiobutton4x->GetChecked());
}

TEST_F(DeviceQueue, TheOpenPreviewWindowShowsTheRowsBrightnessAndContrast)
{
  // The preview window's two sliders run from -20 to 20; the row keeps five times their value.
  auto* Preview = new TForm(nullptr);
  Preview->SetName("Form2");
  TXcTrackBar* Bars[2];
  const char* Names[2] = {"XcTrackBar2", "XcTrackBar3"};
  for (int I = 0; I < 2; ++I) {
    Bars[I] = new TXcTrackBar(Preview);
    Bars[I]->SetName(Names[I]);
    Bars[I]->SetMin(-20);
    Bars[I]->SetMax(20);
    Bars[I]->SetParent(Preview);
  }
  Choose("Creative", "Zen");
  Form->dq->SetCells(7, 1, "37");
  Form->dq->SetCells(8, 1, "-12");
  Form->dqClick(Form);
  EXPECT_EQ(Bars[0]->GetPosition(), 7);
  EXPECT_EQ(Bars[1]->GetPosition(), -2) << "whole-number division truncates toward zero";
  delete Preview;
  // Without the window the row shows as before.
  Form->dqClick(Form);
  EXPECT_TRUE(UiSync);
}

class TFakeFolderDialog : public TAddFolderDialog {
public:
  bool Execute(const String& Title, const String& StartFolder, String& Folder) override
  {
    Calls.push_back(Title + "|" + StartFolder);
    if (Answer.empty()) return false;
    Folder = Answer;
    return true;
  }
  String Answer;
  std::vector<String> Calls;
};

TEST_F(DeviceQueue, TheOutputFolderComesFromTheDialogOrTyping)
{
  TFakeFolderDialog Dialog;
  ScanHost().FolderDialog = &Dialog;
  const struct {
    const char* Name;
    const char* Chosen;  // "" cancels
    const char* Expected;
  } Cases[] = {
      {"a chosen folder gets its separator", "/srv/media", "/srv/media/"},
      {"a doubled separator is made single", "/srv//media/", "/srv/media/"},
      {"cancel keeps the folder", "", "/srv/media/"},
      {"a name with odd characters is kept", "/srv/a \"b\"\\c\n-d", "/srv/a \"b\"\\c\n-d/"},
  };
  for (const auto& C : Cases) {
    Dialog.Answer = C.Chosen;
    Form->SpeedButton4Click(Form);
    EXPECT_EQ(Form->xcedit2->GetCaption(), C.Expected) << C.Name;
    EXPECT_EQ(Form->xcedit2->GetURL(), C.Expected) << C.Name;
    EXPECT_EQ(Cell(12), C.Expected) << C.Name;
  }
  EXPECT_EQ(Dialog.Calls.front(), "Select destination folder|" + Dir + "videos/");

  // Typed: a path from the root or from the home folder is the folder; any other answer is
  // refused with a notice and the folder stays (the program's working folder is no folder a
  // user means).
  const char* const Was = getenv("HOME");
  const std::string OldHome = Was ? Was : "";
  setenv("HOME", (Dir + "home/").c_str(), 1);
  const struct {
    const char* Typed;  // nullptr: the box is cancelled
    String Expected;
    const char* Told;  // "" when nothing is told
  } Typing[] = {
      {"/home/u/out", "/home/u/out/", ""},
      {"~/tilde/", Dir + "home/tilde/", ""},
      {"/srv/a \"b\"\\c\n-d", "/srv/a \"b\"\\c\n-d/", ""},
      {"~", Dir + "home/", ""},
      {"relout", Dir + "home/", "\"relout\" is no full path"},
      {"./relout", Dir + "home/", "\"./relout\" is no full path"},
      {"~anna/films", Dir + "home/", "\"~anna/films\" is no full path"},
      {" /srv", Dir + "home/", "\" /srv\" is no full path"},
      {"", Dir + "home/", "\"\" is no full path"},
      {nullptr, Dir + "home/", ""},
  };
  for (const auto& T : Typing) {
    std::vector<String> Told;
    SetDialogHandler([&](TDialogRequest& R) {
      if (R.Caption == "Manual Folder Input") {
        if (!T.Typed) return static_cast<int>(mrCancel);
        R.Value = T.Typed;
        return static_cast<int>(mrOk);
      }
      Told.push_back(R.Text);
      return static_cast<int>(mrOk);
    });
    Form->skSkinSpeedButton25Click(Form);
    const String What = T.Typed ? T.Typed : "(cancelled)";
    EXPECT_EQ(Form->xcedit2->GetCaption(), T.Expected) << What;
    EXPECT_EQ(Cell(12), T.Expected) << What;
    if (*T.Told) {
      ASSERT_EQ(Told.size(), 1u) << What;
      EXPECT_NE(Told[0].find(T.Told), String::npos) << Told[0];
      EXPECT_NE(Told[0].find("stays \"" + Dir + "home/\""), String::npos) << Told[0];
    } else {
      EXPECT_TRUE(Told.empty()) << What << ": " << (Told.empty() ? String() : Told[0]);
    }
  }
  if (Was)
    setenv("HOME", OldHome.c_str(), 1);
  else
    unsetenv("HOME");
}

}  // namespace

TEST_F(DeviceQueue, AnEmptyFolderLabelTakesTheVideosFolderIntoTheRow)
{
  const String Videos = Dir + "My Videos/";
  Form->shlfld1->GetItems()->Add(Videos);
  Form->shlfld2->GetItems()->Add("My Videos");
  Form->shlfld3->GetItems()->Add("CSIDL_MYVIDEO");
  ASSERT_EQ(MyVideosFolder(), Videos);
  Form->xcedit2->SetCaption("");
  Form->dq->SetCells(DeviceFolderCol, 1, "");
  Form->dq->SetRow(1);
  Form->dqClick(Form);
  EXPECT_EQ(Form->xcedit2->GetCaption(), Videos);
  EXPECT_EQ(Cell(DeviceFolderCol, 1), Videos);
}
