#include <gtest/gtest.h>

#include <cstdint>
#include <functional>

#include "platform/rtl/Files.h"
#include "skin/foundation/CompressedStoredSkin.h"
#include "skin/foundation/ZCompress.h"
#include "tests/support/TempDirTest.h"

namespace {

class CompressedStoredSkinTest : public TTempDirTest {
protected:
  // A 4x2 24-bit picture saved as a BMP file in the test folder.
  void WritePicture(const String& Name, TColor Color)
  {
    TBitmap bitmap;
    bitmap.SetPixelFormat(pf24bit);
    bitmap.SetSize(4, 2);
    bitmap.GetCanvas()->GetBrush()->SetColor(Color);
    bitmap.GetCanvas()->FillRect(TRect{0, 0, 4, 2});
    bitmap.SaveToFile(Dir + Name);
  }

  void WriteIni(const String& Name, const String& Text) { WriteBytes(Dir + Name, Text); }

  static std::vector<std::uint8_t> Payload(TskCompressedStoredSkin& Skin)
  {
    TMemoryStream payload;
    Skin.DecompressToStream(&payload);
    const auto* bytes = static_cast<const std::uint8_t*>(payload.GetMemory());
    return std::vector<std::uint8_t>(bytes, bytes + payload.GetSize());
  }
};

const char* const MinimalIni = "[VERSION]\r\nskinname=t\r\n[PICTURES]\r\npicture=frame.bmp\r\n"
                               "activepicturescount=2\r\n0=a.bmp\r\n1=b.bmp\r\n"
                               "[FORMINFO]\r\nclientrect=1,1,3,1\r\n[SKINOBJECTS]\r\ncount=0\r\n"
                               "[SKINCONTROLS]\r\ncount=0\r\n";

TEST_F(CompressedStoredSkinTest, BuildsTheVersionTwoPayload)
{
  WritePicture("frame.bmp", clRed);
  WritePicture("a.bmp", clLime);
  WritePicture("b.bmp", clBlue);
  WriteIni("skin.ini", MinimalIni);
  TskCompressedStoredSkin skin(nullptr);
  skin.LoadFromSkinFile(Dir + "skin.ini");
  ASSERT_FALSE(skin.IsEmpty());

  const auto payload = Payload(skin);
  ASSERT_GT(payload.size(), 20u);
  EXPECT_EQ(payload[0], 2);      // version
  EXPECT_EQ(payload[4], 0);      // picture follows
  EXPECT_EQ(payload[5], 'B');
  const std::uint32_t frameSize = payload[7] | (payload[8] << 8) | (payload[9] << 16);
  std::size_t at = 5 + frameSize;
  EXPECT_EQ(payload[at], 1);     // no inactive picture
  EXPECT_EQ(payload[at + 1], 1); // no mask
  EXPECT_EQ(payload[at + 2], 1); // no roll-up picture
  EXPECT_EQ(payload[at + 3], 1); // no roll-up mask
  EXPECT_EQ(payload[at + 4], 2); // two active pictures
  const String text(reinterpret_cast<const char*>(payload.data()), payload.size());
  EXPECT_NE(text.find("[VERSION]\r\nskinname=t\r\n"), String::npos);
  EXPECT_EQ(text.substr(text.size() - 25), "[SKINCONTROLS]\r\ncount=0\r\n");
}

TEST_F(CompressedStoredSkinTest, IncompleteSkinTextChangesNothingAndMissingPictureEmpties)
{
  WriteIni("bad.ini", "[VERSION]\r\nskinname=t\r\n[PICTURES]\r\npicture=x.bmp\r\n");
  TskCompressedStoredSkin skin(nullptr);
  skin.SetCompressedData("xyz", 3);
  skin.LoadFromSkinFile(Dir + "bad.ini");
  EXPECT_EQ(skin.CompressedStream()->GetSize(), 3);

  WriteIni("skin.ini", MinimalIni); // its pictures do not exist
  EXPECT_ANY_THROW(skin.LoadFromSkinFile(Dir + "skin.ini"));
  EXPECT_TRUE(skin.IsEmpty());
}

TEST_F(CompressedStoredSkinTest, CompressedFileLayout)
{
  TskCompressedStoredSkin empty(nullptr);
  TMemoryStream out;
  empty.SaveToCompressedStream(&out);
  ASSERT_EQ(out.GetSize(), 8);
  const auto* b = static_cast<const std::uint8_t*>(out.GetMemory());
  EXPECT_EQ(b[0], 2);
  EXPECT_EQ(b[4], 0);

  TskCompressedStoredSkin skin(nullptr);
  skin.SetCompressedData("abcdef", 6);
  TMemoryStream file;
  skin.SaveToCompressedStream(&file);
  TskCompressedStoredSkin back(nullptr);
  back.LoadFromCompressedStream(&file);
  EXPECT_EQ(back.CompressedStream()->GetSize(), 6);

  // A version above 3 leaves the stored skin empty; a size beyond the data is refused.
  static_cast<std::uint8_t*>(file.GetMemory())[0] = 4;
  back.LoadFromCompressedStream(&file);
  EXPECT_TRUE(back.IsEmpty());
  static_cast<std::uint8_t*>(file.GetMemory())[0] = 3;
  static_cast<std::uint8_t*>(file.GetMemory())[4] = 200;
  EXPECT_ANY_THROW(back.LoadFromCompressedStream(&file));
  EXPECT_TRUE(back.IsEmpty());
}

TEST_F(CompressedStoredSkinTest, DamagedZlibDataRaisesTheDecompressionError)
{
  TskCompressedStoredSkin skin(nullptr);
  skin.SetCompressedData("\x78\x9c\xff\xff\xff", 5);
  TMemoryStream payload;
  EXPECT_THROW(skin.DecompressToStream(&payload), EZDecompressionError);
  skin.SetCompressedData("\x78\x9c", 2); // truncated
  EXPECT_THROW(skin.DecompressToStream(&payload), EZDecompressionError);
}

String Deflated(const String& Text)
{
  TStringStream in(Text);
  TMemoryStream packed;
  ZCompressStream(&in, &packed, 9);
  return String(static_cast<const char*>(packed.GetMemory()), static_cast<std::size_t>(packed.GetSize()));
}

// What the loader's read of the stored skin shows (its size alone when it is not a small one).
String Shown(TskCompressedStoredSkin& Skin)
{
  TZInflatedStream stream;
  Skin.DecompressToStream(&stream);
  if (stream.GetSize() > 100000)
    return "<" + std::to_string(stream.GetSize()) + " bytes>";
  return String(static_cast<const char*>(stream.GetMemory()), static_cast<std::size_t>(stream.GetSize()));
}

TEST_F(CompressedStoredSkinTest, AGivenPayloadIsShownUntilTheZlibBytesChange)
{
  // The zlib bytes of one text given with another payload: what a read shows tells which path
  // it took. Both texts deflate to the same size, so that only a forgotten payload, not another
  // size or memory, can tell a load apart.
  const String inflated(300, 'a'), other(300, 'b'), given = "the payload given";
  const String packed = Deflated(inflated), otherPacked = Deflated(other);
  ASSERT_EQ(packed.size(), otherPacked.size());
  TskCompressedStoredSkin skin(nullptr);
  skin.SetCompressedData(packed.data(), packed.size(), given.data(), given.size());
  {
    TZInflatedStream stream; // shown where it lies
    skin.DecompressToStream(&stream);
    EXPECT_EQ(stream.GetMemory(), static_cast<const void*>(given.data()));
    EXPECT_EQ(stream.GetSize(), static_cast<Int64>(given.size()));
  }
  // The stream reader (mkskin's dump, the tests) always inflates.
  EXPECT_EQ(Payload(skin), std::vector<std::uint8_t>(inflated.begin(), inflated.end()));

  WritePicture("frame.bmp", clRed);
  WritePicture("a.bmp", clLime);
  WritePicture("b.bmp", clBlue);
  WriteIni("skin.ini", MinimalIni);
  TMemoryStream layout; // the compressed skin file layout of the other text
  {
    TskCompressedStoredSkin source(nullptr);
    source.SetCompressedData(otherPacked.data(), otherPacked.size());
    source.SaveToCompressedStream(&layout);
    layout.SaveToFile(Dir + "other.skn");
  }
  struct Case {
    const char* Name;
    std::function<void(TskCompressedStoredSkin&)> Change;
    String Expected; // empty: what the stream reader inflates
  };
  const Case cases[] = {
      {"zlib bytes alone", [&](auto& S) { S.SetCompressedData(otherPacked.data(), otherPacked.size()); }, other},
      {"zlib bytes without a payload",
       [&](auto& S) { S.SetCompressedData(otherPacked.data(), otherPacked.size(), nullptr, 10); }, other},
      {"ReadCompressedData",
       [&](auto& S) {
         TStringStream in(otherPacked);
         S.ReadCompressedData(&in);
       },
       other},
      {"LoadFromCompressedStream", [&](auto& S) { S.LoadFromCompressedStream(&layout); }, other},
      {"LoadFromCompressedFile", [&](auto& S) { S.LoadFromCompressedFile(Dir + "other.skn"); }, other},
      {"LoadFromSkinFile", [&](auto& S) { S.LoadFromSkinFile(Dir + "skin.ini"); }, ""},
      {"bytes added behind CompressedStream()",
       [&](auto& S) {
         S.CompressedStream()->SetPosition(S.CompressedStream()->GetSize());
         S.CompressedStream()->WriteBuffer("zz", 2); // after the zlib stream's end: not read
       },
       inflated},
      {"other zlib bytes written over CompressedStream() in place",
       [&](auto& S) {
         // The same memory and the same size: only the bytes tell the streams apart.
         const void* memory = S.CompressedStream()->GetMemory();
         S.CompressedStream()->SetPosition(0);
         S.CompressedStream()->WriteBuffer(otherPacked.data(), static_cast<Int64>(otherPacked.size()));
         ASSERT_EQ(S.CompressedStream()->GetMemory(), memory);
         ASSERT_EQ(S.CompressedStream()->GetSize(), static_cast<Int64>(packed.size()));
       },
       other},
      {"a payload beyond the limit",
       [&](auto& S) {
         S.SetCompressedData(packed.data(), packed.size(), given.data(), std::size_t(StoredSkinMaxPayload) + 1);
       },
       inflated},
      {"an empty zlib stream", [&](auto& S) { S.SetCompressedData(packed.data(), 0, given.data(), given.size()); },
       "<nothing>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TskCompressedStoredSkin stored(nullptr);
    stored.SetCompressedData(packed.data(), packed.size(), given.data(), given.size());
    ASSERT_EQ(Shown(stored), given);
    c.Change(stored);
    if (c.Expected == "<nothing>") {
      EXPECT_TRUE(stored.IsEmpty());
      EXPECT_THROW(Shown(stored), EZDecompressionError);
      continue;
    }
    const auto inflatedNow = Payload(stored);
    const String expected = c.Expected.empty() ? String(inflatedNow.begin(), inflatedNow.end()) : c.Expected;
    EXPECT_EQ(String(inflatedNow.begin(), inflatedNow.end()), expected);
    EXPECT_EQ(Shown(stored), expected);
  }
}

TEST(ZCompress, RoundTripOfALargeBuffer)
{
  String text;
  for (int i = 0; i < 50000; ++i)
    text += static_cast<char>('a' + (i * 7919) % 26);
  TStringStream in(text);
  TMemoryStream packed;
  ZCompressStream(&in, &packed, 9);
  packed.SetPosition(0);
  TStringStream out;
  ZDecompressStream(&packed, &out, 4096);
  EXPECT_EQ(out.GetDataString(), text);
}

TEST(ZCompress, InflatedSizeIsCapped)
{
  struct Case {
    int Bytes;
    Int64 MaxSize;
    bool Throws;
  };
  const Case cases[] = {
      {100000, 0, false},      // no cap
      {100000, 100000, false}, // exactly at the cap
      {100001, 100000, true},  // one byte over
      {5000000, 65536, true},  // a bomb: stops near the cap, not at the end
  };
  for (const Case& c : cases) {
    TStringStream in(String(static_cast<std::size_t>(c.Bytes), ' '));
    TMemoryStream packed;
    ZCompressStream(&in, &packed, 9);
    packed.SetPosition(0);
    TMemoryStream out;
    if (c.Throws) {
      EXPECT_THROW(ZDecompressStream(&packed, &out, 4096, c.MaxSize), EZDecompressionError) << c.Bytes;
      EXPECT_LE(out.GetSize(), c.MaxSize) << c.Bytes;
    } else {
      ZDecompressStream(&packed, &out, 4096, c.MaxSize);
      EXPECT_EQ(out.GetSize(), c.Bytes);
    }
  }
}

TEST(ZCompress, StoredSkinRefusesAPayloadAboveItsLimit)
{
  TStringStream in(String(static_cast<std::size_t>(StoredSkinMaxPayload + 1), '\0'));
  TMemoryStream packed;
  ZCompressStream(&in, &packed, 1);
  TskCompressedStoredSkin skin(nullptr);
  skin.SetCompressedData(packed.GetMemory(), static_cast<std::size_t>(packed.GetSize()));
  TMemoryStream payload;
  EXPECT_THROW(skin.DecompressToStream(&payload), EZDecompressionError);
  EXPECT_LE(payload.GetSize(), StoredSkinMaxPayload);
}

// A BMP header claiming a huge picture is refused by the picture budget before anything is
// decoded, whatever the claimed sides multiply to (|-2^31| squared times 4 leaves 64 bits).
TEST(StoredSkinPicture, HugeClaimedSidesExhaustTheBudget)
{
  struct Case { std::int32_t Width, Height; };
  // 10000 x 10000 is 100 million pixels, 400 MB decoded: more than the budget, less than its bytes.
  for (const Case c : {Case{INT32_MIN, INT32_MIN}, Case{INT32_MAX, INT32_MAX}, Case{INT32_MIN, 2}, Case{70000, 70000},
                       Case{10000, 10000}, Case{-10000, 10000}}) {
    SCOPED_TRACE(testing::Message() << c.Width << "x" << c.Height);
    std::uint8_t file[54] = {'B', 'M', 54, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, 40, 0, 0, 0};
    for (int i = 0; i < 4; ++i) {
      file[18 + i] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(c.Width) >> (8 * i));
      file[22 + i] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(c.Height) >> (8 * i));
    }
    file[26] = 1;
    file[28] = 32;
    TMemoryStream in;
    in.WriteBuffer(file, sizeof file);
    in.SetPosition(0);
    TBitmap bitmap;
    std::int64_t budget = StoredSkinMaxPictureBytes;
    try {
      ReadStoredSkinBitmap(&in, &bitmap, &budget);
      ADD_FAILURE() << "the picture was read";
    } catch (const EReadError& e) {
      EXPECT_NE(e.Message().find("need more than"), String::npos) << e.Message();
    } catch (const Exception& e) {
      ADD_FAILURE() << "refused by the reader, not the budget: " << e.Message();
    }
    EXPECT_EQ(budget, StoredSkinMaxPictureBytes);
  }
}

// The budget counts 4 bytes a pixel: a picture that needs exactly what is left is read and
// leaves nothing; one byte less refuses it before decoding and leaves the budget as it was.
TEST(StoredSkinPicture, ThePictureBudgetAtItsBoundary)
{
  TBitmap picture;
  picture.SetPixelFormat(pf24bit);
  picture.SetSize(10, 7);
  picture.GetCanvas()->GetBrush()->SetColor(clRed);
  picture.GetCanvas()->FillRect(TRect{0, 0, 10, 7});
  TMemoryStream file;
  picture.SaveToStream(&file);
  const std::int64_t need = 4 * 10 * 7;
  struct Case {
    std::int64_t Budget;
    bool Read;
    std::int64_t Left;
  } const cases[] = {{need + 5, true, 5}, {need, true, 0}, {need - 1, false, need - 1}, {0, false, 0}};
  for (const Case c : cases) {
    SCOPED_TRACE(testing::Message() << "budget " << c.Budget);
    file.SetPosition(0);
    TBitmap bitmap;
    std::int64_t budget = c.Budget;
    if (c.Read) {
      ReadStoredSkinBitmap(&file, &bitmap, &budget);
      EXPECT_EQ(10, bitmap.GetWidth());
      EXPECT_EQ(7, bitmap.GetHeight());
      EXPECT_EQ(clRed, bitmap.GetCanvas()->GetPixels(9, 6));
    } else {
      EXPECT_THROW(ReadStoredSkinBitmap(&file, &bitmap, &budget), EReadError);
      EXPECT_TRUE(bitmap.Empty());
    }
    EXPECT_EQ(c.Left, budget);
  }
  // Pictures read one after the other share one budget.
  std::int64_t budget = need + need / 2;
  TBitmap first, second;
  file.SetPosition(0);
  ReadStoredSkinBitmap(&file, &first, &budget);
  file.SetPosition(0);
  EXPECT_THROW(ReadStoredSkinBitmap(&file, &second, &budget), EReadError);
  EXPECT_EQ(need / 2, budget);
}

TEST(SkinList, ItemsAreNamedByTheirIndexAtCreation)
{
  TskCompressedSkinList list(nullptr);
  list.GetSkins()->Add();
  list.GetSkins()->Add();
  EXPECT_EQ(list.GetSkins()->GetItem(0)->Name, "skSkin0");
  EXPECT_EQ(list.GetSkins()->GetItem(1)->Name, "skSkin1");
  list.GetSkins()->Delete(0);
  EXPECT_EQ(list.GetSkins()->GetItem(0)->Name, "skSkin1");
  EXPECT_EQ(list.GetSkins()->GetItem(0)->GetDisplayName(), "skSkin1");
}

} // namespace
