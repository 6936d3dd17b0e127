/*
 * Keeps a skin as one compressed payload and reads BMP pictures back out of an inflated payload
 * under a shared pixel budget. A payload is built from a skin's ini file: a little-endian int32
 * version, a flag byte and an optional BMP file for each of five fixed picture keys, an int32
 * count followed by that many BMPs for activepictures, then the ini lines with CRLF endings. In
 * streams and files the compressed bytes are framed by an int32 version and an int32 length, and a
 * version above StoredSkinMaxVersion loads nothing. A caller may hand over the inflated payload
 * together with the compressed bytes; it is then shown without inflating for as long as the stored
 * bytes still equal them. TskCompressedSkinList holds such skins in a collection whose items load
 * files only while the list is being designed.
 */
#include "skin/foundation/CompressedStoredSkin.h"

#include <cstring>
#include <memory>

#include "platform/rtl/Files.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/IniFiles.h"
#include "platform/rtl/Paths.h"
#include "platform/rtl/RtlConsts.h"
#include "platform/rtl/StringList.h"
#include "platform/gdi/BmpFile.h"
#include "platform/gdi/DibImage.h"
#include "skin/foundation/SkinIniLayout.h"
#include "skin/foundation/SkinValueCodec.h"
#include "skin/foundation/ZCompress.h"

namespace {

// The bytes are written low byte first, so the format does not depend on the host's byte order.
void WriteInt32(TStream* Stream, std::int32_t Value)
{
  std::uint8_t bytes[4];
  for (int i = 0; i < 4; ++i)
    bytes[i] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(Value) >> (8 * i));
  Stream->WriteBuffer(bytes, 4);
}

std::int32_t ReadInt32(TStream* Stream)
{
  std::uint8_t bytes[4];
  Stream->ReadBuffer(bytes, 4);
  // The top byte is widened before its shift so that the shift stays in unsigned range.
  return static_cast<std::int32_t>(bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) |
                                   (static_cast<std::uint32_t>(bytes[3]) << 24));
}

// Copies Size bytes of Source (from its position) into the compressed stream, refusing a size
// that the source does not hold.
void CopyCompressed(TStream* Source, TMemoryStream* Dest, std::int32_t Size)
{
  // A zero or negative length loads an empty stream instead of failing.
  if (Size <= 0)
    return;
  const Int64 left = Source->GetSize() - Source->GetPosition();
  // A length beyond the rest of Source, such as 5000 bytes claimed with 1200 left, throws
  // EReadError before anything is copied.
  if (Size > left)
    throw EReadError(RtlConsts::SReadError);
  Dest->CopyFrom(Source, Size);
}

bool DesignTime(TComponentState State)
{
  // While a form is being read (csLoading) the file properties are only stored, so loading a form
  // does not read the skin files again.
  return (State & csDesigning) && !(State & csLoading);
}

} // namespace

namespace {

// The pixel count a BMP file's header claims (0 when the header is too short to tell).
std::int64_t ClaimedPixels(const std::uint8_t* File, std::size_t Size)
{
  const auto le = [File](std::size_t At, int Bytes) {
    std::uint32_t v = 0;
    for (int i = Bytes - 1; i >= 0; --i)
      v = (v << 8) | File[At + static_cast<std::size_t>(i)];
    return v;
  };
  if (Size < 26)
    return 0;
  const std::uint32_t headerSize = le(14, 4);
  if (headerSize == 12) // the old core header: 16-bit sizes
    return std::int64_t(le(18, 2)) * le(20, 2);
  if (Size < 26 + 4)
    return 0;
  // Widths and heights are signed, and a negative height marks a top-down picture, so their
  // absolute values are multiplied: a 640×-480 header claims 307200 pixels.
  const std::int64_t width = static_cast<std::int32_t>(le(18, 4));
  const std::int64_t height = static_cast<std::int32_t>(le(22, 4));
  return (width < 0 ? -width : width) * (height < 0 ? -height : height);
}

} // namespace

void ReadStoredSkinBitmap(TStream* Stream, TBitmap* Bitmap, std::int64_t* PictureBudget)
{
  const Int64 start = Stream->GetPosition();
  const Int64 left = Stream->GetSize() - start;
  std::uint8_t header[14];
  // At least the 14-byte file header must remain.
  if (left < static_cast<Int64>(sizeof header))
    throw EInvalidGraphic("Bitmap image is not valid");
  Stream->ReadBuffer(header, sizeof header);
  const std::uint32_t fileSize = header[2] | (header[3] << 8) | (header[4] << 16) |
                                 (static_cast<std::uint32_t>(header[5]) << 24);
  // bfSize, in bytes 2 to 5, is the whole file's length. It must be at least the header's size and
  // no more than what is left in the stream.
  if (header[0] != 'B' || header[1] != 'M' || fileSize < sizeof header || fileSize > left)
    throw EInvalidGraphic("Bitmap image is not valid");
  // A payload in memory (as every stored skin is, once inflated) is decoded where it lies;
  // other streams give the file's bytes to a copy first.
  TMemoryStream file;
  const std::uint8_t* bytes = nullptr;
  // Only a memory stream with a buffer is read in place, and its position is moved past the file
  // as a read would move it.
  if (auto* memory = dynamic_cast<TCustomMemoryStream*>(Stream); memory && memory->GetMemory()) {
    bytes = static_cast<const std::uint8_t*>(memory->GetMemory()) + start;
    Stream->SetPosition(start + fileSize);
  } else {
    file.WriteBuffer(header, sizeof header);
    file.CopyFrom(Stream, static_cast<Int64>(fileSize) - static_cast<Int64>(sizeof header));
    bytes = static_cast<const std::uint8_t*>(file.GetMemory());
  }
  // Each picture is charged four bytes per claimed pixel against the shared budget: 100×50 costs
  // 20000, and a header too short to read costs nothing.
  if (PictureBudget) {
    // A header may claim up to 2^62 pixels: compare before multiplying by the pixel's bytes.
    const std::int64_t pixels = ClaimedPixels(bytes, fileSize);
    if (pixels > *PictureBudget / 4)
      throw EReadError(Format("The skin's pictures need more than %d MB", {static_cast<int>(StoredSkinMaxPictureBytes >> 20)}));
    *PictureBudget -= 4 * pixels;
  }
  Bitmap->LoadFromBmpBytes(bytes, fileSize);
}

// --- TskCompressedStoredSkin ---

TskCompressedStoredSkin::TskCompressedStoredSkin(TComponent* AOwner)
    : TComponent(AOwner), FCompressedStream(new TMemoryStream)
{
}

TskCompressedStoredSkin::~TskCompressedStoredSkin()
{
  delete FCompressedStream;
}

void TskCompressedStoredSkin::SetFileName(const String& Value)
{
  // In the designer the file is loaded at once and only its name part is kept; otherwise the value
  // is stored and nothing is read.
  if (DesignTime(GetComponentState())) {
    LoadFromSkinFile(Value);
    FFileName = ExtractFileName(Value);
  } else {
    FFileName = Value;
  }
}

void TskCompressedStoredSkin::SetCompressedFileName(const String& Value)
{
  if (DesignTime(GetComponentState())) {
    LoadFromCompressedFile(Value);
    FCompressedFileName = ExtractFileName(Value);
  } else {
    FCompressedFileName = Value;
  }
}

void TskCompressedStoredSkin::ReadCompressedData(TStream* Stream)
{
  // New compressed bytes make any known payload stale.
  FPayload = {};
  FCompressedStream->LoadFromStream(Stream);
}

void TskCompressedStoredSkin::WriteCompressedData(TStream* Stream)
{
  FCompressedStream->SaveToStream(Stream);
}

void TskCompressedStoredSkin::SetCompressedData(const void* Data, std::size_t Size)
{
  FPayload = {};
  FCompressedStream->Clear();
  if (Size > 0)
    FCompressedStream->WriteBuffer(Data, static_cast<Int64>(Size));
  FCompressedStream->SetPosition(0);
}

void TskCompressedStoredSkin::SetCompressedData(const void* Data, std::size_t Size, const void* Payload,
                                                std::size_t PayloadSize)
{
  SetCompressedData(Data, Size);
  // A payload beyond the limit is left to the inflating, which refuses it.
  if (Size > 0 && Payload && static_cast<std::uint64_t>(PayloadSize) <= static_cast<std::uint64_t>(StoredSkinMaxPayload))
    FPayload = {Payload, PayloadSize, String(static_cast<const char*>(Data), Size)};
}

const void* TskCompressedStoredSkin::KnownPayload() const
{
  // The stream may have been written through CompressedStream() since: only the very bytes the
  // payload was given for show it.
  const std::size_t size = static_cast<std::size_t>(FCompressedStream->GetSize());
  if (FPayload.Data && size == FPayload.For.size() && std::memcmp(FCompressedStream->GetMemory(), FPayload.For.data(), size) == 0)
    return FPayload.Data;
  return nullptr;
}

void TskCompressedStoredSkin::DecompressToStream(TMemoryStream* Stream)
{
  FCompressedStream->SetPosition(0);
  // The data is inflated from the start of the stored bytes, with StoredSkinMaxPayload passed as
  // the limit.
  ZDecompressStream(FCompressedStream, Stream, 4096, StoredSkinMaxPayload);
}

void TskCompressedStoredSkin::DecompressToStream(TZInflatedStream* Stream)
{
  // A known payload is shown as it is, without inflating.
  if (const void* payload = KnownPayload()) {
    Stream->ShowInflated(payload, static_cast<Int64>(FPayload.Size));
    return;
  }
  ZDecompressMemory(FCompressedStream->GetMemory(), static_cast<std::size_t>(FCompressedStream->GetSize()),
                    StoredSkinMaxPayload, Stream);
}

void TskCompressedStoredSkin::LoadFromSkinFile(const String& FileName)
{
  TStringList lines;
  lines.LoadFromFile(FileName);
  TMemIniFile ini("");
  ini.SetStrings(&lines);
  // A file without the expected sections leaves the stored skin unchanged.
  if (!CheckSkinIniSections(&ini))
    return;
  const String folder = ExtractFilePath(FileName);

  // From here on the old data is gone, so an exception while loading a picture leaves the stored
  // skin empty.
  FPayload = {};
  FCompressedStream->Clear();
  TMemoryStream payload;
  WriteInt32(&payload, StoredSkinWriteVersion);
  for (const char* key : {"picture", "inactivepicture", "mask", "rolluppicture", "rollupmask"}) {
    const String name = ini.ReadString("PICTURES", key, "");
    TBitmap bitmap;
    if (!name.empty())
      bitmap.LoadFromFile(folder + name);
    // Flag 1 means no picture, whether from an empty name or an empty bitmap; flag 0 is followed
    // by the BMP file.
    const std::uint8_t flag = bitmap.Empty() ? 1 : 0;
    payload.WriteBuffer(&flag, 1);
    if (!bitmap.Empty())
      bitmap.SaveToStream(&payload);
  }
  TStringList pictures;
  // Active pictures carry no flags, only a count and then each file, and a listed name that does
  // not load throws.
  ReadStrings(&ini, "PICTURES", "activepictures", &pictures);
  WriteInt32(&payload, pictures.GetCount());
  for (int i = 0; i < pictures.GetCount(); ++i) {
    TBitmap bitmap;
    bitmap.LoadFromFile(folder + pictures.Get(i));
    bitmap.SaveToStream(&payload);
  }
  for (int i = 0; i < lines.GetCount(); ++i) {
    const String line = lines.Get(i) + "\r\n";
    payload.WriteBuffer(line.data(), static_cast<Int64>(line.size()));
  }
  payload.SetPosition(0);
  // The payload is compressed at level 9 from its start.
  ZCompressStream(&payload, FCompressedStream, 9);
  FCompressedStream->SetPosition(0);
}

void TskCompressedStoredSkin::SaveToCompressedStream(TStream* Stream)
{
  WriteInt32(Stream, StoredSkinWriteVersion);
  // The version and length come first, so a loader can check both before it copies the bytes.
  WriteInt32(Stream, static_cast<std::int32_t>(FCompressedStream->GetSize()));
  FCompressedStream->SetPosition(0);
  if (FCompressedStream->GetSize() > 0)
    Stream->CopyFrom(FCompressedStream, FCompressedStream->GetSize());
}

void TskCompressedStoredSkin::LoadFromCompressedStream(TStream* Stream)
{
  FPayload = {};
  FCompressedStream->Clear();
  // Reading always starts at the beginning of Stream, whatever its position.
  Stream->SetPosition(0);
  // A newer version leaves the stored skin empty, with no error.
  if (ReadInt32(Stream) > StoredSkinMaxVersion)
    return;
  CopyCompressed(Stream, FCompressedStream, ReadInt32(Stream));
  FCompressedStream->SetPosition(0);
}

void TskCompressedStoredSkin::LoadFromCompressedFile(const String& FileName)
{
  FPayload = {};
  FCompressedStream->Clear();
  TFileStream file(FileName, fmOpenRead | fmShareDenyWrite);
  if (ReadInt32(&file) > StoredSkinMaxVersion)
    return;
  CopyCompressed(&file, FCompressedStream, ReadInt32(&file));
  FCompressedStream->SetPosition(0);
}

// --- skin list ---

TskSkinListItems::TskSkinListItems(TskCompressedSkinList* ASkinList)
    : TCollection(TCollection::ItemClassOf<TskSkinListItem>()), FSkinList(ASkinList)
{
}

TskSkinListItem* TskSkinListItems::GetItem(int Index) const
{
  return static_cast<TskSkinListItem*>(TCollection::GetItem(Index));
}

TPersistent* TskSkinListItems::GetOwner() const
{
  // This owner is how ListDesigning reaches the list's component state.
  return FSkinList;
}

TskSkinListItem::TskSkinListItem(TCollection* ACollection)
    : TCollectionItem(ACollection), FStoredSkin(new TskCompressedStoredSkin(nullptr))
{
  // The name comes from the index at creation: the item at index 2 is named skSkin2.
  Name = Format("skSkin%d", {GetIndex()});
}

TskSkinListItem::~TskSkinListItem()
{
  delete FStoredSkin;
}

bool TskSkinListItem::ListDesigning() const
{
  // An item counts as designed only when its collection is a TskSkinListItems whose owner is a
  // component in the designer that is not loading.
  auto* items = dynamic_cast<TskSkinListItems*>(GetCollection());
  auto* list = items ? dynamic_cast<TComponent*>(items->GetOwner()) : nullptr;
  return list && DesignTime(list->GetComponentState());
}

void TskSkinListItem::SetFileName(const String& Value)
{
  if (ListDesigning()) {
    FStoredSkin->LoadFromSkinFile(Value);
    FFileName = ExtractFileName(Value);
  } else {
    FFileName = Value;
  }
}

void TskSkinListItem::SetCompressedFileName(const String& Value)
{
  if (ListDesigning()) {
    FStoredSkin->LoadFromCompressedFile(Value);
    FCompressedFileName = ExtractFileName(Value);
  } else {
    FCompressedFileName = Value;
  }
}

void TskSkinListItem::Assign(TPersistent* Source)
{
  if (auto* item = dynamic_cast<TskSkinListItem*>(Source)) {
    Name = item->Name;
    Description = item->Description;
    FFileName = item->FFileName;
    FCompressedFileName = item->FCompressedFileName;
    TMemoryStream copy;
    // The compressed bytes are copied through a stream, and ReadCompressedData clears the payload,
    // so the copy inflates on its own.
    item->FStoredSkin->WriteCompressedData(&copy);
    copy.SetPosition(0);
    FStoredSkin->ReadCompressedData(&copy);
    return;
  }
  TCollectionItem::Assign(Source);
}

TskCompressedSkinList::TskCompressedSkinList(TComponent* AOwner)
    : TComponent(AOwner), FSkins(new TskSkinListItems(this))
{
}

TskCompressedSkinList::~TskCompressedSkinList()
{
  delete FSkins;
}
