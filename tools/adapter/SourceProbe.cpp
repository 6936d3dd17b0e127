// Reading a source with ffprobe (see SourceProbe.h).
#include "tools/adapter/SourceProbe.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <sstream>

#include "tools/adapter/AdapterOutput.h"
#include "tools/adapter/Heartbeat.h"
#include "tools/adapter/OptionList.h"

namespace qv::tools {

namespace {

// What RunReading gives when its reader stopped the tool: the reader had all it wanted, or the
// tool printed more than may be kept.
constexpr int ReaderStopped = -2;

// Runs Tool (found on the settings' path) with Args, its output handed to Take piece by piece
// as it comes; Take returns false to stop the tool. Its exit code, ReaderStopped when Take
// stopped it, -1 when it could not start or hung.
int RunReading(const std::string& Tool, const std::vector<std::string>& Args, const TExecutorSettings& Settings,
               const std::function<bool(const char*, std::size_t)>& Take)
{
  const std::string Path = FindTool(Tool, Settings);
  if (Path.empty()) return -1;
  int Fds[2];
  if (pipe2(Fds, O_CLOEXEC) != 0) return -1;
  std::vector<std::string> ArgText = {Tool};
  ArgText.insert(ArgText.end(), Args.begin(), Args.end());
  std::vector<char*> Argv;
  for (std::string& A : ArgText) Argv.push_back(A.data());
  Argv.push_back(nullptr);
  const pid_t Parent = getpid();
  const pid_t Pid = fork();
  if (Pid == 0) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != Parent) _exit(127);
    const int Null = open("/dev/null", O_RDWR);
    if (Null >= 0) {
      dup2(Null, 0);
      dup2(Null, 2);
    }
    dup2(Fds[1], 1);
    execv(Path.c_str(), Argv.data());
    _exit(127);
  }
  close(Fds[1]);
  if (Pid < 0) {
    close(Fds[0]);
    return -1;
  }
  // A regular file is read in a moment; a probe that hangs is given up after a while. One on a
  // slow disk is no silence to the program: the adapter says what it does (Heartbeat.h).
  const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  THeartbeat Heartbeat("looking at the source with " + Tool, SteadySeconds(), OutputQuietSince());
  bool TimedOut = false, Stopped = false;
  for (;;) {
    const auto Left =
        std::chrono::duration_cast<std::chrono::milliseconds>(Deadline - std::chrono::steady_clock::now()).count();
    if (Left <= 0) {
      TimedOut = true;
      break;
    }
    pollfd P = {Fds[0], POLLIN, 0};
    const int N = poll(&P, 1, static_cast<int>(std::min<long long>(Left, 200)));
    if (const std::string Line = Heartbeat.Beat(SteadySeconds(), [Pid] { return ProcessesWork({Pid}); }); !Line.empty())
      WriteOwnLine(Settings.OutputFd, Line);
    if (N < 0 && errno == EINTR) continue;
    if (N <= 0) continue;
    char Buffer[65536];
    const ssize_t Got = read(Fds[0], Buffer, sizeof Buffer);
    if (Got < 0 && errno == EINTR) continue;
    if (Got <= 0) break;
    if (!Take(Buffer, static_cast<std::size_t>(Got))) {
      Stopped = true;
      break;
    }
  }
  close(Fds[0]);
  if (TimedOut || Stopped) kill(Pid, SIGKILL);
  int Status = 0;
  while (waitpid(Pid, &Status, 0) < 0 && errno == EINTR) {
  }
  if (Stopped) return ReaderStopped;
  return !TimedOut && WIFEXITED(Status) ? WEXITSTATUS(Status) : -1;
}

// Runs Tool with Args, its output in Output; its exit code, -1 when it could not start or hung.
// An output of more than Keep bytes is no whole answer to anything: the tool is stopped, Output
// left empty, and ReaderStopped given.
int RunForOutput(const std::string& Tool, const std::vector<std::string>& Args, const TExecutorSettings& Settings,
                 std::string& Output, std::size_t Keep = ToolOutputBound)
{
  Output.clear();
  const int Code = RunReading(Tool, Args, Settings, [&Output, Keep](const char* Piece, std::size_t Size) {
    if (Size > Keep - Output.size()) return false;
    Output.append(Piece, Size);
    return true;
  });
  if (Code == ReaderStopped) Output.clear();
  return Code;
}

bool IsRegularFile(const std::string& File)
{
  struct stat St {};
  return !File.empty() && stat(File.c_str(), &St) == 0 && S_ISREG(St.st_mode);
}

// What one reading of a source by ffprobe tells: every field of its streams and its format that
// the adapter asks about, and its first packets. The adapter asks about a source many times
// over a job (its sound's codec and channels, its streams' times, its length ...): each such
// question is answered from this one reading, as ffprobe would have answered it.
constexpr const char* KnownEntries =
    "stream=index,codec_name,codec_type,closed_captions,channels,id,r_frame_rate,avg_frame_rate,time_base,start_time,"
    "duration:"
    "stream_disposition=attached_pic:format=start_time,duration:packet=stream_index,pts,pts_time,dts,dts_time,flags,pos";

// The packets listed around a cut: from the key picture before AroundBefore seconds before it
// (a question about the sound there starts a second before the cut) to AroundAfter seconds
// after it, in the streams' own times. A source's streams may start a little after 0 (a
// transport stream's 1.4 s, a DVD's half second): the list reaches that much further than the
// questions ask.
constexpr double AroundBefore = 1;
constexpr double AroundAfter = 4.5;

struct TProbeRecord {
  std::string Section;  // "packet", "stream", "format"
  std::vector<std::pair<std::string, std::string>> Fields;  // in ffprobe's own order
};

struct TKnownSource {
  std::string File;
  off_t Size = 0;      // the file as it was read: one written since is read again
  timespec Changed {};
  bool Read = false;  // ffprobe read it
  // Its reading printed more than may be kept: nothing is answered from it, each question is
  // asked of ffprobe itself.
  bool PastBound = false;
  std::vector<TProbeRecord> Records;  // its streams, its format and its first packets
  std::vector<TProbeRecord> Around;   // the packets listed around a cut, in the file's order
};

std::vector<TKnownSource>& KnownSources()
{
  static std::vector<TKnownSource> Sources;
  return Sources;
}

// The cuts whose packets the one reading of a file lists as well (ListPacketsAround).
std::vector<std::pair<std::string, double>>& CutsToList()
{
  static std::vector<std::pair<std::string, double>> Cuts;
  return Cuts;
}

// ffprobe's "compact=p=1:nk=0" lines: "section|key=value|...". A section nested in a record's
// (a stream's or a packet's "side_data", a program's listing of its streams) starts on the
// record's own line at its bare name ("packet|pts=0|...|side_data|side_data_type=...",
// "program|stream|index=0|..."): what follows is the nested section's, never the record's own;
// nested sections on lines of their own ("side_data|...") are no record the questions read. A
// source with programs (a transport stream: one at least, a broadcast's several) lists each
// program's streams ("program|stream|..." for its first, "stream|..." for the others) before the
// source's own list of all its streams, each once in libavformat's order: the streams read are
// that list, the last stream lines, as many as there are streams.
std::vector<TProbeRecord> ParseCompact(const std::string& Text)
{
  std::vector<TProbeRecord> Records;
  std::istringstream Lines(Text);
  for (std::string Line; std::getline(Lines, Line);) {
    while (!Line.empty() && Line.back() == '\r') Line.pop_back();
    TProbeRecord R;
    std::size_t At = 0;
    bool First = true;
    while (At <= Line.size()) {
      std::size_t Bar = At;
      // A '|' inside a value comes escaped by '\'.
      while (Bar < Line.size() && Line[Bar] != '|') Bar += Line[Bar] == '\\' ? 2 : 1;
      const std::string Item = Line.substr(At, std::min(Bar, Line.size()) - At);
      if (First) {
        R.Section = Item;
        First = false;
      } else if (const std::size_t Eq = Item.find('='); Eq != std::string::npos) {
        R.Fields.emplace_back(Item.substr(0, Eq), Item.substr(Eq + 1));
      } else if (!Item.empty()) {
        break;  // a nested section's name: the rest of the line is its
      }
      At = Bar + 1;
    }
    if (R.Section == "packet" || R.Section == "stream" || R.Section == "format") Records.push_back(std::move(R));
  }
  std::vector<std::string> Indexes;
  bool Indexed = true;
  for (const TProbeRecord& R : Records) {
    if (R.Section != "stream") continue;
    const auto Index = std::find_if(R.Fields.begin(), R.Fields.end(), [](const auto& F) { return F.first == "index"; });
    if (Index == R.Fields.end()) Indexed = false;
    else if (std::find(Indexes.begin(), Indexes.end(), Index->second) == Indexes.end()) Indexes.push_back(Index->second);
  }
  if (!Indexed) return Records;
  const std::size_t Streams = static_cast<std::size_t>(std::count_if(Records.begin(), Records.end(), [](const TProbeRecord& R) {
    return R.Section == "stream";
  }));
  // The programs' listings come first: as many stream lines as there are beyond the streams go.
  std::size_t Listed = Streams - Indexes.size();
  std::vector<TProbeRecord> Kept;
  for (TProbeRecord& R : Records) {
    if (R.Section == "stream" && Listed > 0) {
      --Listed;
      continue;
    }
    Kept.push_back(std::move(R));
  }
  return Kept;
}

std::string FieldOf(const TProbeRecord& R, const std::string& Key)
{
  for (const auto& [K, V] : R.Fields)
    if (K == Key) return V;
  return std::string();
}

// Whether a stream's record is one that "-select_streams Spec" names, for the specifiers the
// adapter uses ("a", "v", "V", "v:0", "a:1", an index); false in Known when the specifier is another.
bool StreamSelected(const std::vector<TProbeRecord>& Records, const TProbeRecord& Stream, const std::string& Spec,
                    bool& Known)
{
  Known = true;
  if (Spec.empty()) return true;
  const std::string Index = FieldOf(Stream, "index");
  if (Spec.find_first_not_of("0123456789") == std::string::npos) return Index == Spec;
  const std::string Kind = Spec.substr(0, Spec.find(':'));
  const std::string Type = Kind == "a" ? "audio" : Kind == "v" || Kind == "V" ? "video" : Kind == "s" ? "subtitle" : "";
  // "V": pictures that are no cover picture.
  const auto Counts = [&Kind, &Type](const TProbeRecord& R) {
    return FieldOf(R, "codec_type") == Type && (Kind != "V" || FieldOf(R, "disposition:attached_pic") != "1");
  };
  if (Type.empty()) {
    Known = false;
    return false;
  }
  if (!Counts(Stream)) return false;
  if (Spec.size() == Kind.size()) return true;
  const std::string Nth = Spec.substr(Kind.size() + 1);
  if (Nth.empty() || Nth.find_first_not_of("0123456789") != std::string::npos) {
    Known = false;
    return false;
  }
  long Count = 0;
  for (const TProbeRecord& R : Records) {
    if (R.Section != "stream" || !Counts(R)) continue;
    if (&R == &Stream) return std::to_string(Count) == Nth;
    ++Count;
  }
  return false;
}

// A packet's time in seconds: its pts, else its dts; NAN without either.
double PacketTime(const TProbeRecord& R)
{
  for (const char* Key : {"pts_time", "dts_time"}) {
    const std::string Text = FieldOf(R, Key);
    char* End = nullptr;
    const double V = std::strtod(Text.c_str(), &End);
    if (!Text.empty() && End && *End == '\0') return V;
  }
  return NAN;
}

// The reading's packets are its first FirstPacketsKnown packets, then those around a cut. The
// first list ends early at the file's end: the list around the cut then starts with a packet
// listed already.
void SplitAroundPackets(TKnownSource& Source)
{
  std::vector<TProbeRecord> Kept;
  std::size_t First = 0;
  bool Past = false;
  for (TProbeRecord& R : Source.Records) {
    if (R.Section != "packet") {
      Kept.push_back(std::move(R));
      continue;
    }
    if (!Past) {
      const auto Listed = [&R](const TProbeRecord& K) { return K.Section == "packet" && K.Fields == R.Fields; };
      Past = First == static_cast<std::size_t>(FirstPacketsKnown) || std::any_of(Kept.begin(), Kept.end(), Listed);
    }
    if (Past) {
      Source.Around.push_back(std::move(R));
    } else {
      Kept.push_back(std::move(R));
      ++First;
    }
  }
  Source.Records = std::move(Kept);
}

// Whether the packets listed around a cut hold every packet from From for Length seconds: the
// list starts at or before From and reaches past its end, or to the source's end (its last
// packets within AroundEndSlack of where its format says it ends).
constexpr double AroundEndSlack = 0.5;
bool AroundHolds(const TKnownSource& Source, double From, double Length)
{
  double Low = INFINITY, High = -INFINITY;
  for (const TProbeRecord& R : Source.Around)
    if (const double T = PacketTime(R); !std::isnan(T)) {
      Low = std::min(Low, T);
      High = std::max(High, T);
    }
  double End = NAN;
  for (const TProbeRecord& R : Source.Records)
    if (R.Section == "format") {
      const std::string Start = FieldOf(R, "start_time"), Lasts = FieldOf(R, "duration");
      End = (Start == "N/A" || Start.empty() ? 0 : std::strtod(Start.c_str(), nullptr)) +
            (Lasts == "N/A" || Lasts.empty() ? NAN : std::strtod(Lasts.c_str(), nullptr));
    }
  return Low <= From && (High >= From + Length || (!std::isnan(End) && High >= End - AroundEndSlack));
}

// "12.5%+3" -> 12.5 and 3; false for any other interval.
bool TimeInterval(const std::string& Text, double& From, double& Length)
{
  const std::size_t Mark = Text.find("%+");
  if (Mark == std::string::npos || Mark == 0 || Text.find('#') != std::string::npos) return false;
  const std::string A = Text.substr(0, Mark), B = Text.substr(Mark + 2);
  char* End = nullptr;
  From = std::strtod(A.c_str(), &End);
  if (!End || *End != '\0' || A.find_first_not_of("0123456789.") != std::string::npos) return false;
  Length = std::strtod(B.c_str(), &End);
  return !B.empty() && End && *End == '\0' && B.find_first_not_of("0123456789.") == std::string::npos;
}

// The answer to ffprobe's "-show_entries Entries -of csv=p=0" with Options from what one reading
// knows (Source), in Output; false when the question is one it cannot answer (another field,
// another read interval, another specifier, packets around a time it did not list).
bool AnswerFromKnown(const TKnownSource& Source, const std::string& Entries, const std::vector<std::string>& Options,
                     std::string& Output)
{
  const std::vector<TProbeRecord>& Records = Source.Records;
  std::string Spec;
  bool Packets = false;
  // A question about the packets around a time, answered from those listed around a cut: the
  // packets of the streams asked for, from before the time on, as a read of the interval lists
  // them from the key picture before it.
  bool AroundCut = false;
  for (std::size_t I = 0; I < Options.size(); I += 2) {
    if (I + 1 >= Options.size()) return false;
    double From = 0, Length = 0;
    if (Options[I] == "-select_streams") {
      Spec = Options[I + 1];
    } else if (Options[I] == "-read_intervals" && Options[I + 1] == "%+#" + std::to_string(FirstPacketsKnown)) {
      Packets = true;
    } else if (Options[I] == "-read_intervals" && TimeInterval(Options[I + 1], From, Length) &&
               AroundHolds(Source, From, Length)) {
      AroundCut = true;
    } else {
      return false;
    }
  }
  // The fields asked for, per section; a stream's disposition comes after its own fields.
  std::vector<std::string> Wanted[3];  // packet, stream, format
  std::vector<std::string> Disposition;
  const std::string Known = KnownEntries;
  std::istringstream Sections(Entries);
  for (std::string Section; std::getline(Sections, Section, ':');) {
    const std::size_t Eq = Section.find('=');
    if (Eq == std::string::npos) return false;
    const std::string Name = Section.substr(0, Eq);
    std::vector<std::string>* Into = Name == "packet"               ? &Wanted[0]
                                     : Name == "stream"             ? &Wanted[1]
                                     : Name == "format"             ? &Wanted[2]
                                     : Name == "stream_disposition" ? &Disposition
                                                                    : nullptr;
    if (!Into) return false;
    std::istringstream Fields(Section.substr(Eq + 1));
    for (std::string F; std::getline(Fields, F, ',');) {
      // Only what the reading asked ffprobe for.
      const std::size_t From = Known.find(Name + "=");
      if (From == std::string::npos) return false;
      const std::size_t First = From + Name.size() + 1, To = Known.find(':', First);
      const std::string List = "," + Known.substr(First, To == std::string::npos ? To : To - First) + ",";
      if (List.find("," + F + ",") == std::string::npos) return false;
      Into->push_back(Name == "stream_disposition" ? "disposition:" + F : F);
    }
  }
  // The first packets are known for a question about them all; those around a cut stream by
  // stream.
  if (!Wanted[0].empty() && !AroundCut && (!Packets || !Spec.empty())) return false;
  if (AroundCut && Wanted[0].empty()) return false;
  // Whether a packet is of a stream the question names.
  const auto PacketSelected = [&Records, &Spec](const TProbeRecord& Packet, bool& SpecKnown) {
    SpecKnown = true;
    if (Spec.empty()) return true;
    const std::string Index = FieldOf(Packet, "stream_index");
    for (const TProbeRecord& S : Records)
      if (S.Section == "stream" && FieldOf(S, "index") == Index) return StreamSelected(Records, S, Spec, SpecKnown);
    return false;
  };
  const auto Line = [](const TProbeRecord& R, const std::vector<std::string>& Keys, const std::vector<std::string>& After) {
    std::string Text;
    bool Any = false;
    for (const auto& [K, V] : R.Fields)
      if (std::find(Keys.begin(), Keys.end(), K) != Keys.end() || std::find(After.begin(), After.end(), K) != After.end()) {
        Text += (Any ? "," : "") + V;
        Any = true;
      }
    return Text + "\n";
  };
  std::string Text;
  for (const char* Section : {"packet", "stream", "format"}) {
    const std::size_t S = Section[0] == 'p' ? 0 : Section[0] == 's' ? 1 : 2;
    if (Wanted[S].empty() && !(S == 1 && !Disposition.empty())) continue;
    for (const TProbeRecord& R : S == 0 && AroundCut ? Source.Around : Records) {
      if (R.Section != Section) continue;
      if (S == 0) {
        bool SpecKnown = true;
        const bool Selected = PacketSelected(R, SpecKnown);
        if (!SpecKnown) return false;
        if (!Selected) continue;
      }
      if (S == 1) {
        bool SpecKnown = true;
        const bool Selected = StreamSelected(Records, R, Spec, SpecKnown);
        if (!SpecKnown) return false;
        if (!Selected) continue;
      }
      Text += Line(R, Wanted[S], S == 1 ? Disposition : std::vector<std::string>{});
    }
  }
  Output = Text;
  return true;
}

// ffprobe run for the question itself.
bool ProbeAgain(const std::string& File, const std::string& Entries, const TExecutorSettings& Settings,
                std::string& Output, const std::vector<std::string>& Options)
{
  std::vector<std::string> Args = {"-v", "error"};
  Args.insert(Args.end(), Options.begin(), Options.end());
  // "file:" keeps a name with a colon or a leading '-' a plain file name.
  for (const std::string& A : {std::string("-show_entries"), Entries, std::string("-of"), std::string("csv=p=0"), "file:" + File})
    Args.push_back(A);
  return RunForOutput("ffprobe", Args, Settings, Output) == 0;
}

}  // namespace

bool ProbeSource(const std::string& File, const std::string& Entries, const TExecutorSettings& Settings,
                 std::string& Output, const std::vector<std::string>& Options)
{
  Output.clear();
  if (!IsRegularFile(File)) return false;
  // One reading per source answers what it can (see KnownEntries); a question about its
  // pictures' frames is for a file the adapter wrote, asked once.
  if (Entries.find("frame=") != std::string::npos) return ProbeAgain(File, Entries, Settings, Output, Options);
  struct stat St {};
  stat(File.c_str(), &St);
  std::vector<TKnownSource>& Sources = KnownSources();
  auto Source = std::find_if(Sources.begin(), Sources.end(), [&File, &St](const TKnownSource& S) {
    return S.File == File && S.Size == St.st_size && S.Changed.tv_sec == St.st_mtim.tv_sec &&
           S.Changed.tv_nsec == St.st_mtim.tv_nsec;
  });
  if (Source == Sources.end()) {
    TKnownSource New;
    New.File = File;
    New.Size = St.st_size;
    New.Changed = St.st_mtim;
    // The first packets from the source's start, then those around a cut the job makes (the
    // interval's times are the streams' own, which start at or a little after 0).
    std::string Intervals = "%+#" + std::to_string(FirstPacketsKnown);
    bool Cut = false;
    for (const auto& [Name, At] : CutsToList())
      if (Name == File && !Cut) {
        char Around[64];
        std::snprintf(Around, sizeof Around, ",%.6f%%%.6f", std::max(0.0, At - AroundBefore), At + AroundAfter);
        Intervals += Around;
        Cut = true;
      }
    const auto Read = [&](const std::string& Asked, std::string& Text) {
      return RunForOutput("ffprobe",
                          {"-v", "error", "-read_intervals", Asked, "-show_entries", KnownEntries, "-of",
                           "compact=p=1:nk=0", "file:" + File},
                          Settings, Text);
    };
    std::string Text;
    int Code = Read(Intervals, Text);
    // ffprobe fails a reading whose seek to the cut fails (a file without an index), and a
    // reading with the packets around the cut may print more than is kept: the source is read
    // as before, without the packets around the cut.
    if (Code != 0 && Cut) {
      Cut = false;
      Code = Read("%+#" + std::to_string(FirstPacketsKnown), Text);
    }
    New.Read = Code == 0 || Code == ReaderStopped;
    New.PastBound = Code == ReaderStopped;
    if (Code == 0) New.Records = ParseCompact(Text);
    if (Cut) SplitAroundPackets(New);
    Sources.push_back(std::move(New));
    Source = Sources.end() - 1;
  }
  if (!Source->Read) return false;
  if (!Source->PastBound && AnswerFromKnown(*Source, Entries, Options, Output)) return true;
  return ProbeAgain(File, Entries, Settings, Output, Options);
}

bool AnswerFromReading(const std::string& ReadingText, const std::string& Entries,
                       const std::vector<std::string>& Options, std::string& Output)
{
  TKnownSource Source;
  Source.Read = true;
  Source.Records = ParseCompact(ReadingText);
  Output.clear();
  return AnswerFromKnown(Source, Entries, Options, Output);
}

bool ProbeFirstPackets(const std::string& File, const std::vector<int>& Indexes, int Count,
                       const TExecutorSettings& Settings, std::string& Output)
{
  Output.clear();
  if (!IsRegularFile(File)) return false;
  // The streams asked for, each once, and how many of its packets each has so far.
  std::vector<long> Streams;
  for (const int I : Indexes)
    if (I >= 0 && std::find(Streams.begin(), Streams.end(), I) == Streams.end()) Streams.push_back(I);
  if (Streams.empty() || Count <= 0) return true;
  std::vector<int> Taken(Streams.size(), 0);
  std::size_t Wanting = Streams.size();
  // The packets in the file's order, each line with its stream's place in Streams.
  std::vector<std::pair<std::size_t, std::string>> Lines;
  std::string Line;
  const auto TakeLine = [&]() {
    const long Index = WholeNumber(Line.substr(0, Line.find(',')), -1);
    for (std::size_t S = 0; S < Streams.size(); ++S)
      if (Streams[S] == Index && Taken[S] < Count) {
        Lines.emplace_back(S, Line);
        if (++Taken[S] == Count) --Wanting;
      }
    Line.clear();
  };
  // Every packet of the source in the file's order, until each stream asked for has its own.
  const int Code = RunReading("ffprobe",
                              {"-v", "error", "-show_entries", "packet=stream_index,pts_time,flags", "-of", "csv=p=0",
                               "file:" + File},
                              Settings, [&](const char* Piece, std::size_t Size) {
                                for (std::size_t I = 0; I < Size && Wanting > 0; ++I) {
                                  if (Piece[I] == '\n') TakeLine();
                                  else if (Line.size() < 4096) Line += Piece[I];
                                }
                                return Wanting > 0;
                              });
  if (Code == 0 && !Line.empty()) TakeLine();
  // A stream with fewer packets than asked for is known to have no more only where ffprobe read
  // the whole file.
  for (const auto& [S, Text] : Lines)
    if (Code == 0 || Taken[S] == Count) Output += Text + "\n";
  return Code == 0 || Code == ReaderStopped;
}

void ListPacketsAround(const std::string& File, double Seconds)
{
  if (Seconds > 0) CutsToList().emplace_back(File, Seconds);
}

bool IdentifySource(const std::string& File, const TExecutorSettings& Settings, std::string& Output)
{
  Output.clear();
  if (!IsRegularFile(File)) return false;
  // The demuxer's header is read, no picture is written. A name with a leading '-' is no option.
  // Lines past the bound of what is kept leave no lines at all (RunForOutput): a track missing
  // from them would be taken for none.
  const std::string Name = File[0] == '-' ? "./" + File : File;
  RunForOutput("mencoder", {"-msglevel", "all=-1:identify=6", "-nosound", "-ovc", "copy", "-frames", "0", "-o",
                            "/dev/null", Name},
               Settings, Output);
  return Output.find("ID_") != std::string::npos;
}

bool IdentifyDvdTitle(const std::string& Device, const std::string& Title, const TExecutorSettings& Settings,
                      std::string& Output)
{
  Output.clear();
  // The stream's own lines name each sound track's channels ("audio stream: 0 format: ac3 (5.1)"),
  // and where the title lies on the disc ("DVD start=8316 end=24954", in sectors).
  std::vector<std::string> Args = {"-msglevel", "all=-1:identify=6:open=6:dvd=6", "-nosound", "-ovc", "copy", "-frames", "0"};
  if (!Device.empty()) {
    Args.push_back("-dvd-device");
    Args.push_back(Device);
  }
  for (const std::string& A : {std::string("-o"), std::string("/dev/null"), Title}) Args.push_back(A);
  RunForOutput("mencoder", Args, Settings, Output);
  return Output.find("ID_DVD_") != std::string::npos;
}

std::vector<long> AudioTrackIds(const std::string& ProbeLines)
{
  std::vector<long> Pids;
  std::istringstream Lines(ProbeLines);
  for (std::string Line; std::getline(Lines, Line);) {
    while (!Line.empty() && (Line.back() == '\r' || Line.back() == ',')) Line.pop_back();
    std::vector<std::string> Fields;
    std::istringstream F(Line);
    for (std::string Field; std::getline(F, Field, ',');) Fields.push_back(Field);
    if (Fields.size() < 2 || Fields[1] != "audio") continue;
    long Pid = -1;
    if (Fields.size() >= 3 && !Fields[2].empty()) {
      char* End = nullptr;
      const long V = std::strtol(Fields[2].c_str(), &End, 0);
      if (End && *End == '\0' && V >= 0) Pid = V;
    }
    Pids.push_back(Pid);
  }
  return Pids;
}

std::vector<long> PlayerAudioIds(const std::string& IdentifyLines)
{
  std::vector<long> Ids;
  std::istringstream Lines(IdentifyLines);
  for (std::string Line; std::getline(Lines, Line);) {
    while (!Line.empty() && Line.back() == '\r') Line.pop_back();
    if (Line.rfind("ID_AUDIO_ID=", 0) != 0) continue;
    const long Id = WholeNumber(Line.substr(12), -1);
    if (Id >= 0 && std::find(Ids.begin(), Ids.end(), Id) == Ids.end()) Ids.push_back(Id);
  }
  return Ids;
}

void ChooseLavfAudioTrack(TToolPlan& Plan, const std::vector<long>& Pids, const std::vector<long>& PlayerIds)
{
  if (Plan.Steps.empty() || Plan.Steps[0].Processes.empty()) return;
  TToolProcess& Mencoder = Plan.Steps[0].Processes[0];
  if (Mencoder.Program != "mencoder") return;
  std::vector<std::string>& A = Mencoder.Args;
  std::size_t I = 0;
  while (I + 1 < A.size()) {
    if (A[I] != "-aid") {
      ++I;
      continue;
    }
    const long Asked = WholeNumber(A[I + 1], -1);
    std::size_t Track = 0;
    while (Track < Pids.size() && Pids[Track] != Asked) ++Track;
    if (Track == Pids.size()) {
      // Without libavformat's ids, the player's order of the ids gives the track's number.
      const auto At = std::find(PlayerIds.begin(), PlayerIds.end(), Asked);
      if (At != PlayerIds.end() && static_cast<std::size_t>(At - PlayerIds.begin()) < Pids.size())
        Track = static_cast<std::size_t>(At - PlayerIds.begin());
    }
    if (Track < Pids.size()) {
      A[I + 1] = std::to_string(Track);
      I += 2;
    } else if (Asked < 0 || static_cast<std::size_t>(Asked) >= Pids.size()) {
      A.erase(A.begin() + static_cast<std::ptrdiff_t>(I), A.begin() + static_cast<std::ptrdiff_t>(I + 2));
    } else {
      I += 2;
    }
  }
}

void ChooseSourceAudioTrack(TToolPlan& Plan, const TExecutorSettings& Settings)
{
  if (Plan.AudioIdSource.empty()) return;
  std::string Tracks;
  if (!ProbeSource(Plan.AudioIdSource, "stream=index,codec_type,id", Settings, Tracks)) return;
  const std::vector<long> Ids = AudioTrackIds(Tracks);
  std::vector<long> PlayerIds;
  // A container without ids in libavformat (ASF, AVI, Matroska) and more than one track: the
  // player's own demuxer tells which id is which track.
  if (Ids.size() > 1 && std::find(Ids.begin(), Ids.end(), -1) != Ids.end()) {
    std::string Lines;
    if (IdentifySource(Plan.AudioIdSource, Settings, Lines)) PlayerIds = PlayerAudioIds(Lines);
  }
  ChooseLavfAudioTrack(Plan, Ids, PlayerIds);
}

std::vector<std::string> CsvFields(std::string Line)
{
  while (!Line.empty() && (Line.back() == '\r' || Line.back() == ',')) Line.pop_back();
  std::vector<std::string> F;
  std::istringstream Fields(Line);
  for (std::string Field; std::getline(Fields, Field, ',');) F.push_back(Field);
  return F;
}

}  // namespace qv::tools
