// Saving and loading the source queue's file ("laststate_queue.state", the stream grid file of
// GridFiles.h) and the text grid file (the history, the device queue) of a skinned grid of 71
// columns with 2k, 20k and 100k rows, against the plainest way to do the same file work: the
// same bytes written to a temporary file, synced and renamed over the old one (the save), or
// read whole and cut into its cells, a vector of strings (the load). Beside the save, the same
// save against the bytes built from the cells kept in a vector: the floor of any save. Runs
// alternate; the median ratio, its spread and the goal (at most 2 x) are printed. The scratch
// folder is removed at the end.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "RatioRuns.h"
#include "ScratchFolder.h"
#include "core/GridFiles.h"
#include "platform/display/HeadlessDisplay.h"
#include "skin/shell/SkinGrids.h"

namespace {

constexpr int Cols = 71;

// Cells like a queue's: a path, names, sizes and numbers, track lists with line breaks, empty cells.
String QueueCell(int C, int R)
{
  switch (C % 8) {
  case 0: return std::to_string(R);
  case 1: return "/home/ann/Videos/holiday " + std::to_string(R) + ".mkv";
  case 2: return "holiday " + std::to_string(R);
  case 3: return "720";
  case 4: return "";
  case 5: return "1 English\r\n2 French";
  case 6: return std::to_string(R * 37 % 9973) + ".04";
  default: return "Yes";
  }
}

std::unique_ptr<TskSkinStringGrid> FilledGrid(int Rows)
{
  auto G = std::make_unique<TskSkinStringGrid>(nullptr);
  G->SetColCount(Cols);
  G->SetRowCount(Rows);
  for (int R = 0; R < Rows; ++R)
    for (int C = 0; C < Cols; ++C) G->SetCells(C, R, QueueCell(C, R));
  return G;
}

// The plain save: the bytes into a temporary file, synced, renamed over the target.
bool PlainWrite(const std::string& Target, const String& Bytes)
{
  const std::string Temp = Target + ".tmp";
  const int Fd = open(Temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (Fd < 0) return false;
  bool Ok = write(Fd, Bytes.data(), Bytes.size()) == static_cast<ssize_t>(Bytes.size());
  Ok = fsync(Fd) == 0 && Ok;
  Ok = close(Fd) == 0 && Ok;
  return Ok && std::rename(Temp.c_str(), Target.c_str()) == 0;
}

// The plainest load: the bytes read and cut into their cells (a vector of strings).
std::vector<String> PlainCells(const String& Bytes, bool Stream)
{
  std::vector<String> Cells;
  size_t Start = 0;
  for (size_t I = 0; I < Bytes.size(); ++I) {
    const char C = Bytes[I];
    if (Stream ? (C == '\0' || C == '\1') : C == '\n') {
      Cells.emplace_back(Bytes, Start, I - Start - (!Stream && I > Start && Bytes[I - 1] == '\r'));
      Start = I + 1;
    }
  }
  return Cells;
}

String PlainRead(const std::string& File)
{
  String Bytes;
  const int Fd = open(File.c_str(), O_RDONLY | O_CLOEXEC);
  if (Fd < 0) return Bytes;
  char Buffer[65536];
  for (ssize_t N; (N = read(Fd, Buffer, sizeof Buffer)) > 0;) Bytes.append(Buffer, static_cast<size_t>(N));
  close(Fd);
  return Bytes;
}

}  // namespace

int main()
{
  std::setvbuf(stdout, nullptr, _IONBF, 0);
  SetDisplayBackend(std::make_unique<THeadlessDisplay>());
  const std::string Dir = qv::bench::MakeScratchFolder("qv-queue-bench-");
  if (Dir.empty()) {
    std::printf("queue file benchmark: no scratch folder\n");
    return 1;
  }
  bool Failed = false;
  // QV_QUEUE_BENCH_ROWS=N times only grids of N rows (for a profiler).
  const char* Only = std::getenv("QV_QUEUE_BENCH_ROWS");
  const std::vector<int> Sizes = Only ? std::vector<int>{std::atoi(Only)} : std::vector<int>{2000, 20000, 100000};
  for (const int Rows : Sizes) {
    const int Pairs = Rows >= 100000 ? 5 : 9;
    auto Grid = FilledGrid(Rows);
    for (const bool Stream : {true, false}) {
      const std::string Ours = Dir + (Stream ? "queue.state" : "history.db"), Plain = Dir + "plain.bin";
      Failed |= !(Stream ? SaveGridStream(Grid.get(), Ours) : SaveGridText(Grid.get(), Ours));
      const String Bytes = PlainRead(Ours);
      const auto Save = qv::bench::AlternateRuns(
          Pairs, nullptr, [&] { Failed |= !(Stream ? SaveGridStream(Grid.get(), Ours) : SaveGridText(Grid.get(), Ours)); },
          [&] { Failed |= !PlainWrite(Plain, Bytes); });
      char What[96];
      std::snprintf(What, sizeof What, "%s save %dk rows x %d vs plain write", Stream ? "queue (stream)" : "text grid",
                    Rows / 1000, Cols);
      qv::bench::PrintRatio(What, Save, "<= 2");
      // Where the time goes: the same bytes built from the cells kept in a plain vector (every
      // cell is a string of its own; on a busy machine touching millions of them is the cost).
      const std::vector<String> Kept = PlainCells(Bytes, Stream);
      const auto Floor = qv::bench::AlternateRuns(
          Pairs, nullptr, [&] { Failed |= !(Stream ? SaveGridStream(Grid.get(), Ours) : SaveGridText(Grid.get(), Ours)); },
          [&] { Failed |= !PlainWrite(Plain, Stream ? GridStreamBytes(Cols, Rows, Kept) : GridTextBytes(Cols, Rows, Kept)); });
      std::snprintf(What, sizeof What, "  the same vs the bytes built from a vector");
      qv::bench::PrintRatio(What, Floor, "(the floor of any save)");
      std::unique_ptr<TskSkinStringGrid> Fresh;
      const auto Load = qv::bench::AlternateRuns(
          Pairs, [&] { Fresh = std::make_unique<TskSkinStringGrid>(nullptr); Fresh->SetColCount(Cols); },
          [&] {
            Failed |= (Stream ? LoadGridStream(Fresh.get(), Ours) : LoadGridText(Fresh.get(), Ours)).Status != glLoaded;
            Failed |= Fresh->GetCells(1, Rows - 1) != QueueCell(1, Rows - 1);
          },
          [&] { Failed |= PlainCells(PlainRead(Ours), Stream).empty(); });
      std::snprintf(What, sizeof What, "%s load %dk rows x %d vs read + cut", Stream ? "queue (stream)" : "text grid",
                    Rows / 1000, Cols);
      qv::bench::PrintRatio(What, Load, "<= 2");
      Fresh.reset();
    }
  }
  std::filesystem::remove_all(Dir);
  if (Failed) std::printf("a save or load failed\n");
  return Failed ? 1 : 0;
}
