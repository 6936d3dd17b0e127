// Which reader hands a mencoder line its source (see SourceReader.h).
#include "tools/adapter/SourceReader.h"

#include <cstdlib>
#include <vector>

#include "tools/adapter/TrimEnd.h"

namespace qv::tools {

namespace {

TSourceReading ReadingBy(TSourceReader Reader, const std::string& Source, const std::string& Why = std::string())
{
  TSourceReading Reading;
  Reading.Reader = Reader;
  Reading.Source = Source;
  Reading.Why = Why;
  return Reading;
}

// A title line that the dump reads from any chapter or time (Found: how far its dump could be
// placed), by the one ladder where it could not be.
TSourceReading TitleReading(const TOptionList& L, const std::string& Title, const TSourceFindings& Found)
{
  using TDump = TSourceFindings::TTitleDump;
  if (Found.Title == TDump::Unknown || Found.Title == TDump::Placed) return ReadingBy(TSourceReader::TitleDump, Title);
  if (Found.Title == TDump::NoSubtitles) return ReadingBy(TSourceReader::Refused, Title, Found.Why);
  const double Start = L.Has("-ss") ? TrimSeconds(L.LastValue("-ss")) : 0;
  const std::string Chapters = L.LastValue("-chapter");
  // The whole title from its start: as mplayer dumps it, and as mencoder reads it right.
  const bool Whole = (Chapters.empty() || Chapters == "1") && Start <= 0;
  // What the dump's first packets tell, which a reading of the whole dump needs: the disc's own
  // subtitles' stream and colours, whether the pictures carry closed captions.
  const bool Subtitled = L.Has("-sid") || L.Has("-slang");
  const bool Captions = L.Has("-subcc");
  if (!Whole) return ReadingBy(TSourceReader::Refused, Title, Found.Why);
  // A whole title needs no chapter times: its dump is read from its start.
  if (Found.Title == TDump::NoChapterTimes) return ReadingBy(TSourceReader::TitleDump, Title);
  // The dump as mplayer writes it, where nothing its first packets tell is needed.
  if (Found.Title != TDump::NoMplayer && !Subtitled && !Captions) return ReadingBy(TSourceReader::TitleDump, Title);
  // mencoder's own reading from the title's start: it draws the closed captions; without mplayer
  // it is the only reading of the title there is, with its subtitles too.
  if (Found.Title == TDump::NoMplayer || !Subtitled) return ReadingBy(TSourceReader::Mencoder, Title);
  return ReadingBy(TSourceReader::Refused, Title, Found.Why);
}

}  // namespace

TSourceReading SourceReaderOf(const TOptionList& L, const TSourceFindings& Found)
{
  const std::vector<std::string> Words = L.Words();
  const std::string Word = Words.size() == 1 ? Words.front() : std::string();
  // A sample of a few pictures at a seek (the crop and preview clips) keeps mencoder's own
  // reading: its first picture is right, and a seek past the end gives no picture.
  const bool Sample = L.Has("-ss") && L.Has("-frames") && std::atoi(L.Value("-frames").c_str()) <= 5;
  // A cut in seconds, which ffmpeg takes: a start from the source's on, a length above none.
  const bool CutInSeconds = (!L.Has("-ss") || TrimSeconds(L.LastValue("-ss")) >= 0) &&
                            (!L.Has("-endpos") || TrimSeconds(L.LastValue("-endpos")) > 0);
  const bool TitleForm = Word.rfind("dvd://", 0) == 0 || Word.rfind("dvdnav://", 0) == 0;
  if (TitleForm) {
    // mencoder's own reading of a title puts a later chapter's sound out of step (the chapter
    // before's sound at its start) and decodes its first AC-3 frames with the two channels apart:
    // a title whose pictures are encoded, or whose sound is kept alone, is read from its dump.
    if (!Sample && L.Has("-dvd-device") && (L.Value("-ovc") != "copy" || L.LastValue("-of") == "rawaudio") &&
        !L.Has("-frames") && CutInSeconds && !L.Has("-demuxer"))
      return TitleReading(L, Word, Found);
    // The rest (a copy of the pictures, a cut in pictures, a demuxer of the line's own) is
    // mencoder's own, right only from the title's start.
    const bool LaterStart = std::atoi(L.LastValue("-chapter").c_str()) > 1 ||
                            (L.Has("-ss") && TrimSeconds(L.LastValue("-ss")) > 0);
    if (!Sample && LaterStart)
      return ReadingBy(TSourceReader::Refused, Word,
                       "mencoder's own reading of a title, which such a line needs, is right only from the title's "
                       "start, not from a later chapter or a time inside it");
    return ReadingBy(TSourceReader::Mencoder, Word);
  }
  if (!Sample && !Word.empty() && L.Value("-ovc") != "copy" && L.LastValue("-of") != "rawaudio" && !L.Has("-frames") &&
      (!L.Has("-demuxer") || L.LastValue("-demuxer") == "lavf") && CutInSeconds &&
      Word.find("://") == std::string::npos && Found.Pictures != TSourceFindings::TPictures::None)
    return ReadingBy(TSourceReader::Ffmpeg, Word);
  return ReadingBy(TSourceReader::Mencoder, Word);
}

}  // namespace qv::tools
