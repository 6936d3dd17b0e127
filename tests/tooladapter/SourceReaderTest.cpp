// The one decision of which reader hands a mencoder line its source: ffmpeg, mplayer's dump of a
// DVD title read by ffmpeg, mencoder itself, or none (the line refused with the reason), by the
// kind of line and what has been found of its source; and the one ladder a title line falls
// back by where its dump cannot be placed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/os/CommandLine.h"
#include "tools/adapter/SourceReader.h"
#include "tools/adapter/ToolPlanParts.h"

using namespace qv::tools;

namespace {

using TPictures = TSourceFindings::TPictures;
using TDump = TSourceFindings::TTitleDump;

TOptionList LineOf(const std::string& Args)
{
  std::vector<std::string> Argv;
  for (const String& A : qv::os::SplitCommandLine(Args)) Argv.push_back(A);
  return MencoderOptions(Argv);
}

const char* NameOf(TSourceReader Reader)
{
  switch (Reader) {
    case TSourceReader::Mencoder: return "mencoder";
    case TSourceReader::Ffmpeg: return "ffmpeg";
    case TSourceReader::TitleDump: return "title dump";
    case TSourceReader::Refused: return "refused";
  }
  return "?";
}

}  // namespace

// A file whose pictures are encoded goes through ffmpeg unless ffprobe finds no pictures in it;
// every other kind of file line is mencoder's own.
TEST(SourceReader, WhichFileLinesGoThroughFfmpeg)
{
  const struct {
    const char* Line;
    TPictures Pictures;
    TSourceReader Reader;
  } Cases[] = {
      {"/v/a.mkv -ovc lavc -oac mp3lame -o /o/a.avi", TPictures::Unknown, TSourceReader::Ffmpeg},
      {"/v/a.mkv -ovc lavc -oac mp3lame -o /o/a.avi", TPictures::Some, TSourceReader::Ffmpeg},
      // A sound alone, or a source ffprobe cannot read.
      {"/v/a.mkv -ovc lavc -oac mp3lame -o /o/a.avi", TPictures::None, TSourceReader::Mencoder},
      {"-demuxer lavf /v/a.mkv -ss 3 -endpos 4 -ovc lavc -oac copy -o /o/a.avi", TPictures::Some, TSourceReader::Ffmpeg},
      {"-demuxer avi /v/a.avi -ovc lavc -oac mp3lame -o /o/a.avi", TPictures::Some, TSourceReader::Mencoder},
      // A sample cut, a cut by pictures, a copy of the pictures, a sound kept alone.
      {"-frames 5 -ss 2 -oac mp3lame -ovc lavc /v/a.mkv -o /w/temp/temp.avi", TPictures::Some, TSourceReader::Mencoder},
      {"/v/a.mkv -frames 500 -ovc lavc -oac mp3lame -o /o/a.avi", TPictures::Some, TSourceReader::Mencoder},
      {"/v/a.mkv -ovc copy -oac mp3lame -o /o/a.avi", TPictures::Some, TSourceReader::Mencoder},
      {"/v/a.mkv -ovc lavc -oac mp3lame -of rawaudio -o /o/a.mp3", TPictures::Some, TSourceReader::Mencoder},
      // A cut not in seconds, or of no length.
      {"/v/a.mkv -ss 10mb -ovc lavc -oac mp3lame -o /o/a.avi", TPictures::Some, TSourceReader::Mencoder},
      {"/v/a.mkv -endpos 0 -ovc lavc -oac mp3lame -o /o/a.avi", TPictures::Some, TSourceReader::Mencoder},
      // Anything but one file.
      {"/v/a.mkv /v/b.mkv -ovc lavc -oac mp3lame -o /o/a.avi", TPictures::Some, TSourceReader::Mencoder},
      {"http://h/a.mkv -ovc lavc -oac mp3lame -o /o/a.avi", TPictures::Some, TSourceReader::Mencoder},
      {"-ovc lavc -oac mp3lame -o /o/a.avi", TPictures::Some, TSourceReader::Mencoder},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Line);
    TSourceFindings Found;
    Found.Pictures = C.Pictures;
    const TSourceReading Reading = SourceReaderOf(LineOf(C.Line), Found);
    EXPECT_STREQ(NameOf(Reading.Reader), NameOf(C.Reader));
    EXPECT_EQ(Reading.Why, "");
    if (C.Reader == TSourceReader::Ffmpeg) {
      EXPECT_EQ(Reading.Source, "/v/a.mkv");
    }
  }
}

// A DVD title is read from mplayer's dump of it, from any chapter or time, whatever its
// pictures; what only mencoder's own reading takes is refused from a later chapter or a time
// inside the title, with the reason, and read by mencoder from the title's start.
TEST(SourceReader, WhichTitleLinesAreReadFromTheirDump)
{
  const struct {
    const char* Line;
    TSourceReader Reader;
  } Cases[] = {
      {"-dvd-device /d dvd://2 -ovc xvid -oac mp3lame -o /o/a.avi", TSourceReader::TitleDump},
      {"-dvd-device /d dvdnav://2 -chapter 2-3 -ss 3 -endpos 9 -ovc lavc -oac copy -of mpeg -o /o/a.mpg",
       TSourceReader::TitleDump},
      // The sound kept alone: the chapters' own sound, from the dump.
      {"-dvd-device /d dvd://2 -chapter 3 -ovc copy -oac mp3lame -of rawaudio -o /o/a.mp3", TSourceReader::TitleDump},
      // Not without its device, nor with a demuxer of the line's own.
      {"dvd://2 -ovc xvid -oac mp3lame -o /o/a.avi", TSourceReader::Mencoder},
      {"-dvd-device /d dvd://2 -demuxer mpegps -ovc xvid -oac mp3lame -o /o/a.avi", TSourceReader::Mencoder},
      {"-dvd-device /d dvd://2 -demuxer mpegps -chapter 2 -ovc xvid -oac mp3lame -o /o/a.avi", TSourceReader::Refused},
      // A copy of the pictures: mencoder's, right from the title's start only.
      {"-dvd-device /d dvd://2 -ovc copy -oac copy -o /o/a.avi", TSourceReader::Mencoder},
      {"-dvd-device /d dvd://2 -chapter 1-2 -ovc copy -oac copy -o /o/a.avi", TSourceReader::Mencoder},
      {"-dvd-device /d dvd://2 -chapter 2-3 -ovc copy -oac copy -o /o/a.avi", TSourceReader::Refused},
      {"-dvd-device /d dvd://2 -ss 3 -ovc copy -oac mp3lame -o /o/a.avi", TSourceReader::Refused},
      // A cut by pictures.
      {"-dvd-device /d dvd://2 -chapter 2 -frames 900 -ovc xvid -oac mp3lame -o /o/a.avi", TSourceReader::Refused},
      // A sample cut is mencoder's wherever it is.
      {"-dvd-device /d dvd://2 -ss 30 -frames 5 -ovc lavc -oac mp3lame -o /w/temp/temp.avi", TSourceReader::Mencoder},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Line);
    const TSourceReading Reading = SourceReaderOf(LineOf(C.Line));
    EXPECT_STREQ(NameOf(Reading.Reader), NameOf(C.Reader));
    EXPECT_EQ(Reading.Source.rfind("dvd", 0), 0u) << Reading.Source;
    if (C.Reader == TSourceReader::Refused) {
      EXPECT_NE(Reading.Why.find("right only from the title's start"), std::string::npos) << Reading.Why;
    } else {
      EXPECT_EQ(Reading.Why, "");
    }
  }
}

// Where a title's dump cannot be placed as its line asks, the line falls back by one ladder: the
// dump from the title's start, where the line reads the whole title and needs nothing the dump's
// first packets tell; else mencoder's own reading from the title's start; else the reason.
TEST(SourceReader, TheLadderATitleLineFallsBackBy)
{
  const std::string Title = "-dvd-device /d dvd://2 -ovc xvid -oac mp3lame -o /o/a.avi";
  const std::string Later = "-dvd-device /d dvd://2 -chapter 2-3 -ovc xvid -oac mp3lame -o /o/a.avi";
  const std::string Cut = "-dvd-device /d dvd://2 -ss 3 -endpos 9 -ovc xvid -oac mp3lame -o /o/a.avi";
  const std::string FirstChapter = "-dvd-device /d dvd://2 -chapter 1 -endpos 9 -ovc xvid -oac mp3lame -o /o/a.avi";
  const std::string Subtitled = "-dvd-device /d dvd://2 -sid 0 -ovc xvid -oac mp3lame -o /o/a.avi";
  const std::string Captions = "-dvd-device /d dvd://2 -ovc xvid -oac mp3lame -subcc 1 -o /o/a.avi";
  const std::string LaterSubtitled = "-dvd-device /d dvd://2 -chapter 2 -slang en -ovc xvid -oac mp3lame -o /o/a.avi";
  const std::string LaterCaptions = "-dvd-device /d dvd://2 -ss 3 -ovc xvid -oac mp3lame -subcc 1 -o /o/a.avi";
  const struct {
    const std::string& Line;
    TDump Dump;
    TSourceReader Reader;
  } Cases[] = {
      {Title, TDump::Placed, TSourceReader::TitleDump},
      {Later, TDump::Placed, TSourceReader::TitleDump},
      {Subtitled, TDump::Placed, TSourceReader::TitleDump},
      // Nothing dumps the title: mencoder's own reading from its start, subtitles and captions
      // too; from a later chapter or a cut, the reason.
      {Title, TDump::NoMplayer, TSourceReader::Mencoder},
      {FirstChapter, TDump::NoMplayer, TSourceReader::Mencoder},
      {Subtitled, TDump::NoMplayer, TSourceReader::Mencoder},
      {Captions, TDump::NoMplayer, TSourceReader::Mencoder},
      {Later, TDump::NoMplayer, TSourceReader::Refused},
      {Cut, TDump::NoMplayer, TSourceReader::Refused},
      {LaterSubtitled, TDump::NoMplayer, TSourceReader::Refused},
      // The dump is made but cannot be placed: read whole from its start where the line needs
      // nothing its first packets tell; the captions from mencoder's own reading; the subtitles'
      // stream and colours nowhere.
      {Title, TDump::NoFfprobe, TSourceReader::TitleDump},
      {FirstChapter, TDump::NoFfprobe, TSourceReader::TitleDump},
      {Captions, TDump::NoFfprobe, TSourceReader::Mencoder},
      {Subtitled, TDump::NoFfprobe, TSourceReader::Refused},
      {Later, TDump::NoFfprobe, TSourceReader::Refused},
      {LaterCaptions, TDump::NoFfprobe, TSourceReader::Refused},
      {Title, TDump::NoKeyPicture, TSourceReader::TitleDump},
      {Captions, TDump::NoKeyPicture, TSourceReader::Mencoder},
      {Subtitled, TDump::NoKeyPicture, TSourceReader::Refused},
      {Cut, TDump::NoKeyPicture, TSourceReader::Refused},
      // A whole title needs no chapter times.
      {FirstChapter, TDump::NoChapterTimes, TSourceReader::TitleDump},
      {Subtitled, TDump::NoChapterTimes, TSourceReader::TitleDump},
      {Later, TDump::NoChapterTimes, TSourceReader::Refused},
      {Cut, TDump::NoChapterTimes, TSourceReader::Refused},
      // The disc's subtitles the line shows are not found: the reason, from any chapter.
      {Subtitled, TDump::NoSubtitles, TSourceReader::Refused},
      {LaterSubtitled, TDump::NoSubtitles, TSourceReader::Refused},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Line + " / finding " + std::to_string(static_cast<int>(C.Dump)));
    TSourceFindings Found;
    Found.Title = C.Dump;
    Found.Why = "what kept the dump";
    const TSourceReading Reading = SourceReaderOf(LineOf(C.Line), Found);
    EXPECT_STREQ(NameOf(Reading.Reader), NameOf(C.Reader));
    EXPECT_EQ(Reading.Source, "dvd://2");
    EXPECT_EQ(Reading.Why, C.Reader == TSourceReader::Refused ? "what kept the dump" : "");
  }
}
