// Source recognition and naming: the name cleaners, the extension, size and list tests, the
// queue duplicate test, volume names of folders and disc images, and the DVD folder tests.
#include <gtest/gtest.h>

#include <filesystem>

#include "MainFormTestSupport.h"
#include "core/SourceRecognition.h"
#include "tests/support/IsoImages.h"

using mainformtest::TMainFormTest;

namespace {

class SourceNames : public TMainFormTest {};

// CleanName only joins words with blanks and drops the listed marks, keeping case and length;
// CleanTitle also capitalises each word and cuts at 50 characters, as the cases below show.
TEST_F(SourceNames, CleanNameAndCleanTitle)
{
  // 49 letters, a blank, 10 letters: 60 characters. The cut at 50 ends on the blank, which is
  // trimmed, so the title is 49 letters while the name keeps all 60.
  const std::string Sixty = std::string(49, 'a') + " " + std::string(10, 'B');  // a blank at the cut
  const struct {
    std::string Text, Name, Title;
  } Cases[] = {
      {"Holiday_2008-Recorded.[HD]", "Holiday 2008 HD", "Holiday 2008 Hd"},
      {"Recorded Show Recorded", "Show Recorded", "Show Recorded"},
      {"THE big FILM", "THE big FILM", "The Big Film"},
      {"MY_DISC", "MY DISC", "My Disc"},
      {"a<b>c,d\"e'f", "a b c d e f", "A B C D E F"},
      {"   __..--  ", "", ""},
      {"", "", ""},
      // The cut keeps 50 characters and trims a blank left at the cut.
      {Sixty, Sixty, "A" + std::string(48, 'a')},
      // A mark beyond the 50th character is lost at the cut.
      {std::string(50, 'a') + "*", std::string(50, 'a') + "*", "A" + std::string(49, 'a')},
      // Only A-Z change case; multi-byte characters count as one and are never split.
      {"\xc3\xa9t\xc3\xa9 \xc3\x89T\xc3\x89", "\xc3\xa9t\xc3\xa9 \xc3\x89T\xc3\x89", "\xc3\xa9t\xc3\xa9 \xc3\x89t\xc3\x89"},
      {"\xff\xfe_bad", "\xff\xfe bad", "\xff\xfe Bad"},
  };
  for (const auto& C : Cases) {
    EXPECT_EQ(CleanName(C.Text), C.Name) << C.Text;
    EXPECT_EQ(CleanTitle(C.Text), C.Title) << C.Text;
  }
  // 60 two-byte characters are 120 bytes; the title keeps 50 characters, the first 100 bytes, and
  // only A-Z would change case.
  std::string Accents;
  for (int I = 0; I < 60; ++I) Accents += "\xc3\xa9";
  EXPECT_EQ(CleanTitle(Accents), Accents.substr(0, 100));
  // A 10000-character word: the title is its first 50 characters with the first made upper case,
  // while the name is never cut.
  const std::string Long(10000, 'x');
  EXPECT_EQ(CleanTitle(Long), "X" + std::string(49, 'x'));
  EXPECT_EQ(CleanName(Long), Long);
}

TEST_F(SourceNames, TheCleanersReplaceTheCharactersOfTheirEdits)
{
  // The edit's text takes the place of the default marks: '#' becomes a blank, and the apostrophe,
  // a blank in the first test, now stays.
  Form->Edit3->SetText("#");
  EXPECT_EQ(CleanName("a#b'c"), "a b'c");
}

// The extension is what follows the last dot, in lower case with any trailing quote kept; a path
// without a dot, or an empty one, has none.
TEST_F(SourceNames, ExtensionTests)
{
  const struct {
    const char* Path;
    bool Video, Image, Wmv;
    const char* Ext;
  } Cases[] = {
      {"/v/a.MKV", true, false, false, "mkv"},     {"/v/a.b.avi", true, false, true, "avi"},
      {"/v/rec.dvr-ms", true, false, false, "dvr-ms"}, {"/v/disc.ISO", false, true, false, "iso"},
      {"/v/a.wmv\"", false, false, true, "wmv\""}, {"/v/notes.txt", false, false, false, "txt"},
      {"/v/noext", false, false, false, ""},       {"", false, false, false, ""},
  };
  for (const auto& C : Cases) {
    EXPECT_EQ(LowerExtNoDot(C.Path), C.Ext) << C.Path;
    EXPECT_EQ(IsVideoExtension(C.Path), C.Video) << C.Path;
    EXPECT_EQ(IsDiscImageExtension(C.Path), C.Image) << C.Path;
    EXPECT_EQ(IsWmvSourceExtension(C.Path), C.Wmv) << C.Path;
  }
  // An item written in upper case (as a user's supported_vid.txt may hold) never matches.
  Form->subVid->GetItems()->Clear();
  Form->subVid->GetItems()->Add("MKV");
  EXPECT_FALSE(IsVideoExtension("/v/a.MKV"));
}

// The limits lie on exact byte counts: over 1024000 bytes a file counts as produced, over
// 921600000 as large.
TEST_F(SourceNames, SizeLimitsOfLargeAndProducedFiles)
{
  namespace fs = std::filesystem;
  const struct {
    std::uintmax_t Size;
    bool Large, Produced;
  } Cases[] = {{1024000, false, false},
               {1024001, false, true},
               {921600000, false, true},
               {921600001, true, true},
               {5000000000ull, true, true}};
  for (const auto& C : Cases) {
    const std::string F = Dir + "f" + std::to_string(C.Size);
    WriteBytes(F, "");
    fs::resize_file(F, C.Size);  // sparse
    EXPECT_EQ(IsLargeFile(F), C.Large) << C.Size;
    EXPECT_EQ(IsFileOverLimit(F, false), C.Produced) << C.Size;
    // With the second argument true, every size here counts, and so does a missing file.
    EXPECT_TRUE(IsFileOverLimit(F, true));
  }
  fs::create_directory(Dir + "folder");
  EXPECT_FALSE(IsLargeFile(Dir + "folder"));
  EXPECT_FALSE(IsFileOverLimit(Dir + "folder", false));
  EXPECT_FALSE(IsLargeFile(Dir + "missing"));
  EXPECT_FALSE(IsFileOverLimit(Dir + "missing", false));
  EXPECT_TRUE(IsFileOverLimit(Dir + "missing", true));
  // The default second argument behaves like false until the file-in-use check is switched off.
  EXPECT_FALSE(IsFileOverLimit(Dir + "missing"));
  Form->finuse->SetChecked(true);  // "Ignore file-in-use check"
  EXPECT_TRUE(IsFileOverLimit(Dir + "missing"));
}

// A disc image is a DVD by what its file system holds, whatever its size; only an image whose
// file system cannot be read goes by the size.
TEST_F(SourceNames, ADiscImageIsADvdByItsContentAndOnlyUnreadOnesBySize)
{
  namespace fs = std::filesystem;
  // A readable image whose file system holds only a photo folder, never a DVD.
  const std::string Files = qvtest::IsoImage({{"PHOTOS/A.JPG", "jpeg"}});
  const struct {
    const char* Name;
    std::string Bytes;
    std::uintmax_t Size;  // 0: as written; else made this large (sparse)
    bool Dvd;
  } Cases[] = {
      {"small.iso", qvtest::DvdVideoIsoImage(), 0, true},
      {"large.iso", qvtest::DvdVideoIsoImage(), 4000000000ull, true},
      {"photos.iso", Files, 0, false},
      {"backup.iso", Files, 4000000000ull, false},
      {"noise.img", std::string(100000, 'x'), 0, false},
      {"raw.bin", "", 921600001, true},
      {"raw.img", "", 921600000, false},
  };
  for (const auto& C : Cases) {
    WriteBytes(Dir + C.Name, C.Bytes);
    if (C.Size) fs::resize_file(Dir + C.Name, C.Size);
    EXPECT_EQ(IsDvdImage(Dir + C.Name), C.Dvd) << C.Name;
  }
  // A folder whose name ends in .iso is no image, even with VIDEO_TS inside, and neither is a
  // missing path.
  fs::create_directories(Dir + "folder.iso/VIDEO_TS");
  EXPECT_FALSE(IsDvdImage(Dir + "folder.iso"));
  EXPECT_FALSE(IsDvdImage(Dir + "missing.iso"));
}

// NotInList wants an exact, case-sensitive match of a whole item; NotContainedInList is false as
// soon as the text occurs inside an item, so "films" is contained though not listed, and an empty
// text is neither.
TEST_F(SourceNames, ListTests)
{
  TStringList L;
  L.Add("/films/a.avi");
  L.Add("Holiday");
  const struct {
    const char* Text;
    bool NotIn, NotContained;
  } Cases[] = {{"/films/a.avi", false, false}, {"/FILMS/a.avi", true, true}, {"films", true, false},
               {"Holiday 2", true, true},      {"", true, true}};
  for (const auto& C : Cases) {
    EXPECT_EQ(NotInList(C.Text, &L), C.NotIn) << C.Text;
    EXPECT_EQ(NotContainedInList(C.Text, &L), C.NotContained) << C.Text;
  }
}

// The images are made of different sizes: 1000000000 bytes is over the large-file limit, 500000000
// is not, and the tiny one holds a DVD's files.
TEST_F(SourceNames, VolumeNamesOfFoldersAndDiscImages)
{
  namespace fs = std::filesystem;
  fs::create_directories(Dir + "Rips/my_film");
  fs::create_directories(Dir + "Rips/transformers_vanilla/");
  WriteBytes(Dir + "Best.Movie.iso", "");
  fs::resize_file(Dir + "Best.Movie.iso", 1000000000);
  WriteBytes(Dir + "Small.Movie.iso", "");
  fs::resize_file(Dir + "Small.Movie.iso", 500000000);
  WriteBytes(Dir + "Tiny.Disc.iso", qvtest::DvdVideoIsoImage());
  const struct {
    std::string Path;
    const char* Expected;
  } Cases[] = {
      {Dir + "Rips/my_film", "My Film"},
      {Dir + "Rips/my_film/", "My Film"},
      {"\"" + Dir + "Rips/my_film\"", "My Film"},
      {Dir + "Best.Movie.iso", "Best Movie"},
      {Dir + "Small.Movie.iso", "Small Movie Iso"},
      {Dir + "Tiny.Disc.iso", "Tiny Disc"},  // a DVD by its content
      {Dir + "Rips/transformers_vanilla", "Transformers Vanilla*"},
      {Dir + "missing/THE_NAME", "The Name"},
  };
  // Every case is expected to become a capitalised name with blanks for the separators: quotes and
  // a trailing slash leave it unchanged, and a missing folder is named from its last component. An
  // image's extension is dropped only when the image counts as a DVD, so the small image keeps
  // "Iso" as a word.
  for (const auto& C : Cases) EXPECT_EQ(DvdVolumeName(C.Path), C.Expected) << C.Path;
}

TEST_F(SourceNames, StripVideoTsFolder)
{
  const struct {
    const char* Path;
    const char* Expected;
  } Cases[] = {{"/media/DISC/VIDEO_TS", "/media/DISC"},
               {"/media/DISC/video_ts/", "/media/DISC/"},
               {"/media/Disc", "/media/Disc"},
               {"", ""}};
  // The VIDEO_TS component is matched in any case and removed with its leading slash; a slash
  // after it stays.
  for (const auto& C : Cases) EXPECT_EQ(StripVideoTsFolder(C.Path), C.Expected) << C.Path;
}

TEST_F(SourceNames, NotInQueueByPathAndForDiscsByVolumeName)
{
  std::filesystem::create_directories(Dir + "Rips/my_film");
  // Column 2 of a disc's row holds its volume name with a suffix; a disc counts as queued only
  // when both its path and that name match.
  TStringGrid* Q = NewGrid(SourceRowColCount, 4);
  Q->SetCells(scSourcePath, 1, "/Films/Clip.AVI");
  Q->SetCells(scSourcePath, 2, Dir + "Rips/my_film");
  Q->SetCells(scName, 2, "My Film_1");
  Q->SetCells(scSourcePath, 3, Dir + "Rips/other");
  Q->SetCells(scName, 3, "Renamed_1");
  const struct {
    std::string Path;
    const char* Kind;
    bool Expected;
  } Cases[] = {
      {"/films/clip.avi", "vid", false},
      {"/films/clip2.avi", "vid", true},
      {"/films/clip.avi", "dvd", true},      // a disc also needs its volume name in column 2
      {Dir + "Rips/my_film", "dvd", false},
      {Dir + "Rips/my_film*", "dvd", true},  // the mark stays in the path compared
      {Dir + "Rips/other", "dvd", true},     // queued under a name that has changed
      {"/films/clip.avi", "file", true},     // an unknown kind matches nothing
  };
  // File paths match in any case, so the lower-case clip path is found in the first row.
  for (const auto& C : Cases) EXPECT_EQ(NotInQueue(C.Path, C.Kind, Q), C.Expected) << C.Path << " " << C.Kind;
}

TEST_F(SourceNames, DvdFolderTests)
{
  namespace fs = std::filesystem;
  fs::create_directories(Dir + "disc/VIDEO_TS");
  WriteBytes(Dir + "disc/VIDEO_TS/VIDEO_TS.IFO", "x");
  WriteBytes(Dir + "disc/VIDEO_TS/VTS_01_1.VOB", "x");
  WriteBytes(Dir + "disc/VIDEO_TS/VTS_01_2.VOB", "x");
  fs::create_directories(Dir + "plain");
  // Having VIDEO_TS.IFO inside VIDEO_TS makes a folder a DVD folder; an empty folder is not.
  EXPECT_TRUE(FolderHasIfo(Dir + "disc"));
  EXPECT_FALSE(FolderHasIfo(Dir + "plain"));
  EXPECT_FALSE(IsDvdDrive(Dir + "disc"));  // not on an optical drive
  EXPECT_EQ(Form->filelist3->GetItems()->GetCount(), 0);
  std::vector<std::string> Detected;
  // Each title VOB is handed to the callback as a "vid" file in name order, and the IFO is not;
  // filelist3 stays empty both before and after.
  DetectVobFiles(Dir + "disc", [&](const String& File, const String& Kind) {
    Detected.push_back(Kind + " " + File.substr(Dir.size()));
  });
  EXPECT_EQ(Detected, (std::vector<std::string>{"vid disc/VIDEO_TS/VTS_01_1.VOB", "vid disc/VIDEO_TS/VTS_01_2.VOB"}));
  EXPECT_EQ(Form->filelist3->GetItems()->GetCount(), 0);
}

}  // namespace
