// Media written by GStreamer (Debian's gstreamer1.0-tools with the good, bad, ugly and libav
// plugins), whose muxers stamp times, B-frame delays and headers differently from ffmpeg's:
// mpegtsmux starts its clock at 3600 s, and asfmux with a libav encoder stamps the pictures
// 1000 hours after the sound. Each maker returns the file's path, or "" with the reason in
// *Missing when gst-launch-1.0 or one of the pipeline's elements is not installed.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/ShellCommands.h"

namespace qvtest {

// Whether gst-launch-1.0 and every element named are installed; the first missing one in *Missing.
inline bool GstElementsInstalled(const std::vector<std::string>& Elements, std::string* Missing)
{
  if (!IsInstalled("gst-launch-1.0") || !IsInstalled("gst-inspect-1.0")) {
    if (Missing) *Missing = "gst-launch-1.0 (gstreamer1.0-tools)";
    return false;
  }
  for (const std::string& E : Elements) {
    std::string Out;
    if (RunCommand("gst-inspect-1.0 --exists " + E + " 2>&1", Out) != 0) {
      if (Missing) *Missing = "GStreamer's " + E;
      return false;
    }
  }
  return true;
}

// Runs a gst-launch-1.0 pipeline (ending in filesink location=Path) of Seconds of a moving
// ball at 25 pictures a second, Width x Height, and a tone (SoundSeconds long, where given);
// "" when it wrote nothing.
inline std::string GstMake(const std::string& Path, const std::vector<std::string>& Elements,
                           const std::string& VideoTail, const std::string& AudioTail, int Rate, int Seconds,
                           int Width, int Height, std::string* Missing, double SoundSeconds = -1)
{
  if (!GstElementsInstalled(Elements, Missing)) return "";
  std::filesystem::create_directories(std::filesystem::path(Path).parent_path());
  const std::string Video = "videotestsrc num-buffers=" + std::to_string(Seconds * 25) +
                            " pattern=ball ! video/x-raw,width=" + std::to_string(Width) + ",height=" +
                            std::to_string(Height) + ",framerate=25/1 ! videoconvert ! " + VideoTail;
  // 1024 samples of two 16-bit channels a buffer.
  const int Buffers = static_cast<int>((SoundSeconds >= 0 ? SoundSeconds : Seconds) * Rate / 1024);
  const std::string Audio = "audiotestsrc num-buffers=" + std::to_string(Buffers) +
                            " volume=0.125 blocksize=4096 ! audio/x-raw,format=S16LE,rate=" + std::to_string(Rate) +
                            ",channels=2 ! audioconvert ! " + AudioTail;
  std::string Out;
  RunCommand("timeout 120 gst-launch-1.0 -q -e " + Video + " " + Audio + " 2>&1", Out);
  if (!std::filesystem::exists(Path) || std::filesystem::file_size(Path) == 0) {
    if (Missing) *Missing = "a GStreamer pipeline that failed: " + Out;
    return "";
  }
  return Path;
}

// H.264 (with B-frames) and AAC in an MPEG transport stream from mpegtsmux.
inline std::string GstTransportStream(const std::string& Path, int Seconds, std::string* Missing)
{
  return GstMake(Path, {"x264enc", "h264parse", "mpegtsmux", "avenc_aac", "aacparse"},
                 "x264enc bframes=2 ! h264parse ! mpegtsmux name=mux ! filesink location=" + ShellQuoted(Path),
                 "avenc_aac ! aacparse ! queue ! mux.", 48000, Seconds, 320, 240, Missing);
}

// A DVD title's program stream as DVD authoring tools write it: MPEG-2 of 720x576 flagged 16:9
// (pixels of 64:45) from mpeg2enc and MP2 sound, multiplexed by mplex for DVD.
inline std::string GstDvdProgramStream(const std::string& Path, int Seconds, std::string* Missing)
{
  return GstMake(Path, {"mpeg2enc", "mplex", "twolamemp2enc"},
                 "mpeg2enc format=8 aspect=3 reduction-2x2=4 reduction-4x4=4 ! queue ! mplex name=mux format=8 ! "
                 "filesink location=" + ShellQuoted(Path),
                 "twolamemp2enc ! queue ! mux.", 48000, Seconds, 720, 576, Missing);
}

// The same, whose sound ends SoundSeconds into the Seconds of its pictures.
inline std::string GstDvdProgramStreamShortSound(const std::string& Path, int Seconds, double SoundSeconds,
                                                 std::string* Missing)
{
  return GstMake(Path, {"mpeg2enc", "mplex", "twolamemp2enc"},
                 "mpeg2enc format=8 aspect=2 ! queue ! mplex name=mux format=8 ! filesink location=" + ShellQuoted(Path),
                 "twolamemp2enc ! queue ! mux.", 48000, Seconds, 720, 576, Missing, SoundSeconds);
}

// WMV2 and WMA2 in ASF from asfmux.
inline std::string GstAsf(const std::string& Path, int Seconds, std::string* Missing)
{
  return GstMake(Path, {"avenc_wmv2", "avenc_wmav2", "asfmux"},
                 "avenc_wmv2 ! queue ! asfmux name=mux ! filesink location=" + ShellQuoted(Path),
                 "avenc_wmav2 ! queue ! mux.", 44100, Seconds, 320, 240, Missing);
}

// WMV2 and two WMA2 tracks in ASF from asfmux: the first a tone of LowHz, the second of HighHz.
inline std::string GstAsfTwoTones(const std::string& Path, int Seconds, int LowHz, int HighHz, std::string* Missing)
{
  if (!GstElementsInstalled({"avenc_wmv2", "avenc_wmav2", "asfmux"}, Missing)) return "";
  std::filesystem::create_directories(std::filesystem::path(Path).parent_path());
  auto Tone = [&](int Hz) {
    return "audiotestsrc num-buffers=" + std::to_string(Seconds * 44100 / 1024) + " freq=" + std::to_string(Hz) +
           " volume=0.25 blocksize=4096 ! audio/x-raw,format=S16LE,rate=44100,channels=2 ! audioconvert ! "
           "avenc_wmav2 ! queue ! mux. ";
  };
  std::string Out;
  RunCommand("timeout 120 gst-launch-1.0 -q -e videotestsrc num-buffers=" + std::to_string(Seconds * 25) +
                 " pattern=ball ! video/x-raw,width=320,height=240,framerate=25/1 ! videoconvert ! avenc_wmv2 ! queue ! "
                 "asfmux name=mux ! filesink location=" + ShellQuoted(Path) + " " + Tone(LowHz) + Tone(HighHz) + "2>&1",
             Out);
  if (!std::filesystem::exists(Path) || std::filesystem::file_size(Path) == 0) {
    if (Missing) *Missing = "a GStreamer pipeline that failed: " + Out;
    return "";
  }
  return Path;
}

// H.264 (with B-frames) and Vorbis in Matroska from matroskamux.
inline std::string GstMatroska(const std::string& Path, int Seconds, std::string* Missing)
{
  return GstMake(Path, {"x264enc", "h264parse", "matroskamux", "vorbisenc"},
                 "x264enc bframes=2 ! h264parse ! queue ! matroskamux name=mux ! filesink location=" + ShellQuoted(Path),
                 "vorbisenc ! queue ! mux.", 44100, Seconds, 320, 240, Missing);
}

}  // namespace qvtest
