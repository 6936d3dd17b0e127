// mencoder command lines on Debian's mencoder, with ffmpeg and sox for what it lacks.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>

#include "tools/adapter/CopiedSound.h"
#include "tools/adapter/OptionList.h"
#include "tools/adapter/PictureShape.h"
#include "tools/adapter/SourceReader.h"
#include "tools/adapter/TrimEnd.h"
#include "tools/adapter/ToolPlanParts.h"

namespace qv::tools {

namespace {

const std::initializer_list<const char*> MencoderFlags = {
    "-noodml", "-nosound", "-novideo", "-noautosub", "-forcedsubsonly", "-quiet", "-really-quiet", "-forceidx",
    "-nocache", "-noskip", "-idx", "-nocorrect-pts", "-noaspect", "-noskiplimit"};

// libavcodec options that mencoder's -lavcopts no longer knows, in their current form.
void MendRemovedLavcOptions(TSubOptions& Lavc)
{
  static const std::map<std::string, std::string> Flags = {
      {"cbp", "cbp_rd"}, {"mv0", "mv0"}, {"naq", "naq"}, {"qprd", "qp_rd"}};
  std::string MpvFlags, Other;
  for (const auto& [Old, New] : Flags)
    if (Lavc.Has(Old)) {
      Lavc.Remove(Old);
      MpvFlags += "+" + New;
    }
  // lmin and lmax were quantiser values; libavcodec takes them as lambda (118 per step).
  for (const char* Key : {"lmin", "lmax"})
    if (Lavc.Has(Key)) {
      const std::string V = Lavc.Value(Key);
      Lavc.Remove(Key);
      const double Q = std::atof(V.c_str());
      if (Q > 0) Other += std::string(Other.empty() ? "" : ",") + Key + "=" + std::to_string(static_cast<long>(Q * 118 + 0.5));
    }
  std::string O = MpvFlags.empty() ? Other : "mpv_flags=" + MpvFlags + (Other.empty() ? "" : "," + Other);
  if (!O.empty()) Lavc.Add("o=" + O);
}

// x264's removed "turbo", and the defaults that give the profiles the devices decode: no
// B-frames, no 8x8 transform and no weighted prediction, so that a line with "nocabac" gives
// Constrained Baseline (phones, iPods) and one with CABAC gives Main (PSP, PS3). A fixed level
// goes: the devices of one line range from 160x128 to 1920x1080 pictures, so that no single
// level fits them all; x264 then declares the lowest level the picture size, frame rate and
// rate limits need, which every device that plays the picture plays.
void MendX264Options(TSubOptions& X264)
{
  X264.Remove("turbo");
  X264.Remove("level_idc");
  if (!X264.Has("bframes")) X264.Add("bframes=0");
  if (!X264.Has("8x8dct") && !X264.Has("no8x8dct")) X264.Add("no8x8dct");
  if (!X264.Has("weightp")) X264.Add("weightp=0");
}

std::string Gain(double V)
{
  char Buffer[32];
  std::snprintf(Buffer, sizeof Buffer, "%.4g", V);
  return Buffer;
}

// A "pan=N:g00:g01:...:g10:..." downmix (N outputs, the gains of input i at 1 + i * N ...)
// whose gains into one output add up to more than 1 can clip a loud source: each such output's
// gains are scaled to add up to 1. The routing stays; other filters of the chain stay as written.
std::string MendPanDownmix(const std::string& Chain)
{
  TSubOptions Filters(Chain, ',');
  for (std::string& F : Filters.Items) {
    if (F.rfind("pan=", 0) != 0) continue;
    TSubOptions Values(F.substr(4));
    const long Outputs = WholeNumber(Values.Items.empty() ? "" : Values.Items[0], 0);
    if (Outputs <= 0 || Values.Items.size() < 1 + static_cast<std::size_t>(Outputs)) continue;
    std::vector<double> G;
    for (std::size_t I = 1; I < Values.Items.size(); ++I) G.push_back(std::atof(Values.Items[I].c_str()));
    bool Changed = false;
    for (long O = 0; O < Outputs; ++O) {
      double Sum = 0;
      for (std::size_t I = static_cast<std::size_t>(O); I < G.size(); I += static_cast<std::size_t>(Outputs))
        Sum += G[I] < 0 ? -G[I] : G[I];
      if (Sum <= 1) continue;
      for (std::size_t I = static_cast<std::size_t>(O); I < G.size(); I += static_cast<std::size_t>(Outputs)) {
        G[I] /= Sum;
        Values.Items[I + 1] = Gain(G[I]);
      }
      Changed = true;
    }
    if (Changed) F = "pan=" + Values.Text();
  }
  return Filters.Text();
}

// The display shape a DVD program stream is flagged with when its line names none. A frame of
// DVD size (720, 704 or 352 by 480, 576, 240 or 288) is shown at 4:3 or 16:9, after the shape of
// the picture its first scale filter makes (16:9 from 1.6:1 up). Any other frame holds the
// picture in square pixels: its flag is 4:3 or 16:9 where its shape is that as nearly as whole
// pixels make it, its height within a pixel of the shape's (320x240, 640x360, 854x480), else the
// frame's own shape, which libavcodec writes as square pixels (a 480x272 frame flagged 16:9
// would show the picture 0.7 % too wide). 4:3 without a scale filter.
std::string DvdAspect(const TOptionList& L)
{
  long ScaleW = 0, ScaleH = 0, FrameW = 0, FrameH = 0;
  TSubOptions Filters(L.LastValue("-vf"), ',');
  for (const std::string& F : Filters.Items) {
    const bool Scale = F.rfind("scale=", 0) == 0, Expand = F.rfind("expand=", 0) == 0;
    if (!Scale && !Expand) continue;
    TSubOptions Size(F.substr(Scale ? 6 : 7));
    if (Size.Items.size() < 2) continue;
    const long W = WholeNumber(Size.Items[0], 0), H = WholeNumber(Size.Items[1], 0);
    if (W <= 0 || H <= 0) continue;
    if (Scale && ScaleW == 0) {
      ScaleW = W;
      ScaleH = H;
    }
    if (Scale || FrameW > 0) {
      FrameW = W;
      FrameH = H;
    }
  }
  if (ScaleW == 0) return "4/3";
  const bool DvdSize = (FrameW == 720 || FrameW == 704 || FrameW == 352) &&
                       (FrameH == 480 || FrameH == 576 || FrameH == 240 || FrameH == 288);
  // The shape the line asks the frame to be shown at ("-aspect"): 4:3 or 16:9 where it is that
  // within 2 %; any other (a camera's 720x480 of square pixels is 3:2) is shown in the frame's
  // own square pixels, where the flag of the nearer shape would narrow or widen it by a tenth.
  const double Wanted = DvdSize ? PictureShapeOf(L.LastValue("-aspect")) : 0;
  if (Wanted > 0) {
    if (std::fabs(Wanted / (4.0 / 3) - 1) <= 0.02) return "4/3";
    if (std::fabs(Wanted / (16.0 / 9) - 1) <= 0.02) return "16/9";
    return std::to_string(FrameW) + "/" + std::to_string(FrameH);
  }
  if (DvdSize) return ScaleW * 10 >= ScaleH * 16 ? "16/9" : "4/3";
  if (std::labs(FrameW * 3 - FrameH * 4) < 4) return "4/3";
  if (std::labs(FrameW * 9 - FrameH * 16) < 16) return "16/9";
  return std::to_string(FrameW) + "/" + std::to_string(FrameH);
}

// ffmpeg's packet filter that moves a stream's times so that its first picture is at 0. The
// presentation and decoding times are moved each by its own expression: with one for both, a
// packet that carries a decoding time alone (a program stream's picture that starts no packet of
// its own) gets a decoding time from another packet, and those after it step back.
constexpr const char* PictureTimesFromZero = "setts=pts=PTS-STARTPTS:dts=DTS-STARTPTS";
// For a DVD: the pictures from a first decoding time of 0, on the grid of their duration; the
// sound's frames end to end from 0.
constexpr const char* DvdPictureTimes = "setts=ts=if(DURATION\\,round((TS-STARTDTS)/DURATION)*DURATION\\,TS-STARTDTS)";
constexpr const char* DvdSoundTimes = "setts=ts=if(DURATION\\,N*DURATION\\,TS-STARTPTS)";

// The names MPEG transport streams go by: broadcast recordings (".ts", ".tp", ".trp") and the
// M2TS of camcorders and Blu-ray (".m2ts", ".mts", ".m2t").
bool IsTransportStreamName(const std::string& Name)
{
  for (const char* E : {".ts", ".m2ts", ".mts", ".m2t", ".tp", ".trp"})
    if (EndsWithNoCase(Name, E)) return true;
  return false;
}

}  // namespace

TOptionList MencoderOptions(const std::vector<std::string>& Args) { return TOptionList(Args, MencoderFlags); }

TToolPlan TranslateMencoder(const std::vector<std::string>& Args, const std::string& Temp)
{
  TToolPlan Plan;
  TOptionList L(Args, MencoderFlags);
  // This mencoder takes the closed captions' channel with "-subcc" (1 to 8): the option alone, as
  // a line written for the Windows tools has it, stops it before it starts ("must be an
  // integer"); it gets the first. A line that names its channel keeps it.
  if (L.Has("-subcc") && L.LastValue("-subcc").empty()) L.Set("-subcc", "1");
  // Two kinds of line the program never writes are not read the one way that keeps every
  // stream's times (SourceTiming.h): a sound from a file of its own and a cut in bytes. mencoder
  // would read them by its own counts of pictures and samples: the run ends with the reason
  // instead of a file whose times nobody checked.
  for (const auto& [Option, What] : {std::pair<const char*, const char*>{"-audiofile", "a sound from a file of its own"},
                                     {"-sb", "a cut in bytes"}})
    if (L.Has(Option)) {
      Plan.Message = std::string("quelvo3 tool adapter: cannot convert ") + What + " (\"" + Option +
                     "\"): only cuts in seconds of the source's own streams are read";
      Plan.MessageExitCode = 1;
      return Plan;
    }
  const std::string Output = L.LastValue("-o");
  Plan.Output = Output;
  const std::string Oac = L.Value("-oac");
  // A copied sound's fit to the container is checked against the source before the plan runs
  // (CopiedSound.h).
  if (Oac == "copy" && CopyContainerOf(Args) != TCopyContainer::Other && L.Words().size() == 1 &&
      L.Words().front().find("://") == std::string::npos)
    Plan.SoundFitSource = L.Words().front();

  // A trim of one source file in seconds; mencoder takes the last -ss and -endpos it is given.
  if (L.Has("-endpos") && L.Words().size() == 1) {
    const double Start = L.Has("-ss") ? TrimSeconds(L.LastValue("-ss")) : 0;
    const double Length = TrimSeconds(L.LastValue("-endpos"));
    if (Start >= 0 && Length > 0) {
      Plan.TrimSource = L.Words().front();
      Plan.TrimStart = Start;
      Plan.TrimLength = Length;
    }
  }

  // The AVI demuxer decodes an AVI with an empty video chunk as the first picture repeated:
  // libavformat's reads it right. A sample of a few pictures at a seek (the crop and preview clips) keeps
  // mencoder's own demuxer: its first picture is right, and a seek past the end gives no picture,
  // where libavformat's would give the last ones.
  const bool Sample = L.Has("-ss") && L.Has("-frames") && std::atoi(L.Value("-frames").c_str()) <= 5;
  // Which reader hands mencoder the source is decided in one place (SourceReader.h): ffmpeg
  // reads a file whose pictures are encoded where it holds pictures (looked at before the plan
  // runs, SourceTiming.h), and a DVD title from mplayer's dump of it, from any chapter or time,
  // where the dump can be placed (DvdTitleReading.h); ffmpeg draws the subtitles and closed
  // captions the line shows. A title line left to mencoder's own reading from a later chapter or
  // a time inside the title ends with the reason instead of a file out of step.
  const TSourceReading Reading = SourceReaderOf(L);
  if (Reading.Reader == TSourceReader::Ffmpeg) Plan.TimingSource = Reading.Source;
  if (Reading.Reader == TSourceReader::TitleDump) Plan.DvdTitleSource = Reading.Source;
  if (Reading.Reader == TSourceReader::Refused) {
    Plan.Output.clear();
    Plan.Message = "quelvo3 tool adapter: cannot read " + Reading.Source + " as the line asks: " + Reading.Why;
    Plan.MessageExitCode = 1;
    return Plan;
  }
  // An AVI is read through libavformat unless the file shows that mencoder's own demuxer reads
  // it whole; a transport stream whatever its name (SourceDemuxer.h).
  if (!L.Has("-demuxer") && !Sample && L.Words().size() == 1) Plan.DemuxerSource = L.Words().front();
  if (!L.Has("-demuxer") && !Sample) {
    bool Avi = false;
    for (const std::string& W : L.Words()) Avi = Avi || EndsWithNoCase(W, ".avi") || EndsWithNoCase(W, ".divx");
    if (Avi) {
      if (Oac == "copy") L.InsertFront("-mc", "0");
      L.InsertFront("-demuxer", "lavf");
    }
  }

  // mencoder's own transport stream demuxer reads H.264 (from a camcorder's M2TS or a TV
  // recording) as a few pictures at wrong times: transport streams are read through
  // libavformat.
  if (!L.Has("-demuxer") && L.Words().size() == 1 && IsTransportStreamName(L.Words().front()))
    L.InsertFront("-demuxer", "lavf");
  // Identification names a sound track by its demuxer's id (a transport stream's PID, an ASF
  // stream's number); read through libavformat, "-aid" is the track's number among the sound
  // tracks (with an id no track has, mencoder writes no sound): it is found from the id before
  // the plan runs.
  if (L.LastValue("-demuxer") == "lavf" && L.Has("-aid") && L.Words().size() == 1)
    Plan.AudioIdSource = L.Words().front();

  // Read through libavformat, a copied sound is timed by mencoder as if each of its bytes were
  // one sample (an MP3 of 128 kbit/s at 44.1 kHz passes for a third of its length; only AC-3 of
  // 384 kbit/s at 48 kHz comes out right): its A-V correction would drop the pictures to keep
  // up with that clock, leaving a file that ends seconds early. The pictures keep their own
  // times, whoever chose the demuxer; the copied sound's times are mended where ffmpeg copies
  // the file (below).
  const bool SoundCopiedThroughLavf = Oac == "copy" && L.LastValue("-demuxer") == "lavf";
  if (SoundCopiedThroughLavf && !L.Has("-mc")) L.InsertFront("-mc", "0");

  if (L.Has("-af")) L.Set("-af", MendPanDownmix(L.Value("-af")));

  TSubOptions Lavc(L.Value("-lavcopts"));
  MendRemovedLavcOptions(Lavc);
  if (L.Has("-x264encopts")) {
    TSubOptions X264(L.Value("-x264encopts"));
    MendX264Options(X264);
    L.Set("-x264encopts", X264.Text());
  }

  enum { AudioAsIs, AudioAac, AudioAmr } Audio = AudioAsIs;
  std::string AudioRate;  // kbit/s of AAC, bit/s of AMR
  const std::string Acodec = Lavc.Value("acodec");
  if (Oac == "faac") {
    Audio = AudioAac;
    AudioRate = TSubOptions(L.Value("-faacopts")).Value("br");
    if (WholeNumber(AudioRate, 0) <= 0) AudioRate = "128";
    L.Remove("-faacopts");
    L.Set("-oac", "pcm");
  } else if (Oac == "lavc" && (Acodec == "libamr_nb" || Acodec == "libamr_wb")) {
    // Debian has an AMR-NB encoder only (through sox): the wide-band preset gets AMR-NB too.
    Audio = AudioAmr;
    AudioRate = Lavc.Value("abitrate");
    Lavc.Remove("acodec");
    Lavc.Remove("abitrate");
    L.Set("-oac", "pcm");
  } else if (Oac == "lavc" && Acodec == "mp2") {
    // libavcodec's MP2 cannot open in mencoder: its built-in twolame at the same rate.
    std::string Rate = Lavc.Has("abitrate") ? Lavc.Value("abitrate") : Lavc.Value("br");
    Lavc.Remove("acodec");
    Lavc.Remove("abitrate");
    Lavc.Remove("br");
    L.Set("-oac", "twolame");
    L.Set("-twolameopts", "br=" + std::to_string(WholeNumber(Rate, 224)));
  }

  // MPEG program streams go through libavformat: mencoder's own MPEG muxer leaves most B-frame
  // pictures undecodable, and as a DVD writer it drops the sound it still holds when the
  // pictures end (half a second, the last frame cut short).
  bool Dvd = false;
  if (L.Value("-of") == "mpeg") {
    Dvd = TSubOptions(L.Value("-mpegopts")).Value("format") == "dvd";
    if (Dvd) {
      // What DVD authoring needs: the aspect flag and 48 kHz. A "-aspect" names the source's
      // shape only: libavcodec gets no flag from it.
      if (!Lavc.Has("aspect")) Lavc.Add("aspect=" + DvdAspect(L));
      if (L.Value("-oac") != "copy") L.Set("-srate", "48000");
    }
    L.Remove("-mpegopts");
    L.Set("-of", "lavf");
    const bool Mpeg1 = Lavc.Value("vcodec") == "mpeg1video";
    TSubOptions Lavf(L.Value("-lavfopts"));
    Lavf.Remove("format");
    Lavf.Add(std::string("format=") + (Dvd ? "dvd" : Mpeg1 ? "mpeg" : "vob"));
    L.Set("-lavfopts", Lavf.Text());
  }

  if (L.Has("-lavcopts")) {
    if (Lavc.Items.empty())
      L.Remove("-lavcopts");
    else
      L.Set("-lavcopts", Lavc.Text());
  }

  // Through libavformat, mencoder stamps libavcodec's pictures with the source's times: an ASF
  // source's pre-roll or a trim's start ("-ss 12") puts the first picture seconds after the
  // sound, which starts at 0. mencoder has already kept pictures and sound in step by dropping
  // and repeating pictures (as its AVI writer shows), so ffmpeg moves each stream's times to
  // start at 0 wherever libavformat writes the file.
  const std::string Of = L.LastValue("-of");
  const std::vector<std::string> Quiet = {"-nostdin", "-hide_banner", "-loglevel", "error"};
  if (Audio == AudioAsIs) {
    const std::string Format = TSubOptions(L.Value("-lavfopts")).Value("format");
    Plan.Container = Of == "lavf" ? Format : Of.empty() ? "avi" : Of;
    if (Of != "lavf") {
      // A sound copied into mencoder's AVI: taken from the source where mencoder reads it through
      // libavformat, which is known once the source has been looked at (CopiedSound.h).
      if (Oac == "copy" && Plan.Container == "avi" && L.Words().size() == 1) Plan.CopiedSoundSource = L.Words().front();
      L.MoveToEnd(L.Find("-o"));
      TToolStep Step;
      Step.Processes.push_back({"mencoder", L.Args(), {}, {}, false});
      Step.Activity = "encoding the file";
      Plan.Steps.push_back(Step);
      return Plan;
    }
    // mencoder writes the file into the temporary folder (under the output's extension, which
    // picks the format when the line names none), ffmpeg copies it to the output. The sound is
    // copied as mencoder wrote it: a copy through NUT would lose what WMA's decoder needs.
    const std::size_t Slash = Output.find_last_of('/');
    const std::size_t Dot = Output.find_last_of('.');
    const std::string Extension = Dot != std::string::npos && (Slash == std::string::npos || Dot > Slash) ? Output.substr(Dot) : "";
    const std::string Written = Temp + "/written" + Extension;
    Plan.UsesTempFolder = true;
    L.Set("-o", Written);
    L.MoveToEnd(L.Find("-o"));
    TToolStep Encode;
    Encode.Processes.push_back({"mencoder", L.Args(), {}, {}, false});
    Encode.Activity = "encoding the file";
    Plan.Steps.push_back(Encode);
    std::vector<std::string> Copy = Quiet;
    // The wrong times of a copied sound (see above) step back by seconds against the pictures':
    // ffmpeg would take that for a break in the stream and move every later packet, the last
    // pictures seconds after the others. The times are read as they stand; the filters below
    // set the sound's and the pictures' own.
    if (SoundCopiedThroughLavf) Copy.push_back("-copyts");
    Copy.push_back("-i");
    Copy.push_back(Written);
    if (Dvd) {
      // The DVD writer makes its own navigation packets: the pictures and the sound are copied.
      // mencoder's times step by a tick off the picture grid, and a copied sound frame's time
      // can stand a frame off its place: the pictures' times go back onto their grid and the
      // sound's frames follow each other, so that DVD authoring finds both in order.
      for (const char* A : {"-map", "0:v?", "-map", "0:a?", "-c", "copy", "-bsf:v", DvdPictureTimes, "-bsf:a",
                            DvdSoundTimes})
        Copy.push_back(A);
      Plan.MendsAc3Times = true;
    } else {
      for (const char* A : {"-map", "0", "-c", "copy", "-bsf:v", PictureTimesFromZero, "-bsf:a", PictureTimesFromZero})
        Copy.push_back(A);
    }
    if (!Plan.Container.empty()) {
      Copy.push_back("-f");
      Copy.push_back(Plan.Container);
    }
    Copy.push_back("-y");
    Copy.push_back(SafePath(Output));
    TToolStep CopyStep;
    CopyStep.Processes.push_back({"ffmpeg", Copy, {}, {}, false});
    CopyStep.Activity = Dvd ? "putting the picture and sound times of the DVD file in order"
                            : "copying the encoded file with its streams' times from zero";
    Plan.Steps.push_back(CopyStep);
    return Plan;
  }

  // Video and PCM audio leave mencoder as NUT through a pipe; ffmpeg (and sox) make the audio
  // and write the container. mencoder's own progress lines stay the run's progress.
  TSubOptions Lavf(L.Value("-lavfopts"));
  Plan.Container = Lavf.Value("format");
  if (Plan.Container.empty()) Plan.Container = Audio == AudioAmr ? "3gp" : "mp4";
  if (L.Words().size() == 1) Plan.SoundTrackSource = L.Words().front();
  Lavf.Remove("format");
  Lavf.Add("format=nut");
  L.Set("-of", "lavf");
  L.Set("-lavfopts", Lavf.Text());
  L.Set("-o", "/dev/fd/" + std::to_string(PipeFd(0)));
  L.MoveToEnd(L.Find("-o"));
  TToolStep Step;
  Step.PipeCount = 1;
  Step.Processes.push_back({"mencoder", L.Args(), {0}, {}, false});
  Step.Activity = Audio == AudioAac ? "encoding the file with AAC sound" : "encoding the pictures and the AMR sound";
  const std::string In = "pipe:" + std::to_string(PipeFd(0));
  if (Audio == AudioAac) {
    std::vector<std::string> F = Quiet;
    for (const char* A : {"-f", "nut", "-i"}) F.push_back(A);
    F.push_back(In);
    for (const char* A : {"-map", "0:v?", "-map", "0:a?", "-c:v", "copy", "-bsf:v", PictureTimesFromZero, "-c:a", "aac",
                          "-b:a"})
      F.push_back(A);
    F.push_back(AudioRate + "k");
    for (const std::string& A : {std::string("-f"), Plan.Container, std::string("-y"), SafePath(Output)}) F.push_back(A);
    Step.Processes.push_back({"ffmpeg", F, {}, {0}, false});
    Plan.Steps.push_back(Step);
    return Plan;
  }

  // AMR-NB: ffmpeg splits the stream into the video and a WAV pipe that sox encodes; a second
  // step muxes both into 3GP.
  static const std::map<long, int> AmrModes = {{4750, 0}, {5150, 1}, {5900, 2}, {6700, 3},
                                               {7400, 4}, {7950, 5}, {10200, 6}, {12200, 7}};
  const auto Mode = AmrModes.find(WholeNumber(AudioRate, 12200));
  const std::string Video = Temp + "/video.nut", Amr = Temp + "/audio.amr";
  Plan.UsesTempFolder = true;
  Step.PipeCount = 2;
  std::vector<std::string> Split = Quiet;
  for (const std::string& A : {std::string("-f"), std::string("nut"), std::string("-i"), In, std::string("-map"),
                               std::string("0:v"), std::string("-c"), std::string("copy"), std::string("-bsf:v"),
                               std::string(PictureTimesFromZero), std::string("-f"),
                               std::string("nut"), std::string("-y"), Video, std::string("-map"), std::string("0:a"),
                               std::string("-c:a"), std::string("pcm_s16le"), std::string("-ac"), std::string("1"),
                               std::string("-ar"), std::string("8000"), std::string("-f"), std::string("wav"),
                               "pipe:" + std::to_string(PipeFd(1))})
    Split.push_back(A);
  Step.Processes.push_back({"ffmpeg", Split, {1}, {0}, false});
  Step.Processes.push_back({"sox",
                            {"-q", "-t", "wav", "/dev/fd/" + std::to_string(PipeFd(1)), "-t", "amr-nb", "-C",
                             std::to_string(Mode == AmrModes.end() ? 7 : Mode->second), Amr},
                            {},
                            {1},
                            false});
  Plan.Steps.push_back(Step);
  std::vector<std::string> Mux = Quiet;
  for (const std::string& A : {std::string("-i"), Video, std::string("-i"), Amr, std::string("-map"), std::string("0:v"),
                               std::string("-map"), std::string("1:a"), std::string("-c"), std::string("copy"),
                               std::string("-f"), Plan.Container, std::string("-y"), SafePath(Output)})
    Mux.push_back(A);
  TToolStep MuxStep;
  MuxStep.Processes.push_back({"ffmpeg", Mux, {}, {}, false});
  MuxStep.Activity = "joining the pictures and the AMR sound into the file";
  Plan.Steps.push_back(MuxStep);
  return Plan;
}

void TakeCopiedSoundFromSource(TToolPlan& Plan, const std::string& Temp, double SoundStart)
{
  if (Plan.CopiedSoundSource.empty() || Plan.Steps.size() != 1 || Plan.Steps[0].Processes.size() != 1) return;
  TToolProcess& Mencoder = Plan.Steps[0].Processes[0];
  if (Mencoder.Program != "mencoder") return;
  TOptionList L(Mencoder.Args, MencoderFlags);
  if (L.LastValue("-demuxer") != "lavf" || L.LastValue("-oac") != "copy" || !L.Has("-o")) return;
  // The track mencoder would copy: the line's "-aid" (by now libavformat's number of the
  // track), else the first.
  const long Track = L.Has("-aid") ? WholeNumber(L.LastValue("-aid"), 0) : 0;
  const std::string Output = L.LastValue("-o"), Pictures = Temp + "/pictures.avi";
  L.Remove("-oac");
  L.SetFlag("-nosound");
  L.Set("-o", Pictures);
  L.MoveToEnd(L.Find("-o"));
  Mencoder.Args = L.Args();
  Plan.UsesTempFolder = true;
  std::vector<std::string> Join = {"-nostdin", "-hide_banner", "-loglevel", "error", "-i", Pictures};
  if (SoundStart > 0) {
    char Start[32];
    std::snprintf(Start, sizeof Start, "%.6f", SoundStart);
    Join.push_back("-ss");
    Join.push_back(Start);
  }
  // "file:" keeps a name with a colon or a leading '-' a plain file name.
  for (const std::string& A : {std::string("-i"), "file:" + Plan.CopiedSoundSource, std::string("-map"),
                               std::string("0:v"), std::string("-map"), "1:a:" + std::to_string(Track) + "?",
                               std::string("-c"), std::string("copy"), std::string("-shortest"), std::string("-f"),
                               std::string("avi"), std::string("-y"), SafePath(Output)})
    Join.push_back(A);
  TToolStep Step;
  Step.Processes.push_back({"ffmpeg", Join, {}, {}, false});
  Step.Activity = "joining the copied sound into the file";
  Plan.Steps.push_back(Step);
}

}  // namespace qv::tools
