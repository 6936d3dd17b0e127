// Reading a source through ffmpeg for mencoder (see SourceReading.h).
#include "tools/adapter/SourceReading.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

#include "tools/adapter/DvdTitleReading.h"
#include "tools/adapter/FontFamily.h"
#include "tools/adapter/PictureFraming.h"
#include "tools/adapter/PictureShape.h"
#include "tools/adapter/SourceDemuxer.h"
#include "tools/adapter/SourceReader.h"
#include "tools/adapter/ToolPlanParts.h"
#include "tools/adapter/TrimEnd.h"

namespace qv::tools {

namespace {

// How far before a cut ffmpeg starts reading a transport stream: longer than the distance
// between key pictures of broadcasts and camcorders.
constexpr double TransportSeekLead = 10;

// Whether File begins as the ISO media family (MP4, QuickTime, 3GP) does, with one of the boxes
// such a file starts with: only those hold edit lists.
bool IsIsoMediaFile(const std::string& File)
{
  std::ifstream In(File, std::ios::binary);
  char Head[8] = {};
  if (!In.read(Head, sizeof Head)) return false;
  for (const char* Box : {"ftyp", "moov", "mdat", "free", "skip", "wide", "pnot"})
    if (std::memcmp(Head + 4, Box, 4) == 0) return true;
  return false;
}

// The format of a file that holds a copied sound of frames of the codec ffprobe names, whose
// reader gives the frames whole; "" for other sounds.
std::string FrameFileFormatOf(const std::string& Codec)
{
  if (Codec == "mp3") return "mp3";
  if (Codec == "mp2" || Codec == "mp1") return "mp2";
  if (Codec == "ac3" || Codec == "eac3" || Codec == "dts") return Codec;
  return std::string();
}

template <typename T>
T TrackValue(const std::vector<T>& PerTrack, long Track, T Otherwise)
{
  return Track >= 0 && static_cast<std::size_t>(Track) < PerTrack.size() ? PerTrack[static_cast<std::size_t>(Track)]
                                                                          : Otherwise;
}

// What the mencoder line asks of the reading, worked out once for every process and step.
struct TReading {
  bool Title = false;       // a DVD title, dumped by mplayer
  double Start = 0;         // the cut's start, seconds
  double Length = 0;        // the cut's length; 0 for none
  double Seek = 0;          // where ffmpeg's seek lands before the cut's start (a transport stream)
  bool Sound = false;       // the line encodes or copies a sound
  bool SoundCopied = false;
  // The line keeps the sound alone ("-of rawaudio"): mencoder is handed pictures it does not
  // encode, as small as they come, and no subtitles.
  bool SoundAlone = false;
  long Track = 0;           // the sound track's number among the source's sound tracks
  double SoundStart = 0;    // where the sound starts in what ffmpeg hands on
  std::string Rate;         // the pictures' steady rate; "" for a title's own
  // A copied sound leaves out what an edit list hides before the source's start.
  bool DropsHiddenSound = false;
  std::string SoundFile;    // a copied sound of frames taken into a file of its own; "" for none
  std::string Kind;         // that file's format
  std::string ReadKind;     // the format ffmpeg reads it as
  bool SoundFromFile = false;  // the reading takes the sound from that file
  int SoundPipe = -1;          // the pipe that file comes through, from a take beside the reading
  // The subtitles ffmpeg draws: text, by the subtitles filter after the framing (at the size the
  // output shows them); or the pictures of the source's subtitle track of this number, laid over
  // the source's pictures before the framing (they are drawn for the source's size). "" and -1
  // for none.
  std::string TextSubtitles;
  int PictureSubtitles = -1;
  // A DVD title's subpicture stream (0 to 31) laid over its pictures the same way; -1 for none.
  int TitleSubtitles = -1;
  // A VobSub file's index (".idx"), read by ffmpeg as a second source of subtitle pictures laid
  // over the source's like a track's; "" for none.
  std::string VobSubIndex;
  std::string CaptionsFile;  // the closed captions ffmpeg took out of the source; "" for none
  int Pipe = -1;            // ffmpeg's pipe to mencoder
  int DumpPipe = -1;        // mplayer's dump of a title to ffmpeg
};

// Whether ffprobe's codec name is one of subtitles held as pictures (a DVD's, a Blu-ray's, DVB's,
// DivX's), which ffmpeg lays over the pictures rather than drawing as text.
bool IsPictureSubtitleCodec(const std::string& Codec)
{
  for (const char* C : {"dvd_subtitle", "hdmv_pgs_subtitle", "dvb_subtitle", "xsub"})
    if (Codec == C) return true;
  return false;
}

// Text as one value of a filter's options: quoted whole, a quote closed, written escaped and
// opened again.
std::string FilterOptionValue(const std::string& Text)
{
  std::string Quoted = "'";
  for (const char C : Text) Quoted += C == '\'' ? std::string("'\\''") : std::string(1, C);
  return Quoted + "'";
}

// A filter's options as they stand in a filter chain: every character the chain's own reading
// takes as its own escaped.
std::string FilterChainText(const std::string& Options)
{
  std::string Escaped;
  for (const char C : Options) {
    if (C != '\0' && std::strchr("\\'[],;", C)) Escaped += '\\';
    Escaped += C;
  }
  return Escaped;
}

// The subtitles filter's options that draw text as mencoder's line L asks: in the font it names
// ("-font", a font file whose family the filter finds among the fonts of its folder, or a
// family's name), at the size it names ("-subfont-text-scale", in hundredths of the picture's
// height, as the filter's 288 lines of height count it); "" where it names neither.
std::string TextStyleOptions(const TOptionList& L)
{
  std::string Options, Style;
  const std::string Font = L.LastValue("-font");
  const std::string Family = Font.empty() ? std::string() : FontFamilyName(Font);
  if (!Family.empty()) {
    const std::size_t Slash = Font.find_last_of('/');
    Options += ":fontsdir=" + FilterOptionValue(Slash == std::string::npos ? "." : Slash == 0 ? "/" : Font.substr(0, Slash));
    Style = "FontName=" + Family;
  } else if (!Font.empty() && Font.find('/') == std::string::npos && Font.find_first_of(",=") == std::string::npos) {
    Style = "FontName=" + Font;
  }
  const double Scale = L.Has("-subfont-text-scale") ? std::atof(L.LastValue("-subfont-text-scale").c_str()) : 0;
  if (Scale > 0 && Scale <= 100)
    Style += std::string(Style.empty() ? "" : ",") + "FontSize=" + std::to_string(std::lround(Scale * 2.88));
  if (!Style.empty()) Options += ":force_style=" + FilterOptionValue(Style);
  return Options;
}

// The subtitles filter that draws the text subtitles of File (of its subtitle track Track where
// Track is not negative) in the style Style (TextStyleOptions), for pictures whose times count
// from Shift seconds on the subtitles' clock (before it, where Shift is negative): the filter
// reads the subtitles' times as the file holds them.
std::string TextSubtitleFilter(const std::string& File, long Track, double Shift, const std::string& Style)
{
  std::string Options = "filename=" + FilterOptionValue("file:" + File);
  if (Track >= 0) Options += ":si=" + std::to_string(Track);
  Options += Style;
  const std::string Draw = "subtitles=" + FilterChainText(Options);
  if (Shift == 0) return Draw;
  const std::string By = FfmpegSeconds(std::fabs(Shift));
  const char* To = Shift > 0 ? "+" : "-";
  const char* Back = Shift > 0 ? "-" : "+";
  return "setpts=PTS" + std::string(To) + By + "/TB," + Draw + ",setpts=PTS" + Back + By + "/TB";
}

// The index of the VobSub file Name names: its ".idx" beside the ".sub" it names, or the name
// itself with ".idx" after it (mencoder's "-vobsub" takes the two files' common name).
std::string VobSubIndexOf(const std::string& Name)
{
  if (EndsWithNoCase(Name, ".idx")) return Name;
  if (EndsWithNoCase(Name, ".sub")) return Name.substr(0, Name.size() - 4) + ".idx";
  return Name + ".idx";
}

// Where the sound starts in what ffmpeg hands on (both streams from the cut's start): a copied
// sound's first whole frame after the cut, where it does not start later still.
double SoundStartOf(const TToolPlan& Plan, long Track, double Start, bool SoundCopied)
{
  const double Lead = TrackValue(Plan.SoundLeads, Track, 0.0);
  const double CutStart = TrackValue(Plan.CutSoundStarts, Track, 0.0);
  return std::max({Lead - Start, SoundCopied ? CutStart : 0.0, 0.0});
}

TReading ReadingOf(const TToolPlan& Plan, const TOptionList& L, const std::string& Temp)
{
  TReading R;
  R.CaptionsFile = Plan.DrawsCaptions && !Temp.empty() ? Temp + "/captions.ass" : std::string();
  R.Title = !Plan.DvdTitleSource.empty();
  // A title's chapters and cut: where they are in mplayer's dump (DvdTitleReading.h).
  const bool Ranged = R.Title && !Plan.DvdDumpChapters.empty();
  R.Start = Ranged ? Plan.DvdKeepFrom : L.Has("-ss") ? TrimSeconds(L.LastValue("-ss")) : 0;
  R.Length = Ranged ? Plan.DvdKeepLength : L.Has("-endpos") ? TrimSeconds(L.LastValue("-endpos")) : 0;
  R.Sound = !L.Has("-nosound");
  // ffmpeg times what it reads of a dump from the earliest packet of the streams it reads: the
  // dump's start (as the places found in it count) where it reads the sound or the subtitles'
  // lead pack, the dump's first picture where it reads the pictures alone.
  const bool FromDumpStart = R.Sound || (Plan.DvdSubtitleStream >= 0 && !Plan.DvdSubtitleLead.empty());
  const double ReadFrom = R.Title && !FromDumpStart ? Plan.DvdPicturesLead : 0;
  if (Ranged) R.Start = std::max(0.0, R.Start - ReadFrom);
  R.SoundCopied = R.Sound && L.LastValue("-oac") == "copy";
  R.SoundAlone = L.LastValue("-of") == "rawaudio";
  R.Track = L.Has("-aid") ? WholeNumber(L.LastValue("-aid"), 0) : 0;
  // A title's copied sound starts where its first whole frame after the reading's start does.
  R.SoundStart = R.Title && R.SoundCopied ? Plan.DvdCopiedSoundStart : SoundStartOf(Plan, R.Track, R.Start, R.SoundCopied);
  R.Rate = L.LastValue("-ofps");
  if (R.Rate.empty()) R.Rate = Plan.TimerRate;
  if (R.Rate.empty()) R.Rate = L.LastValue("-fps");
  // A DVD title's pictures come at their disc's own rate.
  if (R.Rate.empty() && !R.Title) R.Rate = "25";
  // A transport stream has no index: a seek lands where the clock passes the time, and the
  // pictures start at the next key picture after it, up to a second or two later in a broadcast
  // (never, where the source has one key picture at its start). It is read from TransportSeekLead
  // seconds before the cut, and the rest up to the cut is decoded and dropped.
  // A title's dump comes through a pipe, which cannot seek, and pictures without times give a
  // seek nothing to find (ffmpeg's seek in them fails, and it hands on no picture at all): they
  // are decoded and dropped up to the start the same way, from the start.
  R.Seek = R.Title || Plan.PicturesUntimed                             ? 0
           : R.Start > 0 && IsTransportStreamFile(Plan.TimingSource) ? std::max(0.0, R.Start - TransportSeekLead)
                                                                     : R.Start;
  // A copied sound starts with its first frame at or after the cut, and leaves out what an edit
  // list hides before the source's start (the frames before either would be put at the start,
  // the sound early by as much); elsewhere its first frame stays, the encoder's own start.
  R.DropsHiddenSound = R.Start > 0 || IsIsoMediaFile(Plan.TimingSource);
  // A copied sound of frames, first taken whole into a file of its own kind (SourceReading.h):
  // for mencoder to copy, or for the join of a sound copied into mencoder's AVI.
  const bool Copies = R.SoundCopied || !Plan.CopiedSoundSource.empty();
  const std::string Codec = Copies ? TrackValue(Plan.SoundCodecs, R.Track, std::string()) : std::string();
  R.Kind = Temp.empty() ? std::string() : FrameFileFormatOf(Codec);
  R.SoundFile = R.Kind.empty() ? std::string() : Temp + "/sound." + R.Kind;
  // ffmpeg writes MPEG audio of either layer by its own name and reads both as "mp3".
  R.ReadKind = R.Kind == "mp2" ? "mp3" : R.Kind;
  R.SoundFromFile = R.SoundCopied && !R.SoundFile.empty();
  // The subtitle track the line shows ("-sid", numbered among the source's subtitle tracks), else
  // its subtitle file ("-sub"), drawn by ffmpeg: mencoder gets the pictures with them. A track
  // the source does not hold shows nothing, as with mencoder.
  const long Subtitle = L.Has("-sid") ? WholeNumber(L.LastValue("-sid"), -1) : -1;
  const std::string SubtitleCodec = TrackValue(Plan.SubtitleCodecs, Subtitle, std::string());
  if (!R.Title && !R.Rate.empty() && IsPictureSubtitleCodec(SubtitleCodec))
    R.PictureSubtitles = static_cast<int>(Subtitle);
  else if (!R.Title && !SubtitleCodec.empty())
    R.TextSubtitles = TextSubtitleFilter(Plan.TimingSource, Subtitle, R.Seek + Plan.SourceStart, TextStyleOptions(L));
  else if (!R.Title && L.Has("-sub"))
    R.TextSubtitles = TextSubtitleFilter(L.LastValue("-sub"), -1, R.Seek, TextStyleOptions(L));
  else if (!R.Title && !R.Rate.empty() && L.Has("-vobsub"))
    R.VobSubIndex = VobSubIndexOf(L.LastValue("-vobsub"));
  // Closed captions, timed from the source's first picture, over any other subtitles. A title's
  // are timed from its dump's first key picture: ffmpeg's reading of the dump times the pictures
  // from the dump's start (its earliest packet, of a stream it reads) whatever its cut, where it
  // reads a sound; from its pictures' start (that key picture) where it reads the pictures alone.
  const double CaptionsShift = !R.Title ? R.Seek : ReadFrom - Plan.DvdKeyPictureLead;
  if (!R.CaptionsFile.empty())
    R.TextSubtitles +=
        (R.TextSubtitles.empty() ? "" : ",") + TextSubtitleFilter(R.CaptionsFile, -1, CaptionsShift, TextStyleOptions(L));
  // A title's, as found before the plan ran (DvdTitleReading.h).
  if (R.Title && Plan.DvdSubtitleStream >= 0 && !Plan.DvdSubtitleLead.empty()) R.TitleSubtitles = Plan.DvdSubtitleStream;
  if (R.SoundAlone) {
    R.TextSubtitles.clear();
    R.PictureSubtitles = R.TitleSubtitles = -1;
    R.VobSubIndex.clear();
    R.CaptionsFile.clear();
  }
  return R;
}

// The sound ffmpeg hands on: from its own file, copied as the source holds it, or decoded.
void AddSoundReading(std::vector<std::string>& Read, const TToolPlan& Plan, const TOptionList& L, const TReading& R)
{
  if (R.SoundFromFile) {
    // The frames from their file, where they start (the copy puts its lead in the DVD's times).
    for (const char* A : {"-map", "1:a:0", "-c:a", "copy"}) Read.push_back(A);
    return;
  }
  if (!R.Sound) return;
  Read.push_back("-map");
  // A title's sound track by its number on the disc ("-aid 128" is the stream 0x80, "-aid 0" the
  // MPEG audio stream 0x1c0).
  char Id[32];
  std::snprintf(Id, sizeof Id, "0:i:0x%lx?", L.Has("-aid") ? DvdSoundStreamId(R.Track) : 0x80L);
  Read.push_back(R.Title ? std::string(Id) : "0:a:" + std::to_string(R.Track < 0 ? 0 : R.Track) + "?");
  if (R.SoundCopied) {
    // As the source holds it (SourceTiming.h).
    for (const char* A : {"-c:a", "copy"}) Read.push_back(A);
    if (R.DropsHiddenSound)
      for (const char* A : {"-copypriorss:a", "0"}) Read.push_back(A);
    return;
  }
  // In floating point, as mencoder's own decoders hand it on: its resampler halves a sound
  // handed to it in 16-bit samples.
  for (const char* A : {"-c:a", "pcm_f32le", "-af"}) Read.push_back(A);
  Read.push_back(std::string(Plan.ClocksApart ? "asetpts=PTS-STARTPTS," : "") + "aresample=async=1:first_pts=0");
  // The channels the line asks of the decoder ("-channels"), as mencoder's own decoder gave
  // them: a mono source asked for six comes as the middle one of six, which the line's
  // mix ("-af pan") then lays where it wants it (mencoder takes six channels in its own order).
  const long Channels = L.Has("-channels") ? WholeNumber(L.LastValue("-channels"), 0) : 0;
  if (Channels > 0) Read.insert(Read.end(), {"-ac", std::to_string(Channels)});
}

// The output that copies the sound from the cut's start for its length into its own file, as
// ffmpeg's options after the source's input.
void AddSoundFileOutput(std::vector<std::string>& A, const TReading& R)
{
  if (R.Start > R.Seek) A.insert(A.end(), {"-ss", FfmpegSeconds(R.Start - R.Seek)});
  if (R.Length > 0) A.insert(A.end(), {"-t", FfmpegSeconds(R.Length)});
  A.insert(A.end(), {"-map", "0:a:" + std::to_string(R.Track), "-c:a", "copy"});
  if (R.DropsHiddenSound) A.insert(A.end(), {"-copypriorss:a", "0"});
  if (R.SoundPipe >= 0)
    A.insert(A.end(), {"-f", R.Kind, "pipe:" + std::to_string(PipeFd(R.SoundPipe))});
  else
    A.insert(A.end(), {"-f", R.Kind, "-y", R.SoundFile});
}

// ffmpeg's line that reads the source into the pipe: the cut, the pictures framed and at the
// steady rate, the sound, as NUT. A sound copied into mencoder's AVI by a later join goes to its
// own file in the same reading.
std::vector<std::string> ReadingLine(const TToolPlan& Plan, const TOptionList& L, const TReading& R,
                                     const TFramingSplit& Framing)
{
  std::vector<std::string> Read = {"-nostdin", "-hide_banner", "-loglevel", "error"};
  if (R.Seek > 0) Read.insert(Read.end(), {"-ss", FfmpegSeconds(R.Seek)});
  // Unturned: the line's own turn turns the pictures once (PictureFraming.h).
  Read.push_back("-noautorotate");
  // "file:" keeps a name with a colon or a leading '-' a plain file name. A DVD title comes as
  // mplayer dumps it, through a pipe of its own.
  if (R.Title) {
    // The disc's subtitles in the title's own colours, which the dump does not hold; only the
    // ones the disc forces where the line asks for those alone.
    if (R.TitleSubtitles >= 0) {
      Read.insert(Read.end(), {"-palette", Plan.DvdSubtitlePalette});
      if (L.Has("-forcedsubsonly")) Read.insert(Read.end(), {"-forced_subs_only", "1"});
    }
    Read.insert(Read.end(), {"-f", "mpeg", "-i", "pipe:" + std::to_string(PipeFd(R.DumpPipe))});
  }
  else
    Read.insert(Read.end(), {"-i", "file:" + Plan.TimingSource});
  if (R.SoundFromFile) {
    // Its file starts at the cut: where the reading starts before it, the file waits as long.
    if (R.Start > R.Seek) Read.insert(Read.end(), {"-itsoffset", FfmpegSeconds(R.Start - R.Seek)});
    Read.insert(Read.end(), {"-f", R.ReadKind, "-i",
                             R.SoundPipe >= 0 ? "pipe:" + std::to_string(PipeFd(R.SoundPipe)) : R.SoundFile});
  }
  // A VobSub file's times count from the source's start, as ffmpeg's reading counts the pictures:
  // it is moved back by as much as the reading starts into the source.
  if (!R.VobSubIndex.empty()) {
    if (R.Seek > 0) Read.insert(Read.end(), {"-itsoffset", FfmpegSeconds(-R.Seek)});
    Read.insert(Read.end(), {"-f", "vobsub", "-i", "file:" + R.VobSubIndex});
  }
  if (R.Start > R.Seek) Read.insert(Read.end(), {"-ss", FfmpegSeconds(R.Start - R.Seek)});
  if (R.Length > 0) Read.insert(Read.end(), {"-t", FfmpegSeconds(R.Length)});
  // The pictures framed as the output needs them (PictureFraming.h), then each at the steady
  // rate's time nearest its own (the rate's own dropping lets the pictures fall up to two behind
  // when it leaves some out, as from 25 to 23.976 a second), from the start of what is read: a
  // first picture that comes after the sound is shown from there, as a player shows it.
  // Clocks a muxer set hours apart: the pictures start where the sound does, with the file.
  const std::string OwnStart = Plan.ClocksApart ? "setpts=PTS-STARTPTS," : "";
  // A title's pictures at their own rate: from their first, or where a place found in the dump
  // puts them (the cut's "-ss" moves both streams alike).
  const std::string OwnTimes = R.Title && !Plan.DvdDumpChapters.empty() ? "setpts=PTS" : "setpts=PTS-STARTPTS";
  const std::string Timed = R.Rate.empty() ? OwnTimes : "fps=" + R.Rate + ":start_time=0";
  const std::string SubtitlePictures =
      R.TitleSubtitles >= 0      ? "[0:i:" + std::to_string(0x20 + R.TitleSubtitles) + "]"  // by its number on the disc
      : R.PictureSubtitles >= 0  ? "[0:s:" + std::to_string(R.PictureSubtitles) + "]"
      : !R.VobSubIndex.empty() ? "[" + std::string(R.SoundFromFile ? "2" : "1") + ":s:0]"
                                 : std::string();
  if (!SubtitlePictures.empty()) {
    // The subtitle track's pictures over the source's, each from its time until the next clears
    // it; the pictures at the steady rate first, as the overlay ends its stream with its last
    // picture's start (the steady rate would leave that picture out).
    Read.insert(Read.end(), {"-filter_complex", "[0:V:0]" + OwnStart + Timed + "[timed];[timed]" + SubtitlePictures +
                                                    "overlay=eof_action=pass" +
                                                    (Framing.ReaderFilters.empty() ? "" : "," + Framing.ReaderFilters) +
                                                    (R.TextSubtitles.empty() ? "" : "," + R.TextSubtitles) +
                                                    "[pictures]",
                             "-map", "[pictures]"});
  } else {
    // A sound alone: the pictures mencoder needs beside it but leaves out, as small as they go.
    const std::string Framed = R.SoundAlone ? "scale=16:16" : Framing.ReaderFilters;
    Read.insert(Read.end(), {"-map", "0:V:0", "-vf",
                             OwnStart + (Framed.empty() ? std::string() : Framed + ",") +
                                 (R.TextSubtitles.empty() ? std::string() : R.TextSubtitles + ",") + Timed});
  }
  for (const char* A : {"-c:v", "rawvideo", "-pix_fmt", "yuv420p", "-fps_mode", "cfr"}) Read.push_back(A);
  if (!R.Rate.empty()) Read.insert(Read.end(), {"-r", R.Rate});
  AddSoundReading(Read, Plan, L, R);
  Read.insert(Read.end(), {"-f", "nut", "pipe:" + std::to_string(PipeFd(R.Pipe))});
  if (!R.SoundFile.empty() && !R.SoundFromFile) AddSoundFileOutput(Read, R);
  return Read;
}

// The ffmpeg beside the reading that copies the sound from the cut's start for its length, in
// the frames of its own kind, into the pipe the reading takes it from.
TToolProcess SoundTake(const TToolPlan& Plan, const TReading& R)
{
  std::vector<std::string> A = {"-nostdin", "-hide_banner", "-loglevel", "error"};
  if (R.Seek > 0) A.insert(A.end(), {"-ss", FfmpegSeconds(R.Seek)});
  A.insert(A.end(), {"-i", "file:" + Plan.TimingSource});
  AddSoundFileOutput(A, R);
  return {"ffmpeg", A, {R.SoundPipe}, {}, false};
}

// mplayer's line that dumps the title (the chapters found before the plan ran, else as the line
// chose them; its angle) as it is, into the dump's pipe; the title alone, as a dvdnav title is
// without the disc's menus. The disc's options leave the mencoder line L.
std::vector<std::string> DvdDumpLine(const TToolPlan& Plan, TOptionList& L, int DumpPipe)
{
  const std::string Number = Plan.DvdTitleSource.substr(Plan.DvdTitleSource.find("://") + 3);
  std::vector<std::string> Dump = {"-nolirc", "-really-quiet", "-dvd-device", L.LastValue("-dvd-device"), "dvd://" + Number};
  if (!Plan.DvdDumpChapters.empty())
    Dump.insert(Dump.end(), {"-chapter", Plan.DvdDumpChapters});
  else if (L.Has("-chapter"))
    Dump.insert(Dump.end(), {"-chapter", L.LastValue("-chapter")});
  if (L.Has("-angle")) Dump.insert(Dump.end(), {"-angle", L.LastValue("-angle")});
  Dump.insert(Dump.end(), {"-dumpstream", "-dumpfile", "/dev/fd/" + std::to_string(PipeFd(DumpPipe))});
  for (const char* O : {"-dvd-device", "-chapter", "-angle", "-alang", "-slang"}) L.Remove(O);
  return Dump;
}

// The step before every other that takes the closed captions out of the source's pictures into
// their own subtitle file, timed from the first picture (ffmpeg's reading of them gives the
// pictures no times of their own: each is given its place at the pictures' rate); no processes
// where the line shows none. A DVD title's come from mplayer's dump of the same chapters the
// reading reads, through a pipe, each at its picture's time on the disc's clock from the dump's
// first key picture (Plan.DvdCaptionsFrom); pictures before it (a stray one mplayer wrote from
// elsewhere in the title, or ones decoded from no key picture) are left out, so that times stay
// as they are (-copyts).
TToolStep CaptionsStep(const TToolPlan& Plan, const TOptionList& L, const TReading& R)
{
  TToolStep Take;
  if (R.CaptionsFile.empty()) return Take;
  std::string Graph;
  if (R.Title) {
    Take.PipeCount = 1;
    Graph = "movie=" + FilterChainText("filename=" + FilterOptionValue("pipe:" + std::to_string(PipeFd(0))) + ":format_name=mpeg") +
            ",setpts=PTS-" + FfmpegSeconds(Plan.DvdCaptionsFrom) + "/TB,select=" + FilterChainText("gte(t,0)") +
            "[out0+subcc]";
  } else {
    Graph = "movie=" + FilterChainText("filename=" + FilterOptionValue("file:" + Plan.TimingSource)) +
            ",setpts=N/FRAME_RATE/TB[out0+subcc]";
  }
  std::vector<std::string> Args = {"-nostdin", "-hide_banner", "-loglevel", "error"};
  if (R.Title) Args.push_back("-copyts");
  Args.insert(Args.end(), {"-f", "lavfi", "-i", Graph, "-map", "0:s", "-c:s", "ass", "-f", "ass", "-y", R.CaptionsFile});
  Take.Processes.push_back({"ffmpeg", Args, {}, R.Title ? std::vector<int>{0} : std::vector<int>{}, false});
  if (R.Title) {
    TOptionList Line = L;
    Take.Processes.push_back({"mplayer", DvdDumpLine(Plan, Line, 0), {0}, {}, false});
  }
  Take.Activity = "taking the closed captions out of the source";
  return Take;
}

// The mencoder line L rewritten to encode what ffmpeg hands on through Pipe: the framing that
// went to ffmpeg leaves its "-vf", and it corrects, skips and repeats nothing of its own. False
// where the line names no source.
bool ReadsThePipe(TOptionList& L, const TFramingSplit& Framing, int Pipe)
{
  // The line's "-aspect" names the source's shape as stored: where the quarter turn now comes
  // before mencoder, the pictures it gets are the other way round.
  if (Framing.ReaderFilters.find("transpose=") != std::string::npos && L.Has("-aspect")) {
    const double Shape = PictureShapeOf(L.LastValue("-aspect"));
    char Turned[32];
    std::snprintf(Turned, sizeof Turned, "%.4f", 1 / Shape);
    if (Shape > 0) L.Set("-aspect", Turned);
  }
  if (L.Has("-vf")) {
    if (Framing.MencoderChain.empty())
      L.Remove("-vf");
    else
      L.Set("-vf", Framing.MencoderChain);
  }
  // mencoder is handed steady times: it corrects nothing, skips and repeats no picture of its
  // own (its correction skipped every tenth picture of a film under a sound it copies).
  L.Remove("-mc");
  L.InsertFront("-mc", "0");
  if (!L.Has("-noskip")) {
    L.SetFlag("-noskip");
    if (L.Has("-o")) L.MoveToEnd(L.Find("-o"));
  }
  const int Source = L.Find("");
  if (Source < 0) return false;
  L.Items[static_cast<std::size_t>(Source)].Value = "/dev/fd/" + std::to_string(PipeFd(Pipe));
  L.InsertFront("-demuxer", "lavf");
  return true;
}

// The copied-sound join of a later step (ffmpeg's Args A): the sound from the cut's own start,
// where ffmpeg began the pictures, or from its own file; its lead goes into the AVI's header.
void JoinCopiedSoundFromTheCut(std::vector<std::string>& A, TToolPlan& Plan, const TReading& R)
{
  for (std::size_t I = 0; I + 1 < A.size(); ++I) {
    if (A[I] != "-i" || A[I + 1] != "file:" + Plan.CopiedSoundSource) continue;
    if (I >= 2 && A[I - 2] == "-ss") {
      A.erase(A.begin() + static_cast<std::ptrdiff_t>(I - 2), A.begin() + static_cast<std::ptrdiff_t>(I));
      I -= 2;
    }
    if (!R.SoundFile.empty()) {
      // The sound's own file holds the cut already, its frames whole.
      A[I + 1] = R.SoundFile;
      A.insert(A.begin() + static_cast<std::ptrdiff_t>(I), {"-f", R.ReadKind});
      for (std::string& Map : A)
        if (Map.rfind("1:a:", 0) == 0) Map = "1:a:0";
    } else if (R.Start > 0) {
      A.insert(A.begin() + static_cast<std::ptrdiff_t>(I), {"-ss", FfmpegSeconds(R.Start)});
    }
    // The sound an edit list hides before the source's start goes as well: copied, it
    // would put the pictures that much after the start.
    if (R.DropsHiddenSound && std::find(A.begin(), A.end(), "-copypriorss:a") == A.end()) {
      const auto Output = std::find(A.rbegin(), A.rend(), "-f");
      if (Output != A.rend()) A.insert(std::prev(Output.base()), {"-copypriorss:a", "0"});
    }
    Plan.AviSoundStart = R.SoundStart;
    break;
  }
  // The sound lasts what the source's does, not what its pictures do: a cut ends it.
  for (std::size_t I = 0; I < A.size(); ++I)
    if (A[I] == "-shortest") {
      A.erase(A.begin() + static_cast<std::ptrdiff_t>(I));
      if (R.Length > 0) A.insert(A.begin() + static_cast<std::ptrdiff_t>(I), {"-t", FfmpegSeconds(R.Length)});
      break;
    }
}

// A DVD's copied sound (ffmpeg's Args A of a later step): its frames end to end from where it
// starts, in the 90 kHz ticks of the program stream mencoder wrote. mencoder times a sound it
// copies through libavformat by its bytes: the copy reads the times as they stand
// (MencoderPlan.cpp).
void TimeDvdCopiedSound(std::vector<std::string>& A, const TReading& R)
{
  for (std::size_t I = 0; I + 1 < A.size(); ++I) {
    if (A[I] == "-i" && (I == 0 || A[I - 1] != "-copyts")) {
      A.insert(A.begin() + static_cast<std::ptrdiff_t>(I), "-copyts");
      ++I;
    } else if (A[I] == "-bsf:a" && A[I + 1].rfind("setts=ts=", 0) == 0 && R.SoundStart > 0) {
      A[I + 1] += "+" + std::to_string(std::lround(R.SoundStart * 90000));
    }
  }
}

}  // namespace

std::string FfmpegSeconds(double V)
{
  char Buffer[32];
  std::snprintf(Buffer, sizeof Buffer, "%.6f", V);
  return Buffer;
}

void ReadSourceThroughTimer(TToolPlan& Plan, const std::string& Temp)
{
  // What was found of the source before the plan runs, as the plan keeps it: a file's pictures
  // (ProbeSourceTiming), a title kept for its dump (ProbeDvdTitleRange).
  TSourceFindings Found;
  Found.Pictures = Plan.ReadsThroughTimer ? TSourceFindings::TPictures::Some : TSourceFindings::TPictures::None;
  // Until the plan is rewritten, mencoder reads the source itself.
  Plan.ReadsThroughTimer = false;
  if (Plan.Steps.empty() || Plan.Steps[0].Processes.empty()) return;
  TToolStep& Step = Plan.Steps[0];
  TToolProcess& Mencoder = Step.Processes[0];
  if (Mencoder.Program != "mencoder") return;
  TOptionList L = MencoderOptions(Mencoder.Args);
  // The reader decided for the line (SourceReader.h), of the source the plan keeps for it.
  const TSourceReading Reading = SourceReaderOf(L, Found);
  const bool Title = Reading.Reader == TSourceReader::TitleDump && Reading.Source == Plan.DvdTitleSource;
  if (!Title && !(Reading.Reader == TSourceReader::Ffmpeg && Reading.Source == Plan.TimingSource)) return;

  TReading R = ReadingOf(Plan, L, Temp);
  R.Pipe = Step.PipeCount++;
  R.DumpPipe = Title ? Step.PipeCount++ : -1;
  R.SoundPipe = R.SoundFromFile ? Step.PipeCount++ : -1;
  const TFramingSplit Framing = SplitFramingFilters(L.LastValue("-vf"));
  const std::vector<std::string> Read = ReadingLine(Plan, L, R, Framing);
  TToolStep CaptionsTake = CaptionsStep(Plan, L, R);

  // The codecs that decode them are ffmpeg's now: a choice of mencoder's decoders goes.
  for (const char* O : {"-demuxer", "-aid", "-ss", "-endpos", "-fps", "-ac", "-vc"}) L.Remove(O);
  // The subtitles come drawn on the pictures (the pipe holds none, nor closed captions).
  for (const char* O : {"-sid", "-sub", "-vobsub", "-subcc", "-font", "-subfont-text-scale"}) L.Remove(O);
  const std::vector<std::string> Dump = Title ? DvdDumpLine(Plan, L, R.DumpPipe) : std::vector<std::string>();
  if (!ReadsThePipe(L, Framing, R.Pipe)) return;
  Mencoder.Args = L.Args();
  Mencoder.ReadPipes.push_back(R.Pipe);
  std::vector<int> Takes;
  if (Title) Takes.push_back(R.DumpPipe);
  if (R.SoundPipe >= 0) Takes.push_back(R.SoundPipe);
  Step.Processes.push_back({"ffmpeg", Read, {R.Pipe}, Takes, false});
  if (Title) Step.Processes.push_back({"mplayer", Dump, {R.DumpPipe}, {}, false});
  if (R.SoundPipe >= 0) Step.Processes.push_back(SoundTake(Plan, R));
  // The pack that names the title's subpicture stream comes before the dump.
  if (R.TitleSubtitles >= 0) Step.PipeLeads.push_back({R.DumpPipe, Plan.DvdSubtitleLead});
  Step.Activity = "encoding the file, ffmpeg reading the source at its streams' own times";
  Plan.ReadsThroughTimer = true;

  for (std::size_t S = 1; S < Plan.Steps.size(); ++S)
    for (TToolProcess& P : Plan.Steps[S].Processes) {
      if (P.Program != "ffmpeg") continue;
      if (!Plan.CopiedSoundSource.empty()) JoinCopiedSoundFromTheCut(P.Args, Plan, R);
      if (R.SoundCopied) TimeDvdCopiedSound(P.Args, R);
    }
  if (!CaptionsTake.Processes.empty()) {
    Plan.Steps.insert(Plan.Steps.begin(), CaptionsTake);
    Plan.UsesTempFolder = true;
  }
}

}  // namespace qv::tools
