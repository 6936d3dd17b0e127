// The intake paths and the scan timer's pipeline: what reaches ListBox1, what the tick drains,
// expands and hands to identification, what it skips, and that it always ends with empty work
// lists.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <memory>

#include "../support/FileWriterProcess.h"
#include "ScanTestSupport.h"
#include "tests/support/IsoImages.h"
#include "platform/rtl/Files.h"
#include "core/SourceRow.h"
#include "core/ToolProcesses.h"

using namespace scantest;

namespace {

class ScanIntake : public TScanTest {};

TEST_F(ScanIntake, DroppedNamesJoinThePendingListAndTheStatusCountsThemAll)
{
  Pending()->Add("/old/one.avi");
  Pending()->Add("/old/two.avi");
  const std::string Long = "/" + std::string(4000, 'n') + ".mkv";  // far beyond 255 characters
  DropFiles({"/a.avi", "   ", "  /lead.avi", Long, "/b.avi", "/c.avi"});
  EXPECT_EQ(Items(Pending()), (std::vector<std::string>{"/old/one.avi", "/old/two.avi", "/a.avi", "  /lead.avi", Long,
                                                        "/b.avi", "/c.avi"}));
  EXPECT_EQ(Form->status->GetCaption(), "7 items added");
  EXPECT_TRUE(Form->ScanTimer->GetEnabled());
}

TEST_F(ScanIntake, AnEmptyDropChangesNothing)
{
  DropFiles({"", "  "});
  EXPECT_EQ(Pending()->GetCount(), 0);
  EXPECT_FALSE(Form->ScanTimer->GetEnabled());
  EXPECT_EQ(Form->status->GetCaption(), "");
}

struct TScriptedFiles : TAddFilesDialog {
  bool Ok = true;
  std::vector<String> Chosen;
  String Filter, Title, FileName, SeenDir;
  bool Execute(const String& F, const String& T, const String& N, std::vector<String>& Files) override
  {
    Filter = F;
    Title = T;
    FileName = N;
    SeenDir = InitialDir;
    if (Ok) Files = Chosen;
    return Ok;
  }
};
struct TScriptedFolder : TAddFolderDialog {
  bool Ok = true;
  String Chosen, Title, Start;
  bool Execute(const String& T, const String& S, String& Folder) override
  {
    Title = T;
    Start = S;
    if (Ok) Folder = Chosen;
    return Ok;
  }
};

TEST_F(ScanIntake, TheAddDialogsQueueWhatIsChosenAndCancelAddsNothing)
{
  TScriptedFiles Files;
  Files.InitialDir = "/start";
  Files.Chosen = {"/v/a.mkv", "/v/b.mkv"};
  OpenDialogFilter = "Video|*.avi";
  ScanHost().FilesDialog = &Files;
  Files.Ok = false;
  AddFilesClick();
  EXPECT_EQ(Pending()->GetCount(), 0);
  EXPECT_FALSE(Form->ScanTimer->GetEnabled());
  Files.Ok = true;
  AddFilesClick();
  EXPECT_EQ(Items(Pending()), (std::vector<std::string>{"/v/a.mkv", "/v/b.mkv"}));
  EXPECT_EQ(Files.Title, "Select File(s)");
  EXPECT_EQ(Files.FileName, "Filename");
  EXPECT_EQ(Files.Filter, "Video|*.avi");
  EXPECT_EQ(Files.SeenDir, "/start");
  EXPECT_TRUE(Form->ScanTimer->GetEnabled());

  TScriptedFolder Folder;
  Folder.Chosen = "//media/clips";
  ScanHost().FolderDialog = &Folder;
  ScanHost().DestinationFolder = [] { return String("/out/"); };
  AddFolderClick();
  EXPECT_EQ(Pending()->Get(2), "/media/clips/");
  EXPECT_EQ(Folder.Title, "Select folder containing video files");
  EXPECT_EQ(Folder.Start, "/out/");
  OpenDialogFilter.clear();
}

TEST_F(ScanIntake, TheCommandLineQueuesWithoutTheTimerAndASecondStartWithIt)
{
  AddCommandLineInputs({"/a.avi", "-b.mkv"});
  EXPECT_FALSE(Form->ScanTimer->GetEnabled());
  AddPendingInput("/c.avi");
  EXPECT_EQ(Items(Pending()), (std::vector<std::string>{"/a.avi", "-b.mkv", "/c.avi"}));
  EXPECT_TRUE(Form->ScanTimer->GetEnabled());
}

class ScanTick : public TScanTest {};

TEST_F(ScanTick, ABusyProgramLeavesTheTimerOnAndReAddsNothing)
{
  struct TCase {
    const char* Name;
    bool* Flag;
  } Cases[] = {{"converting", &Converting}, {"go", &GoBusy}, {"tool", &ToolRunning}};
  ScanHost().RememberFolders = true;
  History->track->GetItems()->Add(Folder("kept/"));
  for (const auto& C : Cases) {
    Pending()->Clear();
    Pending()->Add("/x.avi");
    Form->ScanTimer->SetEnabled(true);
    *C.Flag = true;
    ScanTimerTimer();
    *C.Flag = false;
    EXPECT_EQ(Items(Pending()), std::vector<std::string>{"/x.avi"}) << C.Name;
    EXPECT_TRUE(Form->ScanTimer->GetEnabled()) << C.Name;
  }
  // A scan already running: the remembered folders are queued, nothing is scanned.
  BatchRunning = true;
  ScanTimerTimer();
  BatchRunning = false;
  EXPECT_EQ(Items(Pending()), (std::vector<std::string>{"/x.avi", Dir + "kept/"}));
  EXPECT_TRUE(Calls.empty());
}

TEST_F(ScanTick, FoldersExpandWholeFilesSortAndEveryKindGoesItsWay)
{
  const std::string Top = Folder("Clips/");
  File("Clips/b.mkv");
  File("Clips/notes.txt");
  File("Clips/deeper/c.AVI");
  File("Clips/deeper/odd.dat");    // in the video-extension list
  File("Clips/loose.vob");         // no DVD structure beside it
  File("Clips/small.iso");         // a disc image too small to be a DVD
  File("DVD/VIDEO_TS/VTS_01_0.IFO");
  const std::string Vob = File("DVD/VIDEO_TS/VTS_01_1.VOB");
  const std::string Single = File("a.mp4");
  ScanHost().RememberFolders = false;
  Pending()->Add(Top);
  Pending()->Add(Single);
  Pending()->Add(Single);  // twice: identified once
  Pending()->Add(Vob);
  Form->ScanTimer->SetEnabled(true);
  ScanTimerTimer();

  // Discs first, then the videos: those the file pass found, then the vob and image files that
  // turned out to be no DVD.
  EXPECT_EQ(Calls, (std::vector<std::string>{"dvd " + Dir + "DVD", "vid " + Dir + "a.mp4", "vid " + Dir + "Clips/b.mkv",
                                             "vid " + Dir + "Clips/deeper/c.AVI", "vid " + Dir + "Clips/deeper/odd.dat",
                                             "vid " + Dir + "Clips/loose.vob", "vid " + Dir + "Clips/small.iso"}));
  EXPECT_FALSE(Form->ScanTimer->GetEnabled());
  EXPECT_FALSE(BatchRunning);
  EXPECT_EQ(Pending()->GetCount(), 0);
  for (TListBox* L : {Form->filelist, Form->filelist2, Form->folderlist, Form->videobox, Form->dvdbox, Form->voblist})
    EXPECT_EQ(L->GetItems()->GetCount(), 0) << L->GetName();
}

TEST_F(ScanTick, KindsFollowTheExtensionListsAsTheUserEditedThem)
{
  TStrings* Video = Form->subVid->GetItems();
  Video->Delete(Video->IndexOf("dat"));
  Video->Add("xyz");
  Form->subISO->GetItems()->Add("nrg");
  Folder("In/");
  for (const char* F : {"In/a.xyz", "In/b.dat", "In/c.NRG", "In/d.Xyz", "In/e.mkv"}) File(F);
  ScanHost().RememberFolders = false;
  Pending()->Add(Dir + "In/");
  ScanTimerTimer();
  // A small disc image is a video; "dat" is no longer one; the extension's case does not count.
  EXPECT_EQ(Calls, (std::vector<std::string>{"vid " + Dir + "In/a.xyz", "vid " + Dir + "In/d.Xyz",
                                             "vid " + Dir + "In/e.mkv", "vid " + Dir + "In/c.NRG"}));
}

// "Supported Files" of "Add file(s)" offers a file exactly when the scan takes it: the user's
// lists and the extensions the scan takes on its own alike, in any letter case.
TEST_F(ScanTick, TheAddDialogOffersWhatTheScanTakes)
{
  TStrings* Video = Form->subVid->GetItems();
  Video->Delete(Video->IndexOf("dat"));
  Video->Add("xyz");
  Form->subISO->GetItems()->Add("nrg");
  const String Filter = AddFilesFilter(Video, Form->subISO->GetItems());
  ASSERT_EQ(Filter.rfind("Supported Files|", 0), 0u) << Filter;
  const String Supported = Filter.substr(16, Filter.find('|', 16) - 16);
  auto Offered = [&](const String& Name) {
    for (String::size_type At = 0; At < Supported.size();) {
      const auto End = Supported.find(';', At);
      if (MatchesFindPattern(Name, Supported.substr(At, End - At))) return true;
      At = End == String::npos ? Supported.size() : End + 1;
    }
    return false;
  };
  const char* const Extensions[] = {"avi", "mpg", "mkv", "m2ts", "MTS", "ts", "flv", "3gp", "tp",  "trp", "m2t",
                                    "rmp4", "m2p", "wmv", "mp4", "mov", "vob", "xyz", "iso", "bin", "img", "NRG",
                                    "dat", "txt", "srt", "jpg", "mp3", "sub", "part"};
  Folder("In/");
  for (const char* E : Extensions) File(std::string("In/clip.") + E);
  ScanHost().RememberFolders = false;
  Pending()->Add(Dir + "In/");
  ScanTimerTimer();
  for (const char* E : Extensions) {
    const std::string Name = Dir + "In/clip." + E;
    const bool Taken = std::find(Calls.begin(), Calls.end(), "vid " + Name) != Calls.end();
    EXPECT_EQ(Offered(Name), Taken) << E << (Taken ? " is converted but not offered" : " is offered but not converted");
  }
  for (const char* E : {"m2ts", "mts", "ts", "flv", "3gp"}) EXPECT_TRUE(Offered(std::string("x.") + E)) << E;
  // "Video Files" is the video part of it, "ISO Files" the disc images.
  EXPECT_NE(Filter.find("|Video Files|*.avi;"), String::npos) << Filter;
  EXPECT_NE(Filter.find(";*.m2ts;"), Filter.rfind(";*.m2ts;")) << "the video part twice: " << Filter;
  EXPECT_NE(Filter.find("|ISO Files|*.bin;*.iso;*.img;*.nrg;|All Files|*.*"), String::npos) << Filter;
}

// A disc image is a DVD by what it holds, whatever its size, by every way a user gives it: a
// small image of a DVD's folder goes to the title scan, an image of other files is a file.
TEST_F(ScanTick, ASmallDvdImageIsADiscByEveryIntake)
{
  const std::string Disc = File("media/Small Disc.iso", qvtest::DvdVideoIsoImage());
  const std::string Photos = File("media/Photos.iso", qvtest::IsoImage({{"PHOTOS/A.JPG", "jpeg"}}));
  TScriptedFiles Files;
  Files.Chosen = {Disc, Photos};
  TScriptedFolder Media;
  Media.Chosen = Dir + "media";
  ScanHost().FilesDialog = &Files;
  ScanHost().FolderDialog = &Media;
  ScanHost().DestinationFolder = [] { return String("/out/"); };
  const struct {
    const char* Name;
    std::function<void()> Give;
  } Intakes[] = {
      {"the command line", [&] { AddCommandLineInputs({Disc, Photos}); }},
      {"Add file(s)", [] { AddFilesClick(); }},
      {"a drop", [&] { DropFiles({Disc, Photos}); }},
      {"Add folder", [] { AddFolderClick(); }},
  };
  for (const auto& Intake : Intakes) {
    Calls.clear();
    Intake.Give();
    ScanTimerTimer();
    EXPECT_EQ(Calls, (std::vector<std::string>{"dvd " + Disc, "vid " + Photos})) << Intake.Name;
  }
}

// A VOB belongs to a DVD only when its own folder holds the disc's ".ifo" files: one beside a
// subfolder of another disc is a video file, and the other disc is found by a folder scan.
TEST_F(ScanTick, AVobBesideAnotherDiscsFolderIsAFileOfItsOwn)
{
  const std::string Vob = File("Recordings/news.vob");
  File("Recordings/Other Disc/VIDEO_TS/VIDEO_TS.IFO");
  File("Recordings/Other Disc/VIDEO_TS/VTS_01_1.VOB");
  const std::string Titled = File("Own Disc/VIDEO_TS/VTS_01_1.VOB");
  File("Own Disc/VIDEO_TS/vts_01_0.ifo");
  AddCommandLineInputs({Vob, Titled});
  ScanTimerTimer();
  EXPECT_EQ(Calls, (std::vector<std::string>{"dvd " + Dir + "Own Disc", "vid " + Vob}));
  Calls.clear();
  AddPendingInput(Dir + "Recordings");
  ScanTimerTimer();
  EXPECT_EQ(Calls, (std::vector<std::string>{"dvd " + Dir + "Recordings/Other Disc", "vid " + Vob}));
}

TEST_F(ScanTick, AddedFoldersAreRememberedUnlessTheyHoldADvd)
{
  ScanHost().RememberFolders = true;
  const std::string Plain = Folder("plain/");
  File("plain/a.mkv");
  const std::string Disc = Folder("disc/");
  File("disc/VIDEO_TS/VTS_01_0.IFO");
  Pending()->Add(Plain);
  Pending()->Add(Disc);
  ScanTimerTimer();
  EXPECT_EQ(Items(History->track->GetItems()), std::vector<std::string>{Plain});
  // The next tick queues the remembered folder again; the source is not queued twice by the
  // identification, which is not the pipeline's matter: it is asked again.
  Calls.clear();
  ScanTimerTimer();
  EXPECT_EQ(Calls, std::vector<std::string>{"vid " + Plain + "a.mkv"});
}

TEST_F(ScanTick, ConvertAutomaticallyPressesGoOnlyWithASourceToConvert)
{
  int Pressed = 0;
  ScanHost().ConvertAutomatically = true;
  ScanHost().Go = [&] { ++Pressed; };
  Pending()->Add(File("a.mkv"));
  ScanTimerTimer();
  EXPECT_EQ(Pressed, 0);
  Form->StringGrid1->SetCells(34, 1, "Yes");
  Pending()->Add(File("b.mkv"));
  ScanTimerTimer();
  EXPECT_EQ(Pressed, 1);
}

TEST_F(ScanTick, AfterAStoppedRunWhatIsAddedIsScannedButNoRunStartsByItself)
{
  int Pressed = 0;
  ScanHost().ConvertAutomatically = true;
  ScanHost().Go = [&] { ++Pressed; };
  Form->StringGrid1->SetCells(34, 1, "Yes");
  // Stop was pressed in the run that has ended: Converting and GoBusy are off again.
  StopRequested = true;
  const std::string Clip = File("after stop.mkv");
  Pending()->Add(Clip);
  Form->ScanTimer->SetEnabled(true);
  ScanTimerTimer();
  EXPECT_EQ(Calls, std::vector<std::string>{"vid " + Clip});
  EXPECT_EQ(Pending()->GetCount(), 0);
  EXPECT_EQ(Pressed, 0) << "a stopped run was followed by an automatic one";
  StopRequested = false;
}

TEST_F(ScanTick, BadInputIsPassedOverAndTheScanFinishes)
{
  const std::string Top = Folder("big/");
  for (int I = 0; I < 10000; ++I) File("big/f" + std::to_string(I) + ".txt", "");
  File("big/z.mkv");
  File("big/new\nline.avi");
  File("big/bad\xff\xfe.avi");
  symlink((Dir + "big").c_str(), (Dir + "big/loop").c_str());
  const std::string Locked = Folder("big/locked/");
  File("big/locked/hidden.avi");
  chmod(Locked.c_str(), 0);
  const bool Unreadable = access(Locked.c_str(), R_OK) != 0;  // root reads it all the same
  Pending()->Add(Top);
  Pending()->Add(Dir + "missing.avi");
  ScanTimerTimer();
  chmod(Locked.c_str(), 0755);

  // A missing file the user named is reported as not found, never identified; the folders'
  // trees follow.
  std::vector<std::string> Expected = {"vid " + Top + "bad\xff\xfe.avi", "vid " + Top + "new\nline.avi",
                                       "vid " + Top + "z.mkv"};
  if (!Unreadable) Expected.push_back("vid " + Top + "locked/hidden.avi");
  EXPECT_EQ(Calls, Expected);
  EXPECT_FALSE(BatchRunning);
  const std::vector<std::string> Log = Items(Form->log->GetLines());
  std::vector<std::string> Want = {"\"" + Dir + "missing.avi\" was not found; it is not converted"};
  if (Unreadable) Want.insert(Want.begin(), "The folder \"" + Locked + "\" can not be read and is skipped");
  EXPECT_EQ(Log, Want);
}

TEST_F(ScanTick, NamesReadFromTheFileSystemKeepTheirBlanksAndTypedOnesLoseThem)
{
  const std::string Top = Folder("blanks/");
  File("blanks/clip.avi ");  // a different file from the one without the blank
  File("blanks/clip.avi");
  File("blanks/ lead.mkv");
  const std::string Typed = File("typed.mp4");
  const std::string Spaced = File("spaced.mp4 ");
  Pending()->Add("  " + Typed + " ");  // as typed or pasted: the blanks are no part of it
  Pending()->Add(Spaced);
  Pending()->Add(Top);
  ScanTimerTimer();

  std::vector<std::string> Got = Calls;
  std::vector<std::string> Expected = {"vid " + Typed, "vid " + Spaced, "vid " + Top + "clip.avi ", "vid " + Top + "clip.avi",
                                       "vid " + Top + " lead.mkv"};
  std::sort(Got.begin(), Got.end());
  std::sort(Expected.begin(), Expected.end());
  EXPECT_EQ(Got, Expected);
}

TEST_F(ScanTick, TheDetectionStepPassesOverQueuedInUseAndSmallFiles)
{
  namespace fs = std::filesystem;
  struct TCase {
    const char* Name;
    bool IgnoreSizeCheck;  // "Ignore file-in-use check"
    std::uintmax_t Size;
    bool Queued, Written, Identified;
    bool InAFolder = true;  // found by a folder scan, not named by the user
  };
  const TCase Cases[] = {
      {"New", true, 10, false, false, true},
      {"AlreadyQueued", true, 10, true, false, false},
      {"BeingWritten", true, 10, false, true, false},
      {"SmallWithTheSizeCheck", false, 1024000, false, false, false},
      {"LargeEnoughWithTheSizeCheck", false, 1024001, false, false, true},
      // A file the user names is taken whatever its size.
      {"SmallNamedWithTheSizeCheck", false, 1024000, false, false, true, false},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    Calls.clear();
    const std::string Path = File(std::string(C.Name) + "/" + C.Name + ".avi", "");
    fs::resize_file(Path, C.Size);  // sparse
    Form->finuse->SetChecked(C.IgnoreSizeCheck);
    TskSkinStringGrid* Q = Form->StringGrid1;
    Q->SetCells(scSourcePath, 1, C.Queued ? LowerCase(Path) : String("/elsewhere.avi"));
    std::unique_ptr<TFileWriterProcess> Writer;
    if (C.Written) {
      Writer = std::make_unique<TFileWriterProcess>(Path);
      ASSERT_TRUE(Writer->Started());
    }
    Pending()->Add(C.InAFolder ? Dir + C.Name + "/" : Path);
    ScanTimerTimer();
    EXPECT_EQ(Calls, C.Identified ? std::vector<std::string>{"vid " + Path} : std::vector<std::string>{});
  }
}

TEST_F(ScanTick, TheSizeCheckReadsTheSizeOfExactlyTheNamedFile)
{
  namespace fs = std::filesystem;
  Form->finuse->SetChecked(false);
  // Names that a wildcard or case-blind search would confuse with a large neighbour.
  const std::pair<const char*, const char*> Pairs[] = {{"a.avi", "A.avi"}, {"b?.avi", "b!.avi"}, {"c*.avi", "c!.avi"}};
  // The size floor is the folder scan's: each pair lies in a folder of its own.
  int Pair = 0;
  for (const auto& [Small, Large] : Pairs) {
    const std::string Sub = "pairs/" + std::to_string(++Pair) + "/";
    File(Sub + Small, "x");
    fs::resize_file(File(Sub + Large, ""), 2000000);
  }
  Pair = 0;
  for (const auto& [Small, Large] : Pairs) {
    SCOPED_TRACE(Small);
    Calls.clear();
    const std::string Folder = this->Folder("pairs/" + std::to_string(++Pair) + "/");
    Pending()->Add(Folder);
    ScanTimerTimer();
    EXPECT_EQ(Calls, std::vector<std::string>{"vid " + Folder + Large});
  }
}

class ScanSkipList : public TScanTest {};

TEST_F(ScanSkipList, ConvertedFilesGoToTheSkipListAndComeBackThroughItsButtons)
{
  const std::string Movie = File("Movie.avi");
  QueueDevice("Apple iPod");
  Converted("Apple Ipod", "movie.avi");
  ScanHost().SkipConverted = true;
  Pending()->Add(Movie);
  ScanTimerTimer();
  EXPECT_TRUE(Calls.empty());
  EXPECT_EQ(Items(Form->skiplist->GetItems()), std::vector<std::string>{Movie});
  EXPECT_TRUE(PanelShown);

  // "Add all": the entry comes back without a mark and meets the history again.
  AddAllSkippedClick();
  EXPECT_FALSE(PanelShown);
  EXPECT_EQ(Items(Pending()), std::vector<std::string>{Movie});
  ScanTimerTimer();
  EXPECT_TRUE(Calls.empty());
  EXPECT_EQ(Items(Form->skiplist->GetItems()), std::vector<std::string>{Movie});

  // "Add selected" blanks the entry; a "*" in front makes it a source whatever the history says.
  Form->skiplist->SetSelected(0, true);
  AddSelectedSkippedClick();
  EXPECT_EQ(Items(Form->skiplist->GetItems()), std::vector<std::string>{" "});
  EXPECT_TRUE(PanelShown);  // blanked entries count
  Pending()->Clear();
  Pending()->Add("*" + Movie);
  ScanTimerTimer();
  EXPECT_EQ(Calls, std::vector<std::string>{"vid " + Movie});
}

TEST_F(ScanSkipList, WithoutAWindowHookTheMainWindowsHistoryPanelFollowsTheSkipList)
{
  ScanHost().ShowHistoryPanel = nullptr;
  const std::string Movie = File("Movie.avi");
  QueueDevice("Apple iPod");
  Converted("Apple Ipod", "movie.avi");
  ScanHost().SkipConverted = true;
  Pending()->Add(Movie);
  ASSERT_FALSE(Form->history->GetVisible());
  ScanTimerTimer();
  EXPECT_EQ(Form->skiplist->GetParent(), Form->history);
  EXPECT_TRUE(Form->history->GetVisible());
  AddAllSkippedClick();
  EXPECT_FALSE(Form->history->GetVisible());
}

TEST_F(ScanSkipList, TheHistoryIsAskedForTheWholeFileName)
{
  QueueDevice("Apple iPod");
  ScanHost().SkipConverted = true;
  // Only the name converted before is skipped; a "\" is part of a name, not a folder.
  Converted("Apple Ipod", "back\\slash.avi");
  const struct {
    const char* Name;
    bool Skipped;
  } Cases[] = {{"back\\slash.avi", true}, {"slash.avi", false}, {"x\\back\\slash.avi", false}};
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    Calls.clear();
    Form->skiplist->GetItems()->Clear();
    const std::string Path = File(C.Name);
    Pending()->Add(Path);
    ScanTimerTimer();
    EXPECT_EQ(Calls.empty(), C.Skipped);
    EXPECT_EQ(Form->skiplist->GetItems()->GetCount(), C.Skipped ? 1 : 0);
  }
}

TEST_F(ScanSkipList, WithoutTheOptionNothingIsSkipped)
{
  QueueDevice("Apple iPod");
  Converted("Apple Ipod", "movie.avi");
  Pending()->Add(File("movie.avi"));
  ScanTimerTimer();
  EXPECT_EQ(Calls.size(), 1u);
  EXPECT_EQ(Form->skiplist->GetItems()->GetCount(), 0);
}

class ScanDiscs : public TScanTest {};

TEST_F(ScanDiscs, TheDriveOfAVolumeNotification)
{
  struct TCase {
    const char* Name;
    DWORD Mask;
    WORD Flags;
    char Letter;
  } Cases[] = {
      {"one drive", 1u << 3, DBTF_MEDIA, 'D'},
      {"highest of two", (1u << 3) | (1u << 5), DBTF_MEDIA, 'F'},
      {"bits beyond Z", (1u << 2) | (1u << 27), DBTF_MEDIA, 'C'},
      {"no media flag", 1u << 3, 0, 0},
      {"network", 1u << 3, DBTF_NET, 0},
  };
  for (const auto& C : Cases) {
    DEV_BROADCAST_VOLUME V;
    V.dbcv_unitmask = C.Mask;
    V.dbcv_flags = C.Flags;
    EXPECT_EQ(DriveFromUnitMask(V), C.Letter) << C.Name;
  }
}

TEST_F(ScanDiscs, RemovalMarksTheDiscsRowsAndBlanksItsEntries)
{
  TskSkinStringGrid* Q = Form->StringGrid1;
  Q->SetRowCount(3);
  Q->SetCells(22, 1, "-dvd-device \"E:\\\" dvd://1");
  Q->SetCells(34, 1, "Yes");
  Q->SetCells(22, 2, "/home/a.avi");
  Q->SetCells(34, 2, "Yes");
  Form->skiplist->GetItems()->Add("*E:\\");
  Form->skiplist->GetItems()->Add("/x.avi");
  Form->dvdbox->GetItems()->Add("e:\\");
  Pending()->Add("E:\\");
  Pending()->Add("/y.avi");
  EjectDone = false;
  DEV_BROADCAST_VOLUME V;
  V.dbcv_unitmask = 1u << 4;
  V.dbcv_flags = DBTF_MEDIA;
  WMDeviceChange(DBT_DEVICEREMOVECOMPLETE, reinterpret_cast<const DEV_BROADCAST_HDR*>(&V));
  EXPECT_TRUE(EjectDone);
  EXPECT_EQ(Form->status->GetCaption(), "Drive E removed");
  EXPECT_EQ(Q->GetCells(34, 1), "No");
  EXPECT_EQ(Q->GetCells(34, 2), "Yes");
  EXPECT_EQ(Items(Form->skiplist->GetItems()), (std::vector<std::string>{" ", "/x.avi"}));
  EXPECT_EQ(Items(Form->dvdbox->GetItems()), std::vector<std::string>{""});
  EXPECT_EQ(Items(Pending()), (std::vector<std::string>{"", "/y.avi"}));

  // A stick (no media flag): its removal only sets EjectDone.
  EjectDone = false;
  Form->status->SetCaption("");
  V.dbcv_flags = 0;
  WMDeviceChange(DBT_DEVICEREMOVECOMPLETE, reinterpret_cast<const DEV_BROADCAST_HDR*>(&V));
  EXPECT_TRUE(EjectDone);
  EXPECT_EQ(Form->status->GetCaption(), "");
  WMDeviceChange(DBT_DEVICEARRIVAL, reinterpret_cast<const DEV_BROADCAST_HDR*>(&V));
  EXPECT_EQ(Form->status->GetCaption(), "");
}

}  // namespace
