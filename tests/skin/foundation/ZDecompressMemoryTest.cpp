// ZAdler32 against zlib's adler32, and ZDecompressMemory against ZDecompressStream: the same
// bytes for every good stream, the same error text for every damaged, truncated or oversized one.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>
#include <zlib.h>

#include "skin/foundation/ZCompress.h"

namespace {

using TBytes = std::vector<std::uint8_t>;

TBytes Pseudorandom(std::size_t Size, std::uint32_t Seed)
{
  TBytes bytes(Size);
  for (auto& b : bytes) {
    Seed = Seed * 1103515245u + 12345u;
    b = static_cast<std::uint8_t>(Seed >> 16);
  }
  return bytes;
}

// Text-like bytes that shrink well but not to nothing.
TBytes Wordy(std::size_t Size)
{
  TBytes bytes(Size);
  std::uint32_t seed = 7;
  for (std::size_t i = 0; i < Size; ++i) {
    seed = seed * 1103515245u + 12345u;
    bytes[i] = static_cast<std::uint8_t>((seed >> 28) == 0 ? '\n' : 'a' + (seed >> 16) % 6);
  }
  return bytes;
}

TBytes Packed(const TBytes& Bytes, int Level = 6)
{
  TMemoryStream in, out;
  if (!Bytes.empty())
    in.WriteBuffer(Bytes.data(), static_cast<Int64>(Bytes.size()));
  in.SetPosition(0);
  ZCompressStream(&in, &out, Level);
  const auto* p = static_cast<const std::uint8_t*>(out.GetMemory());
  return TBytes(p, p + out.GetSize());
}

// "ok" and the inflated bytes, or "error: " and the text of the error.
struct TOutcome {
  String Text;
  TBytes Bytes;
};

TOutcome ThroughStream(const TBytes& Zlib, Int64 MaxSize)
{
  TMemoryStream in, out;
  if (!Zlib.empty())
    in.WriteBuffer(Zlib.data(), static_cast<Int64>(Zlib.size()));
  in.SetPosition(0);
  try {
    ZDecompressStream(&in, &out, 4096, MaxSize);
  } catch (const EZDecompressionError& e) {
    return {"error: " + e.Message(), {}};
  }
  const auto* p = static_cast<const std::uint8_t*>(out.GetMemory());
  return {"ok", TBytes(p, p + out.GetSize())};
}

TOutcome ThroughMemory(const TBytes& Zlib, Int64 MaxSize)
{
  TZInflatedStream out;
  try {
    ZDecompressMemory(Zlib.data(), Zlib.size(), MaxSize, &out);
  } catch (const EZDecompressionError& e) {
    return {"error: " + e.Message(), {}};
  }
  EXPECT_EQ(out.GetPosition(), 0);
  const auto* p = static_cast<const std::uint8_t*>(out.GetMemory());
  return {"ok", TBytes(p, p + out.GetSize())};
}

} // namespace

TEST(ZAdler32, MatchesZlibOnEveryLengthAndStart)
{
  const TBytes random = Pseudorandom(300000, 3);
  const TBytes full(300000, 0xff); // the largest sums: overflow shows here first
  const std::size_t lengths[] = {0, 1, 2, 15, 16, 17, 31, 32, 33, 63, 64, 100, 5551, 5552, 5553, 32767, 32768,
                                 32769, 32 * 1024 + 31, 65536, 3 * 32768 + 17, 299999, 300000};
  for (const TBytes* data : {&random, &full})
    for (std::uint32_t start : {1u, 0xfff0fff0u, 0xffffffffu, 0x1234abcdu})
      for (std::size_t length : lengths)
        for (std::size_t offset : {std::size_t(0), std::size_t(3)}) {
          if (offset + length > data->size())
            continue;
          const auto* p = data->data() + offset;
          EXPECT_EQ(ZAdler32(start, p, length), adler32(start, p, static_cast<uInt>(length)))
              << "start " << start << " length " << length << " offset " << offset << (data == &full ? " 0xff" : "");
        }
}

TEST(ZDecompressMemory, SameBytesAndErrorsAsTheStreamReader)
{
  struct Source {
    const char* Name;
    TBytes Bytes;
  };
  const Source sources[] = {
      {"empty", {}},
      {"one byte", {42}},
      {"64 KB less one", Wordy(65535)},
      {"64 KB", Wordy(65536)},
      {"64 KB and one", Wordy(65537)},
      {"text", Wordy(300000)},
      {"random", Pseudorandom(150000, 11)},
      {"zeros", TBytes(2000000, 0)},
  };
  for (const Source& source : sources) {
    const TBytes good = Packed(source.Bytes);
    const Int64 size = static_cast<Int64>(source.Bytes.size());
    struct Case {
      String Name;
      TBytes Zlib;
      Int64 MaxSize;
    };
    std::vector<Case> cases = {{"good", good, 0}, {"at the cap", good, size}, {"under the cap", good, size + 1}};
    if (size > 0)
      cases.push_back({"one over the cap", good, size - 1});
    cases.push_back({"small cap", good, 1000});
    // Each byte of the stored checksum, and bytes of the header and the data.
    for (std::size_t back = 1; back <= 4; ++back) {
      TBytes bad = good;
      bad[bad.size() - back] ^= 0x10;
      cases.push_back({"checksum byte " + std::to_string(back), bad, 0});
      cases.push_back({"checksum byte " + std::to_string(back) + " capped", bad, size - 1});
    }
    for (std::size_t at : {std::size_t(0), std::size_t(1), good.size() / 3, good.size() / 2, good.size() - 5}) {
      TBytes bad = good;
      bad[at] ^= 0x5a;
      cases.push_back({"flipped at " + std::to_string(at), bad, 0});
      cases.push_back({"flipped at " + std::to_string(at) + " capped", bad, size / 2});
    }
    // Damage spread through the data, with a cap that the stream passes partway.
    for (std::size_t at = 2; at + 4 < good.size(); at += good.size() / 40 + 1) {
      TBytes bad = good;
      bad[at] = static_cast<std::uint8_t>(~bad[at]);
      cases.push_back({"inverted at " + std::to_string(at), bad, size / 3});
    }
    for (std::size_t keep : {std::size_t(0), std::size_t(1), std::size_t(2), good.size() / 2, good.size() - 4,
                             good.size() - 1}) {
      cases.push_back({"first " + std::to_string(keep) + " bytes", TBytes(good.begin(), good.begin() + keep), 0});
    }
    TBytes trailing = good;
    trailing.insert(trailing.end(), {1, 2, 3, 4, 5});
    cases.push_back({"bytes after the end", trailing, 0});
    TBytes dictionary = {0x78, 0xbb, 0, 0, 0, 1}; // asks for a preset dictionary
    cases.push_back({"dictionary", dictionary, 0});

    for (const Case& c : cases) {
      SCOPED_TRACE(String(source.Name) + ", " + c.Name);
      const TOutcome expected = ThroughStream(c.Zlib, c.MaxSize);
      const TOutcome got = ThroughMemory(c.Zlib, c.MaxSize);
      EXPECT_EQ(got.Text, expected.Text);
      EXPECT_TRUE(got.Bytes == expected.Bytes) << got.Bytes.size() << " bytes, expected " << expected.Bytes.size();
    }
  }
}

// Bytes packed in two parts with a full flush between them, which puts the empty stored block
// 00 00 FF FF after the first part; its last byte is damaged, so that inflate stops there with
// "invalid stored block lengths" (damage elsewhere mostly passes unseen until the checksum).
TBytes PackedAndBrokenAt(const TBytes& Bytes, std::size_t Split)
{
  z_stream z{};
  deflateInit(&z, 9);
  TBytes out(compressBound(static_cast<uLong>(Bytes.size())) + 64);
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  z.next_in = const_cast<std::uint8_t*>(Bytes.data());
  z.avail_in = static_cast<uInt>(Split);
  deflate(&z, Z_FULL_FLUSH);
  const std::size_t marker = z.total_out;
  z.avail_in = static_cast<uInt>(Bytes.size() - Split);
  deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  EXPECT_EQ(out[marker - 1], 0xff);
  out[marker - 1] = 0xfe;
  return out;
}

// Which error a damaged stream gives under a cap depends on where each call of inflate stops:
// damage found in the call that passes the cap wins over the cap. A sweep of caps around the
// damage finds any change in those steps.
TEST(ZDecompressMemory, DamageAndCapMeetInTheSameSteps)
{
  const TBytes text = Wordy(400000), random = Pseudorandom(200000, 5), zeros(3100000, 0);
  for (const TBytes* data : {&text, &random, &zeros}) {
    for (std::size_t split : {data->size() / 3, data->size() * 3 / 4}) {
      const TBytes bad = PackedAndBrokenAt(*data, split);
      for (Int64 cap = static_cast<Int64>(split) - 140000; cap < static_cast<Int64>(split) + 1000; cap += 997) {
        if (cap <= 0)
          continue;
        SCOPED_TRACE(testing::Message() << data->size() << " bytes broken after " << split << ", cap " << cap);
        const TOutcome expected = ThroughStream(bad, cap);
        EXPECT_EQ(ThroughMemory(bad, cap).Text, expected.Text);
      }
    }
  }
}

TEST(ZDecompressMemory, AnErrorKeepsTheOldContents)
{
  const TBytes first = Wordy(1000);
  TZInflatedStream out;
  const TBytes good = Packed(first);
  ZDecompressMemory(good.data(), good.size(), 0, &out);
  ASSERT_EQ(out.GetSize(), 1000);
  out.SetPosition(10);

  TBytes bad = Packed(Wordy(5000));
  bad[bad.size() - 1] ^= 1;
  EXPECT_THROW(ZDecompressMemory(bad.data(), bad.size(), 0, &out), EZDecompressionError);
  ASSERT_EQ(out.GetSize(), 1000);
  EXPECT_EQ(out.GetPosition(), 10);
  EXPECT_EQ(TBytes(static_cast<const std::uint8_t*>(out.GetMemory()),
                   static_cast<const std::uint8_t*>(out.GetMemory()) + 1000),
            first);

  // The stream is read-only.
  EXPECT_EQ(out.Write("x", 1), 0);
  out.SetSize(0);
  EXPECT_EQ(out.GetSize(), 1000);
}

TEST(ZDecompressMemory, ShownBytesStayTheirOwners)
{
  // Bytes on the stack: a stream that freed them would abort the test.
  const char shown[] = "shown, not owned";
  const Int64 shownSize = sizeof shown - 1;
  const TBytes first = Wordy(1000), packed = Packed(first);
  TZInflatedStream out;
  ZDecompressMemory(packed.data(), packed.size(), 0, &out);
  out.SetPosition(5);

  out.ShowInflated(shown, shownSize); // the inflated bytes it owned go
  EXPECT_EQ(out.GetMemory(), static_cast<const void*>(shown));
  EXPECT_EQ(out.GetSize(), shownSize);
  EXPECT_EQ(out.GetPosition(), 0);
  char read[sizeof shown] = {};
  EXPECT_EQ(out.Read(read, shownSize), shownSize);
  EXPECT_STREQ(read, shown);
  EXPECT_EQ(out.Write("x", 1), 0);
  out.SetSize(0);
  EXPECT_EQ(out.GetSize(), shownSize);

  // Inflating again replaces the shown bytes (without freeing them) by memory of its own.
  ZDecompressMemory(packed.data(), packed.size(), 0, &out);
  ASSERT_EQ(out.GetSize(), 1000);
  EXPECT_EQ(TBytes(static_cast<const std::uint8_t*>(out.GetMemory()),
                   static_cast<const std::uint8_t*>(out.GetMemory()) + 1000),
            first);
  out.ShowInflated(shown, shownSize); // and the stream ends showing them
}
