// What a disc image holds: a DVD-Video structure in its ISO 9660 or UDF file system, other
// files, or no file system that can be read; and that damaged and crafted images are answered
// after a bounded number of sector reads.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <random>
#include <utility>
#include <vector>

#include "platform/os/DiscImageFiles.h"
#include "tests/support/IsoImages.h"
#include "tests/support/ShellCommands.h"
#include "tests/support/TempDirTest.h"

namespace {

using qvtest::ShellQuoted;

constexpr std::size_t Sector = DiscImageSectorSize;

// Reads Image's sectors, counting them. With Endless, every sector number exists: sector N is
// the image's sector N modulo its count (an image that never ends).
struct TCountingReader {
  const std::string& Image;
  bool Endless = false;
  int Reads = 0;
  TDiscImageContent Content()
  {
    return ReadDiscImageContent([this](std::uint64_t N, unsigned char* Buffer) {
      ++Reads;
      const std::uint64_t Count = Image.size() / Sector;
      if (Count == 0 || (N >= Count && !Endless)) return false;
      std::memcpy(Buffer, Image.data() + (N % Count) * Sector, Sector);
      return true;
    });
  }
};

TDiscImageContent ContentOf(const std::string& Image)
{
  TCountingReader R{Image};
  return R.Content();
}

std::string WithSectorZeroed(std::string Image, std::size_t N)
{
  if ((N + 1) * Sector <= Image.size()) Image.replace(N * Sector, Sector, std::string(Sector, '\0'));
  return Image;
}

class DiscImageFiles : public TTempDirTest {
protected:
  // An image of Folder with both file systems (ISO 9660 and UDF), as disc burning programs
  // write a DVD; "" when genisoimage is missing.
  std::string MadeImage(const std::string& Folder)
  {
    if (qvtest::ProgramOnPath("genisoimage").empty()) return "";
    const std::string Image = Dir + "made.iso";
    const std::string Log = qvtest::CommandOutput("genisoimage -quiet -udf -V DISC -o " + ShellQuoted(Image) + " " +
                                                  ShellQuoted(Folder) + " 2>&1");
    const std::string Bytes = ReadBytes(Image);
    EXPECT_GT(Bytes.size(), 256 * Sector) << Log;
    return Bytes;
  }
  std::string DvdFolder()
  {
    const std::string Folder = Dir + "disc/";
    std::filesystem::create_directories(Folder + "VIDEO_TS");
    std::filesystem::create_directories(Folder + "AUDIO_TS");
    WriteBytes(Folder + "VIDEO_TS/VIDEO_TS.IFO", qvtest::DvdVideoManagerBytes());
    WriteBytes(Folder + "VIDEO_TS/VTS_01_0.IFO", qvtest::DvdTitleSetBytes());
    WriteBytes(Folder + "VIDEO_TS/VTS_01_1.VOB", std::string(300000, 'v'));
    return Folder;
  }
};

TEST_F(DiscImageFiles, ADvdVideoStructureIsFoundInEitherFileSystem)
{
  using C = TDiscImageContent;
  const std::string Small = qvtest::DvdVideoIsoImage();
  // The same folder, its video manager file not a DVD's.
  const std::string NoManager = qvtest::IsoImage({{"VIDEO_TS/VIDEO_TS.IFO", "ifo"}, {"VIDEO_TS/VTS_01_1.VOB", "vob"}});
  const struct {
    const char* Name;
    std::string Image;
    C Content;
  } Cases[] = {
      {"a DVD folder's image", Small, C::DvdVideo},
      {"lower-case names", qvtest::IsoImage({{"video_ts/video_ts.ifo", qvtest::DvdVideoManagerBytes()}}), C::DvdVideo},
      {"the video manager file in the root", qvtest::IsoImage({{"VIDEO_TS.IFO", qvtest::DvdVideoManagerBytes()}}), C::Files},
      {"a manager file that is none", NoManager, C::Files},
      {"photos", qvtest::IsoImage({{"PHOTOS/A.JPG", "jpeg"}, {"README.TXT", "text"}}), C::Files},
      {"no file system", std::string(40 * Sector, 'x'), C::Unknown},
      {"an empty file", "", C::Unknown},
      {"cut after the volume descriptor", Small.substr(0, 18 * Sector), C::Unknown},
      {"cut after the root folder", Small.substr(0, 19 * Sector), C::Files},
      {"no terminator and no primary descriptor", WithSectorZeroed(WithSectorZeroed(Small, 16), 17), C::Unknown},
  };
  for (const auto& Case : Cases) EXPECT_EQ(ContentOf(Case.Image), Case.Content) << Case.Name;

  // Written to a file and read from there; a folder or a missing file holds nothing.
  WriteBytes(Dir + "small.iso", Small);
  EXPECT_EQ(DiscImageContent(Dir + "small.iso"), C::DvdVideo);
  EXPECT_EQ(DiscImageContent(Dir), C::Unknown);
  EXPECT_EQ(DiscImageContent(Dir + "missing.iso"), C::Unknown);
}

TEST_F(DiscImageFiles, ImagesOfBurningProgramsAreReadThroughIsoAndUdf)
{
  using C = TDiscImageContent;
  const std::string Dvd = MadeImage(DvdFolder());
  if (Dvd.empty()) GTEST_SKIP() << "genisoimage is not installed: no image is made";
  EXPECT_EQ(ContentOf(Dvd), C::DvdVideo);
  EXPECT_EQ(ContentOf(WithSectorZeroed(Dvd, 16)), C::DvdVideo) << "UDF alone";
  EXPECT_EQ(ContentOf(WithSectorZeroed(Dvd, 256)), C::DvdVideo) << "ISO 9660 alone";
  EXPECT_EQ(ContentOf(WithSectorZeroed(WithSectorZeroed(Dvd, 16), 256)), C::Unknown);

  std::filesystem::remove_all(Dir + "disc/VIDEO_TS");
  WriteBytes(Dir + "disc/notes.txt", "notes");
  const std::string Data = MadeImage(Dir + "disc/");
  EXPECT_EQ(ContentOf(Data), C::Files);
  EXPECT_EQ(ContentOf(WithSectorZeroed(Data, 16)), C::Files) << "UDF alone";
}

// Sizes and places an image names are not trusted: a folder claiming 4 GiB is read up to
// 256 KiB, and damaged bytes anywhere in the file systems' records end after a few reads, with
// an answer, also where every sector an image names exists.
TEST_F(DiscImageFiles, DamagedImagesAreAnsweredAfterFewReads)
{
  std::string Image = MadeImage(DvdFolder());
  if (Image.empty()) Image = qvtest::DvdVideoIsoImage();
  // The root folder's size at its largest, in both byte orders.
  std::string Huge = Image;
  std::memset(&Huge[16 * Sector + 156 + 10], 0xFF, 8);
  TCountingReader HugeRoot{WithSectorZeroed(Huge, 256), true};
  EXPECT_EQ(HugeRoot.Content(), TDiscImageContent::DvdVideo);
  EXPECT_LE(HugeRoot.Reads, 128 + 32);

  std::mt19937 Random(92);
  const std::size_t Metadata = std::min<std::size_t>(Image.size() / Sector, 300);
  int MostReads = 0;
  // Each round damages the image in place and puts the bytes back after (a copy of the whole
  // image per round costs more than the reading it tests).
  std::string& Damaged = Image;
  for (int Round = 0; Round < 3000; ++Round) {
    std::vector<std::pair<std::size_t, char>> Kept;
    const int Changes = 1 + static_cast<int>(Random() % 8);
    for (int I = 0; I < Changes; ++I) {
      const std::size_t At = Random() % (Metadata * Sector);
      Kept.emplace_back(At, Damaged[At]);
      Damaged[At] = static_cast<char>(Random() % 4 == 0 ? 0xFF : Random() & 0xFF);
    }
    TCountingReader R{Damaged, Round % 2 == 0};
    R.Content();
    MostReads = std::max(MostReads, R.Reads);
    for (auto K = Kept.rbegin(); K != Kept.rend(); ++K) Damaged[K->first] = K->second;
  }
  EXPECT_LE(MostReads, 2 * (128 + 32));
}

}  // namespace
