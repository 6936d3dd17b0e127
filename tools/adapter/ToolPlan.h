// The tool adapter's translation: the command line the program gives one of its encoder names
// ("mencoder.exe", "ffmpeg.exe", "qvcscript.exe", "mp4box.exe", "tivo.exe" and the "2" builds)
// becomes a plan of processes of the system's tools (mencoder, ffmpeg, sox) that gives the file
// the command line asks for with the builds Debian ships.
//
// The translation is a pure function of the name, the arguments and the run's temporary
// folder: it starts nothing and reads no file. A rule applies only when the line holds what it
// rewrites; a line no rule touches runs as it stands. Arguments stay whole: a file name is
// never split, joined or read as an option, whatever it holds.
//
// Pipes: pipe N is seen by both of its ends as file descriptor PipeFd(N). A process that
// writes it lists N in WritePipes, a reader in ReadPipes; the arguments name the descriptor
// ("/dev/fd/10" for mencoder and sox, "pipe:10" for ffmpeg).
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace qv::tools {

constexpr int PipeFd(int Pipe) { return 10 + Pipe; }

struct TToolProcess {
  std::string Program;            // "mencoder", "ffmpeg", "sox": looked up on PATH
  std::vector<std::string> Args;  // argv[1] on
  std::vector<int> WritePipes;
  std::vector<int> ReadPipes;
  bool RewriteProgress = false;   // its output goes through the progress relay
};

// The processes of one step run together, connected by pipes; the first is the head (it
// reads the source and gets the user's Ctrl+C). Steps run one after the other.
struct TToolStep {
  std::vector<TToolProcess> Processes;
  int PipeCount = 0;
  // What the step does, in the user's words, for the adapter's lines while its tools are silent
  // (Heartbeat.h): "joining the copied sound into the file". "" names its programs.
  std::string Activity;
  // Bytes put into a pipe (its number, the bytes) before any process of the step starts: its
  // reader reads them first, then what its writer writes (a pack that names a DVD's subtitle
  // stream before mplayer's dump of the title). Each fits in the pipe's own buffer.
  std::vector<std::pair<int, std::string>> PipeLeads;
};

struct TToolPlan {
  std::vector<TToolStep> Steps;
  std::string Output;             // the file the run must write ("" when none is expected)
  std::string WritePath;          // where the steps write it when not under its own name (a claim's path)
  std::string Container;          // the container of that file ("mp4", "3gp", "avi" ...)
  bool UsesTempFolder = false;    // the steps keep files in the temporary folder
  bool WritesSampleFrame = false; // a sample cut that also writes its first picture (SampleGrab.h)
  std::string Message;            // printed before anything runs (a plan without steps ends there)
  int MessageExitCode = 0;        // the exit code of a plan without steps
  // A mencoder trim ("-ss START -endpos LENGTH") of one source file: the first step's mencoder
  // gets its -endpos kept inside the source before the plan runs (TrimEnd.h). Empty TrimSource
  // when the line holds no such trim.
  std::string TrimSource;
  double TrimStart = 0;
  double TrimLength = 0;
  // A source read through libavformat with "-aid" naming a track by the id identification gave
  // it (a transport stream's PID): the first step's mencoder gets the track's number instead
  // before the plan runs (SourceProbe.h). Empty when the line holds no such choice.
  std::string AudioIdSource;
  // The one source file of a mencoder line that names no demuxer: the first step's mencoder
  // gets the demuxer that reads it whole chosen from what it holds before the plan runs
  // (SourceDemuxer.h). Empty for other lines.
  std::string DemuxerSource;
  // The one source file of a mencoder line that copies its sound ("-oac copy") into an AVI of
  // mencoder's own writer: where mencoder reads it through libavformat, the sound is copied from
  // the source by ffmpeg instead (CopiedSound.h). Empty for other lines.
  std::string CopiedSoundSource;
  // The one source file of a mencoder line that copies its sound ("-oac copy") into an MPEG
  // program stream or its own AVI: where its sound is one that container cannot hold, the line
  // is translated again with the sound encoded (CopiedSound.h). Empty for other lines.
  std::string SoundFitSource;
  // The output is a DVD program stream: after a run that succeeded, its AC-3 packets whose time
  // libavformat's readers would give the frame before lose it (Ac3PacketTimes.h).
  bool MendsAc3Times = false;
  // The one source file of a mencoder line that encodes pictures: where its pictures do not
  // come at one steady rate (a variable rate, dropped pictures) or its sound does not start
  // with them, ffmpeg reads it for mencoder and hands on the pictures at their times and the
  // sound where it plays (SourceTiming.h). Empty for other lines.
  std::string TimingSource;
  // The one DVD title ("dvd://2") of a mencoder line that encodes its pictures and sound: read
  // the same way, from the title's stream as mplayer dumps it (SourceTiming.h). Empty otherwise.
  std::string DvdTitleSource;
  // For that title: the chapters mplayer dumps ("2-4", "2" to the title's end; "" as the line
  // chose them), and where ffmpeg keeps from in the dump (seconds from its start as ffmpeg times
  // it) and for how long (0: to its end), found before the plan runs (DvdTitleReading.h).
  std::string DvdDumpChapters;
  double DvdKeepFrom = 0;
  double DvdKeepLength = 0;
  // For a title whose sound is copied: how far after where the reading keeps from the first
  // whole frame of the copied sound starts (the copy takes the frames from there on).
  double DvdCopiedSoundStart = 0;
  // For that title, where its line shows the disc's own subtitles ("-sid", "-slang"): the
  // subpicture stream (0 to 31, the disc's stream 0x20 on; -1 for none) ffmpeg lays over the
  // pictures, the title's 16 subtitle colours as ffmpeg's decoder takes them ("rrggbb,..."), and
  // the pack that names the stream, put before the dump (DvdTitleReading.h).
  int DvdSubtitleStream = -1;
  std::string DvdSubtitlePalette;
  std::string DvdSubtitleLead;
  // For that title, where its line shows closed captions and its pictures carry them
  // (DrawsCaptions): the time of the dump's first key picture on the disc's clock, from which the
  // captions taken out of the dump are timed, and how far it lies after the dump's start
  // (DvdTitleReading.h).
  double DvdCaptionsFrom = 0;
  double DvdKeyPictureLead = 0;
  // How far the dump's first picture (of any kind) lies after its start: ffmpeg times a dump it
  // reads the pictures of alone from there.
  double DvdPicturesLead = 0;
  bool ReadsThroughTimer = false;  // the source needs it (decided before the plan runs), and then gets it
  std::string TimerRate;           // the steady rate the pictures are given when the line names none
  std::vector<double> SoundLeads;  // per sound track: how far it starts after the source's start
  // The pictures' and the sound's clocks are a muxer's apart (hours): each is read from its own
  // first time, both from the start.
  bool ClocksApart = false;
  // The source's pictures carry no times: a cut is read from the start and decoded up to it.
  bool PicturesUntimed = false;
  // Per sound track: how far after a cut's start the first frame of a copied sound begins.
  std::vector<double> CutSoundStarts;
  // Per sound track, ffprobe's codec name, for a line that copies its sound: a copied sound of
  // frames (MPEG audio, AC-3, DTS) is first taken into a file of its own (SourceTiming.h).
  std::vector<std::string> SoundCodecs;
  // Per subtitle track of the source, ffprobe's codec name, for a line that shows one ("-sid"):
  // ffmpeg draws it onto the pictures it reads, as text or as the track's own pictures
  // (SourceReading.h).
  std::vector<std::string> SubtitleCodecs;
  // For that line: the source's start (seconds), from which ffmpeg's reading counts the pictures'
  // times, where the subtitle track's times count from the source's clock.
  double SourceStart = 0;
  // The line shows closed captions ("-subcc") and the source's pictures carry them: ffmpeg takes
  // them out into a subtitle file and draws them (SourceReading.h).
  bool DrawsCaptions = false;
  // The one source file of a line whose container holds a sound track whatever the source has
  // (the PSP's MP4): where the source has no sound, the step that writes the container gets a
  // silent track before the plan runs (SilentSoundTrack.h). Empty for other lines.
  std::string SoundTrackSource;
  // The output is an AVI whose sound, copied, starts this many seconds after its pictures: its
  // header says so after the run (SourceTiming.h).
  double AviSoundStart = 0;
};

// ToolName is the name the adapter was started as (its path's last component); Args are
// argv[1] on; TempFolder is the run's own temporary folder (made by the executor when the
// plan uses it).
TToolPlan TranslateToolCommand(const std::string& ToolName, const std::vector<std::string>& Args,
                               const std::string& TempFolder);

// Whether the adapter writes the plan's output through a claim (platform/os/OutputClaim.h): a
// plan with steps whose output is a named file. Not a sample cut (its clip and picture are the
// work folder's own, written side by side), nor standard output, a pipe, a URL or a device; a
// file in a folder the program holds open ("/proc/<pid>/fd/<n>/<name>") is.
bool PlanClaimsOutput(const TToolPlan& Plan);
// Every argument that names the plan's output (as given, or in the "./" form of a name that
// starts with '-') names WritePath instead; the plan keeps it as its WritePath.
void RedirectPlanOutput(TToolPlan& Plan, const std::string& WritePath);
// Where the steps write the output: WritePath, else Output.
std::string WrittenPath(const TToolPlan& Plan);

// The plan's command lines, one per process, for messages and tests: each argument that holds
// a blank, a quote or nothing is written in double quotes with its quotes doubled; steps are
// separated by " ;; ", the processes of a step by " | ".
std::string DescribeToolPlan(const TToolPlan& Plan);

}  // namespace qv::tools
