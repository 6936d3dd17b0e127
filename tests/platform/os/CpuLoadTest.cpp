#include "platform/os/CpuLoad.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <utility>
#include <vector>

#include "tests/support/TempDirTest.h"

namespace {

// user nice system idle iowait irq softirq steal guest guest_nice
const char* const First =
    "cpu  200 0 100 1600 100 0 0 0 50 0\n"
    "cpu0 100 0 50 800 50 0 0 0 50 0\n"
    "cpu1 100 0 50 800 50 0 0 0 0 0\n"
    "intr 12345\n"
    "ctxt 999\n";
const char* const Second =
    "cpu  500 0 200 1800 100 0 0 0 50 0\n"
    "cpu0 350 0 100 850 50 0 0 0 50 0\n"   // 300 busy of 350: 85.7 %
    "cpu1 150 0 100 950 50 0 0 0 0 0\n"    // 100 busy of 250: 40 %
    "intr 12399\n";

TEST(TCpuLoadSamplerTest, LoadFromTheDifferenceOfTwoSamples)
{
  TCpuLoadSampler sampler("/nonexistent");
  sampler.SampleText(First);
  ASSERT_EQ(sampler.ProcessorCount(), 2);
  // One sample: the load since the start (guest time is inside user time, iowait is idle).
  EXPECT_NEAR(sampler.Load(0), 100.0 * 150 / 1000, 1e-9);
  sampler.SampleText(Second);
  const struct {
    int Index;
    double Load;
  } cases[] = {{0, 100.0 * 300 / 350}, {1, 100.0 * 100 / 250}, {-1, 100.0 * 400 / 600}};
  for (const auto& c : cases) {
    const double load = c.Index < 0 ? sampler.TotalLoad() : sampler.Load(c.Index);
    EXPECT_NEAR(load, c.Load, 1e-9) << c.Index;
  }
  // The same counters again: no time passed, no load.
  sampler.SampleText(Second);
  EXPECT_EQ(sampler.Load(0), 0.0);
  EXPECT_EQ(sampler.TotalLoad(), 0.0);
}

TEST(TCpuLoadSamplerTest, CountersThatGoBackGiveNoLoad)
{
  TCpuLoadSampler sampler("/nonexistent");
  sampler.SampleText(Second);
  sampler.SampleText(First);
  EXPECT_EQ(sampler.Load(0), 0.0);
  EXPECT_EQ(sampler.Load(1), 0.0);
}

TEST(TCpuLoadSamplerTest, BadIndexesAndUnreadableCountersRaise)
{
  TCpuLoadSampler sampler("/nonexistent");
  sampler.SampleText(First);
  for (int index : {-1, 2, 1000}) {
    try {
      sampler.Load(index);
      ADD_FAILURE() << index;
    } catch (const Exception& E) {
      EXPECT_EQ(E.Message(), "CPU index out of bounds");
    }
  }
  EXPECT_THROW(TCpuLoadSampler("/nonexistent").ProcessorCount(), Exception);
  EXPECT_THROW(sampler.SampleText("intr 5\nbogus cpu line\ncpuX 1 2 3 4\n"), Exception);
  EXPECT_EQ(sampler.ProcessorCount(), 2);  // a failed sample leaves the last good one
}

class TCpuLoadFileTest : public TTempDirTest {};

TEST_F(TCpuLoadFileTest, ReadsTheCounterFileAndTheSystemsOwn)
{
  WriteBytes(Dir + "stat", First);
  TCpuLoadSampler fake(Dir + "stat");
  fake.Sample();
  WriteBytes(Dir + "stat", Second);
  fake.Sample();
  EXPECT_NEAR(fake.Load(1), 40.0, 1e-9);

  TCpuLoadSampler real;
  real.Sample();
  ASSERT_GE(real.ProcessorCount(), 1);
  for (int i = 0; i < real.ProcessorCount(); ++i) {
    EXPECT_GE(real.Load(i), 0.0);
    EXPECT_LE(real.Load(i), 100.0);
  }
}

}  // namespace

namespace {

// A counter line read with a string stream, as the counters always were read: the processor
// (-1 for the total), the busy and the whole time; false for a line that is no counter line.
bool ReadWithAStream(const String& Line, int& Index, std::uint64_t& Busy, std::uint64_t& Total)
{
  if (Line.compare(0, 3, "cpu") != 0) return false;
  std::istringstream in(Line);
  String name;
  in >> name;
  if (name == "cpu") {
    Index = -1;
  } else {
    const String digits = name.substr(3);
    if (digits.empty() || digits.size() > 6 || digits.find_first_not_of("0123456789") != String::npos) return false;
    Index = std::stoi(digits);
  }
  std::uint64_t values[8] = {};
  int count = 0;
  for (; count < 8; ++count)
    if (!(in >> values[count])) break;
  if (count < 4) return false;
  Total = 0;
  for (int i = 0; i < count; ++i) Total += values[i];
  Busy = Total - values[3] - (count > 4 ? values[4] : 0);
  return true;
}

}  // namespace

// Every layout of a counter line gives the loads that reading it with a stream gives.
TEST(TCpuLoadSamplerTest, CounterLinesAreReadAsAStreamReadsThem)
{
  const char* const Lines[] = {
      "cpu  200 0 100 1600 100 0 0 0 50 0",
      "cpu0 1 2 3 4",
      "cpu0 1 2 3",
      "cpu1 10 20 30 40 50 60 70 80 90 100",
      "cpu2\t5 5 5 5",
      "cpu3 +5 6 7 8",
      "cpu3 -5 6 7 80",
      "cpu4 5 x 7 8",
      "cpu5 5 6 7 8x 9",
      "cpu5 5 6 7 8 9.5 1",
      "cpux 1 2 3 4",
      "cpu0000007 1 2 3 4 5",
      "cpu000007 1 2 3 4 5",
      "cpu12 99999999999999999999 1 2 3",
      "cpu1 1 2 3 4 99999999999999999999 6",
      "cpu8 18446744073709551615 0 0 1",
      "cpus 1 2 3 4",
      "cpu 1 2 3 40",
      "cpu7  1  2  3  4 ",
      "cpu6 1 2 3 4\r",
      "cpu6 0x10 2 3 4",
      "cpu6 7 2 3 4 5 6 7 8 9",
      " cpu1 1 2 3 4",
      "cpu",
  };
  const String Base = "cpu0 3 0 1 6\n";  // so that every text has one counter line
  for (const char* Line : Lines) {
    SCOPED_TRACE(Line);
    // What the stream sees: the processors, each one's busy and whole time, the total.
    std::vector<std::pair<std::uint64_t, std::uint64_t>> Cpus(1, {4, 10});
    std::pair<std::uint64_t, std::uint64_t> Sum{};
    bool HasTotal = false;
    int Index = 0;
    std::uint64_t Busy = 0, Total = 0;
    if (ReadWithAStream(Line, Index, Busy, Total)) {
      if (Index < 0) {
        Sum = {Busy, Total};
        HasTotal = true;
      } else {
        if (static_cast<std::size_t>(Index) >= Cpus.size()) Cpus.resize(static_cast<std::size_t>(Index) + 1);
        Cpus[static_cast<std::size_t>(Index)] = {Busy, Total};
      }
    }
    if (!HasTotal)
      for (const auto& C : Cpus) Sum.first += C.first, Sum.second += C.second;
    auto Percent = [](std::pair<std::uint64_t, std::uint64_t> T) {
      return T.second == 0 ? 0.0 : std::min(100.0, static_cast<double>(T.first) / static_cast<double>(T.second) * 100.0);
    };
    TCpuLoadSampler Sampler("/nonexistent");
    Sampler.SampleText(Base + Line + "\nintr 5\n");
    ASSERT_EQ(Sampler.ProcessorCount(), static_cast<int>(Cpus.size()));
    for (std::size_t I = 0; I < Cpus.size(); ++I)
      EXPECT_DOUBLE_EQ(Sampler.Load(static_cast<int>(I)), Percent(Cpus[I])) << I;
    EXPECT_DOUBLE_EQ(Sampler.TotalLoad(), Percent(Sum));
  }
  // The last line counts without its line end too.
  TCpuLoadSampler Sampler("/nonexistent");
  Sampler.SampleText("cpu0 1 1 1 1\ncpu1 1 1 1 1");
  EXPECT_EQ(Sampler.ProcessorCount(), 2);
}
