// ffmpeg command lines written for an older ffmpeg, and the Windows Media Encoder script, on
// Debian's ffmpeg.
#include <cstdio>
#include <cstdlib>
#include <map>

#include "tools/adapter/OptionList.h"
#include "tools/adapter/ToolPlanParts.h"

namespace qv::tools {

namespace {

const std::initializer_list<const char*> FfmpegFlags = {"-y", "-n", "-an", "-vn", "-sn", "-dn", "-nostdin",
                                                        "-hide_banner", "-stats", "-nostats", "-shortest"};

std::string Decimal(double V)
{
  char Buffer[32];
  std::snprintf(Buffer, sizeof Buffer, "%.4g", V);
  return Buffer;
}

// A crop filter from the four border widths; "" when nothing is cut.
std::string CropFilter(long Left, long Top, long Right, long Bottom)
{
  if (Left <= 0 && Top <= 0 && Right <= 0 && Bottom <= 0) return std::string();
  return "crop=iw-" + std::to_string(Left + Right) + ":ih-" + std::to_string(Top + Bottom) + ":" +
         std::to_string(Left) + ":" + std::to_string(Top);
}

constexpr const char* PadSoundToPictures = "aresample=async=1:first_pts=0";

void AddVideoFilter(TOptionList& L, const std::string& Filter)
{
  if (Filter.empty()) return;
  const std::string Old = L.Value("-vf");
  L.Set("-vf", Old.empty() ? Filter : Filter + "," + Old);
}

}  // namespace

TToolPlan TranslateFfmpeg(const std::vector<std::string>& Args)
{
  TToolPlan Plan;
  TOptionList L(Args, FfmpegFlags);
  bool H264 = false;
  for (TOptionItem& Item : L.Items) {
    if (Item.Name == "-b" && WholeNumber(Item.Value, -1) >= 0) {
      Item.Name = "-b:v";  // the templates give the video rate in kbit/s
      Item.Value += "k";
    } else if (Item.Name == "-b") {
      Item.Name = "-b:v";
    } else if (Item.Name == "-ab") {
      Item.Name = "-b:a";
    } else if (Item.Name == "-vcodec" && Item.Value == "xvid") {
      Item.Value = "libxvid";
    } else if (Item.Name == "-vcodec" && Item.Value == "h264") {
      Item.Value = "libx264";
      H264 = true;
    } else if (Item.Name == "-s") {
      const std::size_t Colon = Item.Value.find(':');
      if (Colon != std::string::npos && Item.Value.find('x') == std::string::npos) Item.Value[Colon] = 'x';
    }
  }
  // x264's defaults make High profile with B-frames, which no player of these lines (the PSP,
  // phones) decodes: Main profile without B-frames, at the lowest level that the picture size,
  // frame rate and rate limits need (a fixed level would be wrong for one size or another).
  // Those profiles hold 4:2:0 pictures of 8 bits only, where x264 would keep a source's 4:4:4
  // or 4:2:2 (a screen recording, a clip made from PNG pictures) or its 10 bits and refuse the
  // profile: the pictures are made 4:2:0 before the encoder unless the line chooses their form.
  if (H264) {
    L.Remove("-level");
    if (!L.Has("-profile:v")) L.Set("-profile:v", "main");
    if (!L.Has("-bf")) L.Set("-bf", "0");
    const std::string Profile = L.LastValue("-profile:v");
    const bool Only420 = Profile == "baseline" || Profile == "main" || Profile == "high" || Profile == "extended";
    if (Only420 && !L.Has("-pix_fmt")) L.Set("-pix_fmt", "yuv420p");
  }
  if (L.Has("-vol")) {
    const long Vol = WholeNumber(L.Value("-vol"), 256);
    L.Remove("-vol");
    if (Vol != 256) {
      const std::string Old = L.Value("-af");
      L.Set("-af", "volume=" + Decimal(Vol / 256.0) + (Old.empty() ? "" : "," + Old));
    }
  }
  // A sound that starts after the pictures gets silence before it, so that a player that
  // starts every stream at once still hears it where the source has it.
  const std::string SoundCodec = L.Has("-c:a") ? L.LastValue("-c:a") : L.LastValue("-acodec");
  if (!L.Has("-an") && !SoundCodec.empty() && SoundCodec != "copy") {
    const std::string Old = L.Value("-af");
    L.Set("-af", (Old.empty() ? "" : Old + ",") + PadSoundToPictures);
  }
  if (L.Has("-croptop") || L.Has("-cropbottom") || L.Has("-cropleft") || L.Has("-cropright")) {
    const std::string Crop = CropFilter(WholeNumber(L.Value("-cropleft"), 0), WholeNumber(L.Value("-croptop"), 0),
                                        WholeNumber(L.Value("-cropright"), 0), WholeNumber(L.Value("-cropbottom"), 0));
    for (const char* O : {"-croptop", "-cropbottom", "-cropleft", "-cropright"}) L.Remove(O);
    AddVideoFilter(L, Crop);
  }
  // The output is the last word that is no option's value; an identify run ("-i file") has none.
  // Options added above go before it: ffmpeg ignores options after the last output.
  const std::vector<std::string> Words = L.Words();
  if (!Words.empty()) {
    for (int I = static_cast<int>(L.Items.size()) - 1; I >= 0; --I)
      if (L.Items[static_cast<std::size_t>(I)].Name.empty()) {
        L.MoveToEnd(I);
        break;
      }
    Plan.Output = Words.back();
    Plan.Container = L.Value("-f");
    // A container that holds sound whatever the source has: the source is looked at before the
    // plan runs (SilentSoundTrack.h).
    int Inputs = 0;
    for (const TOptionItem& Item : L.Items) Inputs += Item.Name == "-i";
    if (Inputs == 1) Plan.SoundTrackSource = L.Value("-i");
    for (TOptionItem& Item : L.Items)
      if (Item.Name.empty()) Item.Value = SafePath(Item.Value);
  }
  for (TOptionItem& Item : L.Items)
    if (Item.Name == "-i") Item.Value = SafePath(Item.Value);
  TToolStep Step;
  std::vector<std::string> A = {"-nostdin"};
  for (const std::string& X : L.Args()) A.push_back(X);
  Step.Processes.push_back({"ffmpeg", A, {}, {}, true});
  Step.Activity = "encoding the file";
  Plan.Steps.push_back(Step);
  return Plan;
}

// qvcscript.exe wmcmd.vbs -input IN [-v_clip L T R B] -v_width W -v_height H [-v_picture PW PH]
// [-v_framerate R]
// -time START END|end -v_codec WMVn -v_bitrate BITS -v_mode M -a_setting KBITS [-v_profile P]
// [-v_keydist SECONDS] [-v_performance N] -output OUT, in any order. Times are "0", or seconds
// followed by "000".
TToolPlan TranslateWindowsMediaScript(const std::vector<std::string>& Args)
{
  TToolPlan Plan;
  std::string Input, Output, Codec = "wmv2", Rate, Width, Height, PictureWidth, PictureHeight, Bitrate, Audio, KeyDist,
      Clip;
  double Start = 0, End = -1;
  auto Seconds = [](std::string T) {
    if (T.size() > 3 && T.compare(T.size() - 3, 3, "000") == 0) T.resize(T.size() - 3);
    return std::atof(T.c_str());
  };
  for (std::size_t I = 0; I < Args.size(); ++I) {
    const std::string& A = Args[I];
    auto Next = [&]() { return I + 1 < Args.size() ? Args[++I] : std::string(); };
    if (A == "-input") Input = Next();
    else if (A == "-output") Output = Next();
    else if (A == "-v_codec") Codec = Next() == "WMV7" ? "wmv1" : "wmv2";  // WMV8 for WMV8 and WMV9
    else if (A == "-v_width") Width = Next();
    else if (A == "-v_height") Height = Next();
    else if (A == "-v_picture") {
      PictureWidth = Next();
      PictureHeight = Next();
    }
    else if (A == "-v_framerate") Rate = Next();
    else if (A == "-v_bitrate") Bitrate = Next();
    else if (A == "-a_setting") Audio = Next();
    else if (A == "-v_keydist") KeyDist = Next();
    else if (A == "-v_clip") {
      long B[4] = {0, 0, 0, 0};
      for (long& V : B) V = WholeNumber(Next(), 0);
      Clip = CropFilter(B[0], B[1], B[2], B[3]);
    } else if (A == "-time") {
      Start = Seconds(Next());
      if (I + 1 < Args.size() && Args[I + 1] != "" && Args[I + 1][0] != '-') {
        const std::string E = Next();
        if (E != "end") End = Seconds(E);
      }
    } else if (A == "-v_mode" || A == "-v_profile" || A == "-v_performance") {
      Next();  // one pass at the asked rate; the profile and speed settings have no match
    }
  }
  std::vector<std::string> F = {"-nostdin", "-hide_banner"};
  if (Start > 0) {
    F.push_back("-ss");
    F.push_back(Decimal(Start));
  }
  F.push_back("-i");
  F.push_back(SafePath(Input));
  if (End > Start) {
    F.push_back("-t");
    F.push_back(Decimal(End - Start));
  }
  // The frame's pixels are square: the picture fills it, or, where the line names the picture's
  // size inside it, keeps that size between black bars centred at even offsets.
  // A lower frame rate takes each picture at the new rate's time nearest its own ("-r" alone
  // shows them up to two pictures late, behind their sound).
  std::string Filters = Clip;
  if (std::atof(Rate.c_str()) > 0) Filters = "fps=" + Rate + (Filters.empty() ? "" : ",") + Filters;
  const long FrameW = WholeNumber(Width, 0), FrameH = WholeNumber(Height, 0);
  const long PictureW = WholeNumber(PictureWidth, 0), PictureH = WholeNumber(PictureHeight, 0);
  if (FrameW > 0 && FrameH > 0) {
    Filters += Filters.empty() ? "" : ",";
    if (PictureW > 0 && PictureH > 0 && PictureW <= FrameW && PictureH <= FrameH &&
        (PictureW != FrameW || PictureH != FrameH))
      Filters += "scale=" + std::to_string(PictureW) + ":" + std::to_string(PictureH) + ",pad=" + std::to_string(FrameW) +
                 ":" + std::to_string(FrameH) + ":" + std::to_string((FrameW - PictureW) / 4 * 2) + ":" +
                 std::to_string((FrameH - PictureH) / 4 * 2);
    else
      Filters += "scale=" + std::to_string(FrameW) + ":" + std::to_string(FrameH);
    Filters += ",setsar=1";
  }
  if (!Filters.empty()) {
    F.push_back("-vf");
    F.push_back(Filters);
  }
  if (!Rate.empty()) {
    F.push_back("-r");
    F.push_back(Rate);
  }
  F.push_back("-c:v");
  F.push_back(Codec);
  if (WholeNumber(Bitrate, 0) > 0) {
    F.push_back("-b:v");
    F.push_back(Bitrate);
  }
  if (std::atof(KeyDist.c_str()) > 0) {
    F.push_back("-force_key_frames");
    F.push_back("expr:gte(t,n_forced*" + KeyDist + ")");
  }
  F.push_back("-c:a");
  F.push_back("wmav2");
  F.push_back("-af");
  F.push_back(PadSoundToPictures);
  // The sound setting is "KBITS_KHZ_CHANNELS" ("48_44_1": 48 kbit/s, 44.1 kHz, mono); a setting
  // with the kbit/s alone keeps the source's rate and channels.
  TSubOptions Setting(Audio, '_');
  const long AudioRate = WholeNumber(Setting.Items.empty() ? "" : Setting.Items[0], 0);
  if (AudioRate > 0) {
    F.push_back("-b:a");
    F.push_back(std::to_string(AudioRate) + "k");
  }
  static const std::map<std::string, std::string> SampleRates = {
      {"8", "8000"}, {"11", "11025"}, {"16", "16000"}, {"22", "22050"}, {"32", "32000"}, {"44", "44100"}, {"48", "48000"}};
  if (Setting.Items.size() >= 2) {
    const auto Rate = SampleRates.find(Setting.Items[1]);
    if (Rate != SampleRates.end()) {
      F.push_back("-ar");
      F.push_back(Rate->second);
    }
  }
  if (Setting.Items.size() >= 3) {
    const long Channels = WholeNumber(Setting.Items[2], 0);
    if (Channels == 1 || Channels == 2) {
      F.push_back("-ac");
      F.push_back(std::to_string(Channels));
    }
  }
  for (const char* X : {"-f", "asf", "-y"}) F.push_back(X);
  F.push_back(SafePath(Output));
  Plan.Output = Output;
  Plan.Container = "asf";
  TToolStep Step;
  Step.Processes.push_back({"ffmpeg", F, {}, {}, true});
  Step.Activity = "encoding the Windows Media file";
  Plan.Steps.push_back(Step);
  return Plan;
}

}  // namespace qv::tools
