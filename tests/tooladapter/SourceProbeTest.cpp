// What one reading of a source by the installed ffprobe answers, against what ffprobe lists of
// the source's streams alone: a source with programs (every transport stream) also lists each
// program's streams, and nested sections sit on a stream's or a packet's line. The sources are
// made at test time, their sound tracks told apart by channels, start and codec; skipped with a
// message when a tool is missing.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/GstMedia.h"
#include "tests/support/ManyPrograms.h"
#include "tests/support/ShellCommands.h"
#include "tests/support/TempDirTest.h"
#include "tools/adapter/SourceChannels.h"
#include "tools/adapter/SourceProbe.h"
#include "tools/adapter/SourceTiming.h"
#include "TranslatedLine.h"

using namespace qv::tools;

namespace {

using qvtest::ShellQuoted;

// A stream as ffprobe lists the source's streams alone ("-show_streams", no programs).
struct TListedStream {
  int Index = -1;
  std::string Type, Codec, Id;
  int Channels = 0;
  double Start = NAN;
};

std::vector<TListedStream> ListedStreams(const std::string& File)
{
  std::istringstream Lines(qvtest::CommandOutput("ffprobe -v error -show_streams -of flat " + ShellQuoted(File)));
  std::map<int, TListedStream> Streams;
  for (std::string Line; std::getline(Lines, Line);) {
    int N = -1;
    char Key[64] = {};
    if (std::sscanf(Line.c_str(), "streams.stream.%d.%63[^=]", &N, Key) != 2 || N < 0) continue;
    std::string Value = Line.substr(Line.find('=') + 1);
    if (Value.size() >= 2 && Value.front() == '"') Value = Value.substr(1, Value.size() - 2);
    TListedStream& S = Streams[N];
    const std::string K = Key;
    if (K == "index") S.Index = std::atoi(Value.c_str());
    else if (K == "codec_type") S.Type = Value;
    else if (K == "codec_name") S.Codec = Value;
    else if (K == "id") S.Id = Value;
    else if (K == "channels") S.Channels = std::atoi(Value.c_str());
    else if (K == "start_time") S.Start = Value == "N/A" ? NAN : std::atof(Value.c_str());
  }
  std::vector<TListedStream> All;
  for (const auto& [N, S] : Streams) All.push_back(S);
  return All;
}

class SourceProbeReading : public TTempDirTest {
protected:
  void SetUp() override
  {
    TTempDirTest::SetUp();
    if (const char* Missing = qvtest::FirstMissingProgram({"ffmpeg", "ffprobe"})) GTEST_SKIP() << Missing << " is not installed";
    const char* P = getenv("PATH");
    Settings.PathList = P ? P : "";
  }
  TExecutorSettings Settings;
};

// Places a wrapper of the real ffprobe before the settings' path that writes the arguments of
// each of its runs, a line each, into the file it returns.
std::string WrapFfprobe(const std::string& Dir, TExecutorSettings& Settings)
{
  const std::string Wrap = Dir + "wrap", Log = Dir + "ffprobe runs";
  std::filesystem::create_directories(Wrap);
  std::ofstream(Wrap + "/ffprobe") << "#!/bin/sh\nprintf '%s\\n' \"$*\" >> " << ShellQuoted(Log) << "\nexec "
                                   << ShellQuoted(qvtest::ProgramOnPath("ffprobe")) << " \"$@\"\n";
  std::filesystem::permissions(Wrap + "/ffprobe", std::filesystem::perms::owner_all);
  Settings.PathList = Wrap + ":" + Settings.PathList;
  return Log;
}

class SourceProbeText : public TTempDirTest {};

}  // namespace

// Each stream once, in libavformat's order: the sound track "-aid" names by its PID is its place
// among the sound tracks, the pictures and every sound track start where their own streams do,
// and each track's channels and codec are its own. Two programs in either order (a radio
// program's sound beside a TV program's), one program whose first stream is a sound, a
// camcorder's MTS, a DVB recording with two sound tracks and subtitles (GStreamer's), a stream
// with a data track, and an MKV and an MP4 whose first stream is a sound.
TEST_F(SourceProbeReading, EveryAnswerByPlaceIsTheStreamsOwn)
{
  const std::string Ff = "ffmpeg -nostdin -v error -y -f lavfi -i testsrc=d=2:s=320x240:r=25 ";
  // The second input: mono, half a second late; the third: stereo.
  const std::string Tones = "-itsoffset 0.5 -f lavfi -i sine=f=660:d=2 -f lavfi -i sine=f=440:d=2 ";
  const std::string Pids = "-streamid 0:256 -streamid 1:257 -streamid 2:258 ";
  const std::string SoundFirst = "-map 1 -map 0 -map 2 -ac:a:1 2 ";
  struct TCase {
    std::string Name, File, Make;
    bool ByPid;  // mencoder's "-aid" names its tracks by their PIDs
  };
  std::vector<TCase> Cases = {
      {"TwoProgramsRadioFirst", "two programs.ts",
       Tones + SoundFirst + "-c:v mpeg2video -c:a mp2 -program title=radio:st=0 -program title=tv:st=1:st=2 " + Pids, true},
      {"TwoProgramsTvFirst", "tv first.ts",
       Tones + SoundFirst + "-c:v mpeg2video -c:a mp2 -program title=tv:st=1:st=2 -program title=radio:st=0 " + Pids, true},
      {"OneProgramSoundFirst", "sound first.ts", Tones + SoundFirst + "-c:v mpeg2video -c:a mp2 " + Pids, true},
      {"CamcorderMts", "00001.MTS",
       Tones + "-map 0 -map 2 -c:v libx264 -c:a ac3 -f mpegts -mpegts_m2ts_mode 1 -streamid 0:0x1011 -streamid 1:0x1100 ", true},
      {"DataTrack", "data.ts",
       Tones + "-f data -i " + ShellQuoted(Dir + "data.bin") +
           " -map 0 -map 3 -map 1 -map 2 -ac:a:1 2 -c:v mpeg2video -c:a mp2 -c:d copy ",
       true},
      {"MkvSoundFirst", "sound first.mkv", Tones + SoundFirst + "-c:v mpeg4 -c:a:0 mp2 -c:a:1 ac3 ", false},
      {"Mp4SoundFirst", "sound first.mp4", Tones + SoundFirst + "-c:v mpeg4 -c:a:0 aac -c:a:1 ac3 ", false},
  };
  WriteBytes(Dir + "data.bin", std::string(4000, 'x'));
  for (TCase& C : Cases) {
    C.File = Dir + C.File;
    C.Make = Ff + C.Make + ShellQuoted(C.File) + " 2>&1";
  }
  // A broadcast's H.264 with two sound tracks and DVB subtitles, from GStreamer's mpegtsmux.
  std::string Missing;
  if (qvtest::GstElementsInstalled({"x264enc", "h264parse", "mpegtsmux", "avenc_mp2", "mpegaudioparse", "dvbsubenc"}, &Missing)) {
    const std::string Ts = Dir + "dvb.ts";
    const auto Tone = [](int Hz, int Channels, int Buffers) {
      return " audiotestsrc num-buffers=" + std::to_string(Buffers) + " freq=" + std::to_string(Hz) +
             " ! audio/x-raw,rate=48000,channels=" + std::to_string(Channels) +
             " ! audioconvert ! avenc_mp2 ! mpegaudioparse ! queue ! mux.";
    };
    Cases.push_back({"GStreamerDvb", Ts,
                     "timeout 120 gst-launch-1.0 -q -e videotestsrc num-buffers=50 ! video/x-raw,width=320,height=240,"
                     "framerate=25/1 ! x264enc speed-preset=ultrafast ! h264parse ! queue ! mpegtsmux name=mux ! "
                     "filesink location=" + ShellQuoted(Ts) + Tone(660, 1, 40) + Tone(440, 2, 60) +
                         " videotestsrc num-buffers=10 pattern=ball ! video/x-raw,width=320,height=240,framerate=5/1 ! "
                         "videoconvert ! video/x-raw,format=AYUV ! dvbsubenc ! queue ! mux. 2>&1",
                     true});
  } else {
    std::printf("[ SKIPPED  ] GStreamerDvb: %s is not installed\n", Missing.c_str());
  }
  // A broadcast of 40 programs, each pictures and three sound tracks: its reading prints some
  // 70 KB, its programs' listings before its own list of streams.
  Cases.push_back({"FortyPrograms", Dir + "forty programs.ts",
                   qvtest::ManyProgramBroadcastCommand(Dir + "forty programs.ts", 40, 3000, 300), true});
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    const std::string Said = qvtest::CommandOutput(C.Make);
    ASSERT_TRUE(std::filesystem::exists(C.File)) << Said;
    const std::vector<TListedStream> Streams = ListedStreams(C.File);
    std::vector<const TListedStream*> Sounds;
    const TListedStream* Pictures = nullptr;
    for (const TListedStream& S : Streams) {
      if (S.Type == "audio") Sounds.push_back(&S);
      if (S.Type == "video" && !Pictures) Pictures = &S;
    }
    ASSERT_FALSE(Sounds.empty());
    ASSERT_NE(Pictures, nullptr);

    // The sound tracks' ids, and "-aid" by PID to the track's place.
    std::string Lines;
    ASSERT_TRUE(ProbeSource(C.File, "stream=index,codec_type,id", Settings, Lines));
    std::vector<long> Ids;
    for (const TListedStream* S : Sounds) Ids.push_back(C.ByPid ? std::strtol(S->Id.c_str(), nullptr, 0) : -1);
    if (C.ByPid) {
      EXPECT_EQ(AudioTrackIds(Lines), Ids) << Lines;
    }
    ASSERT_TRUE(ProbeSource(C.File, "stream=channels,id", Settings, Lines, {"-select_streams", "a"}));
    for (std::size_t N = 0; C.ByPid && N < Sounds.size(); ++N) {
      SCOPED_TRACE("-aid " + std::to_string(Ids[N]));
      TToolPlan Plan = adaptertest::Translate("\"/w/mencoder.exe\" \"" + C.File +
                                              "\" -ovc lavc -oac mp3lame -aid " + std::to_string(Ids[N]) + " -o /o/a.avi");
      Plan.AudioIdSource = C.File;
      ChooseSourceAudioTrack(Plan, Settings);
      const std::vector<std::string>& A = Plan.Steps.at(0).Processes.at(0).Args;
      const auto Aid = std::find(A.begin(), A.end(), "-aid");
      ASSERT_NE(Aid, A.end());
      ASSERT_NE(Aid + 1, A.end());
      EXPECT_EQ(Aid[1], std::to_string(N)) << "the track's place among the sound tracks";
      EXPECT_EQ(FileTrackChannels(Lines, {C.File, "-aid", std::to_string(Ids[N])}), Sounds[N]->Channels) << Lines;
    }

    // The pictures' stream and every stream's start (the adapter's question of its times).
    ASSERT_TRUE(ProbeSource(C.File,
                            "stream=index,codec_type,r_frame_rate,avg_frame_rate,start_time,duration:"
                            "stream_disposition=attached_pic:format=duration:packet=stream_index,pts_time,flags",
                            Settings, Lines, {"-read_intervals", "%+#" + std::to_string(FirstPacketsKnown)}));
    const TStreamTimes Times = ParseStreamTimes(Lines);
    EXPECT_EQ(Times.PictureIndex, Pictures->Index);
    EXPECT_NEAR(Times.PictureStart, Pictures->Start, 0.0005);
    ASSERT_EQ(Times.SoundIndexes.size(), Sounds.size()) << Lines;
    ASSERT_EQ(Times.SoundStarts.size(), Sounds.size());
    for (std::size_t N = 0; N < Sounds.size(); ++N) {
      EXPECT_EQ(Times.SoundIndexes[N], Sounds[N]->Index);
      if (!std::isnan(Sounds[N]->Start)) {
        EXPECT_NEAR(Times.SoundStarts[N], Sounds[N]->Start, 0.0005) << N;
      }
    }

    // The sound tracks' codecs, each once.
    ASSERT_TRUE(ProbeSource(C.File, "stream=codec_name", Settings, Lines, {"-select_streams", "a"}));
    std::string Codecs;
    for (const TListedStream* S : Sounds) Codecs += S->Codec + "\n";
    EXPECT_EQ(Lines, Codecs);
  }
}

// Fields of a section nested on a record's line (a packet's or a stream's side data) are never
// the record's own, nor is a nested section on a line of its own a record; a program's listing
// whose own fields (its tags) come first puts its first stream on a line of its own.
namespace {

// A reading of two programs' streams, the radio program's first.
const std::string TwoProgramsReading =
      "packet|stream_index=1|pts_time=1.440000|flags=K_|side_data|side_data_type=Skip Samples|stream_index=0|"
      "pts_time=9.000000\n"
      "side_data|side_data_type=New Extradata|stream_index=0\n"
      "\n"
      "packet|stream_index=0|pts_time=1.429089|flags=K_\n"
      "program|program_id=2|tag:service_name=tv\n"
      "stream|index=1|codec_type=video|id=0x101|start_time=1.440000|side_data|side_data_type=CPB properties\n"
      "\n"
      "stream|index=2|codec_type=audio|id=0x102|start_time=1.429089\n"
      "\n"
      "program|program_id=1|tag:service_name=radio\n"
      "stream|index=0|codec_type=audio|id=0x100|start_time=1.929089\n"
      "\n"
      "stream|index=0|codec_type=audio|id=0x100|start_time=1.929089|disposition:attached_pic=0\n"
      "stream|index=1|codec_type=video|id=0x101|start_time=1.440000|disposition:attached_pic=0|side_data|"
      "side_data_type=CPB properties|codec_type=audio\n"
      "\n"
      "stream|index=2|codec_type=audio|id=0x102|start_time=1.429089|disposition:attached_pic=0\n"
      "format|start_time=1.429089|duration=2.500000\n";

}  // namespace

TEST_F(SourceProbeText, NestedSectionsAndProgramListingsAreNoRecordsOwn)
{
  const std::string& Reading = TwoProgramsReading;
  std::string Out;
  ASSERT_TRUE(AnswerFromReading(Reading, "stream=index,codec_type,id", {}, Out));
  EXPECT_EQ(Out, "0,audio,0x100\n1,video,0x101\n2,audio,0x102\n");
  ASSERT_TRUE(AnswerFromReading(Reading, "stream=start_time", {"-select_streams", "a:1"}, Out));
  EXPECT_EQ(Out, "1.429089\n");
  ASSERT_TRUE(AnswerFromReading(Reading, "packet=stream_index,pts_time,flags",
                                {"-read_intervals", "%+#" + std::to_string(FirstPacketsKnown)}, Out));
  EXPECT_EQ(Out, "1,1.440000,K_\n0,1.429089,K_\n");
}

// A reading that prints more than is kept is never answered from, whatever it is asked: each
// question goes to ffprobe itself. A fake ffprobe prints the two programs' reading above after
// lines of no section, all of it exactly ToolOutputBound bytes (answered from), or a byte more
// (only its last line's end past the bound); mencoder's identification likewise.
TEST_F(SourceProbeText, AReadingPastItsBoundIsNeverAnsweredFrom)
{
  const std::string Tools = Dir + "tools/";
  std::filesystem::create_directories(Tools);
  // ffprobe's answer to a question asked of it alone, and the runs of each tool.
  std::ofstream(Tools + "ffprobe") << "#!/bin/sh\necho ffprobe >> " << ShellQuoted(Dir + "runs") << "\n"
                                   << "case \"$*\" in *compact=*) exec cat " << ShellQuoted(Dir + "reading")
                                   << " ;; esac\necho asked\n";
  std::ofstream(Tools + "mencoder") << "#!/bin/sh\nexec cat " << ShellQuoted(Dir + "identify") << "\n";
  for (const char* Tool : {"ffprobe", "mencoder"})
    std::filesystem::permissions(Tools + Tool, std::filesystem::perms::owner_all);
  TExecutorSettings Settings;
  Settings.PathList = Tools;
  // Text with lines of dots before or after it, Size bytes in all.
  const auto Padded = [](const std::string& Text, std::size_t Size, bool Before) {
    std::string Pad(Size - Text.size(), '.');
    for (std::size_t At = 99; At < Pad.size(); At += 100) Pad[At] = '\n';
    Pad.back() = '\n';
    return Before ? Pad + Text : Text + Pad;
  };
  const std::string Identify = "ID_VIDEO_ID=0\nID_AUDIO_ID=1\nID_AUDIO_ID=2\n";
  for (const bool Past : {false, true}) {
    SCOPED_TRACE(Past ? "a byte past the bound" : "up to the bound");
    const std::string Source = Dir + (Past ? "past.ts" : "whole.ts");
    WriteBytes(Source, "x");
    WriteBytes(Dir + "reading", Padded(TwoProgramsReading, ToolOutputBound + Past, true));
    ASSERT_EQ(std::filesystem::file_size(Dir + "reading"), ToolOutputBound + Past);
    std::filesystem::remove(Dir + "runs");
    std::string Out;
    ASSERT_TRUE(ProbeSource(Source, "stream=index,codec_type,id", Settings, Out));
    EXPECT_EQ(Out, Past ? "asked\n" : "0,audio,0x100\n1,video,0x101\n2,audio,0x102\n");
    ASSERT_TRUE(ProbeSource(Source, "stream=start_time", Settings, Out, {"-select_streams", "a:1"}));
    EXPECT_EQ(Out, Past ? "asked\n" : "1.429089\n");
    ASSERT_TRUE(ProbeSource(Source, "format=duration", Settings, Out));
    EXPECT_EQ(Out, Past ? "asked\n" : "2.500000\n");
    EXPECT_EQ(ReadBytes(Dir + "runs"), Past ? "ffprobe\nffprobe\nffprobe\nffprobe\n" : "ffprobe\n");

    WriteBytes(Dir + "identify", Padded(Identify, ToolOutputBound + Past, false));
    EXPECT_EQ(IdentifySource(Source, Settings, Out), !Past);
    EXPECT_EQ(PlayerAudioIds(Out), Past ? std::vector<long>() : std::vector<long>({1, 2}));
  }
}

// A broadcast of 40 programs whose first packets hold a few of its 160 streams: the job's
// questions about it (its streams' times, the track "-aid 257" names) run ffprobe a few times,
// not once for each stream without an early packet, and the first packets read of each such
// stream are the ones ffprobe lists of it alone.
TEST_F(SourceProbeReading, StreamsWithoutEarlyPacketsAreReadTogetherRealTools)
{
  const std::string Ts = Dir + "forty programs.ts";
  const std::string Said = qvtest::CommandOutput(qvtest::ManyProgramBroadcastCommand(Ts, 40, 3000, 300));
  ASSERT_TRUE(std::filesystem::exists(Ts)) << Said;
  const TExecutorSettings Plain = Settings;
  const std::string Runs = WrapFfprobe(Dir, Settings);
  TToolPlan Plan = adaptertest::Translate("\"/w/mencoder.exe\" \"" + Ts + "\" -ovc lavc -oac mp3lame -aid 257 -o /o/a.avi");
  ASSERT_EQ(Plan.TimingSource, Ts);
  ProbeSourceTiming(Plan, Settings);
  ChooseSourceAudioTrack(Plan, Settings);
  const std::string Log = ReadBytes(Runs);
  EXPECT_LE(std::count(Log.begin(), Log.end(), '\n'), 3) << Log;
  const std::vector<std::string>& A = Plan.Steps.at(0).Processes.at(0).Args;
  const auto Aid = std::find(A.begin(), A.end(), "-aid");
  ASSERT_NE(Aid, A.end());
  ASSERT_NE(Aid + 1, A.end());
  EXPECT_EQ(Aid[1], "0") << "the first program's first sound track";
  EXPECT_EQ(Plan.TimerRate, "25/1");
  EXPECT_EQ(Plan.SoundLeads.size(), 120u);

  // The first packets of the streams without early ones, against ffprobe's of each alone (the
  // first, one in the middle and the last of them).
  std::string Lines;
  ASSERT_TRUE(ProbeSource(Ts,
                          "stream=index,codec_type,r_frame_rate,avg_frame_rate,start_time,duration:"
                          "stream_disposition=attached_pic:format=duration:packet=stream_index,pts_time,flags",
                          Plain, Lines, {"-read_intervals", "%+#" + std::to_string(FirstPacketsKnown)}));
  const std::vector<int> Unlisted = ParseStreamTimes(Lines).Unlisted;
  ASSERT_GT(Unlisted.size(), 50u) << "a source whose first packets hold most of its streams";
  std::string Packets;
  ASSERT_TRUE(ProbeFirstPackets(Ts, Unlisted, 12, Plain, Packets));
  for (const int Index : {Unlisted.front(), Unlisted[Unlisted.size() / 2], Unlisted.back()}) {
    SCOPED_TRACE("stream " + std::to_string(Index));
    std::string Own, Alone;
    std::istringstream Read(Packets);
    for (std::string Line; std::getline(Read, Line);)
      if (Line.rfind(std::to_string(Index) + ",", 0) == 0) Own += Line + "\n";
    std::istringstream Listed(qvtest::CommandOutput("ffprobe -v error -select_streams " + std::to_string(Index) +
                                                    " -read_intervals %+#12 -show_entries packet=stream_index,pts_time,"
                                                    "flags -of csv=p=0 " + ShellQuoted(Ts)));
    for (std::string Line; std::getline(Listed, Line);)
      if (!Line.empty()) Alone += Line + "\n";
    EXPECT_EQ(std::count(Alone.begin(), Alone.end(), '\n'), 12);
    EXPECT_EQ(Own, Alone);
  }
}
