/*
 * Moves bitmaps between the class library and the system clipboard in CF_DIB format. A bitmap is
 * saved as BMP file bytes and placed on the clipboard without the 14-byte file header. On reading,
 * that header is rebuilt in front of the clipboard data and the bytes are loaded back. Open and
 * Close are reference counted, so nested operations open the system clipboard once. Clipboard()
 * returns one instance, created on first use and never freed.
 */
#include "platform/vcl/Clipbrd.h"

#include <cstring>

#include "platform/gdi/BmpFile.h"
#include "platform/vcl/Bitmap.h"
#include "platform/vcl/Picture.h"

namespace {

// The bitmap inside Persistent: a TBitmap itself, or a TPicture's bitmap; nullptr otherwise.
TBitmap* BitmapOf(TPersistent* Persistent)
{
  // A TPicture is checked first, and its bitmap is used.
  if (auto* picture = dynamic_cast<TPicture*>(Persistent))
    return picture->GetBitmap();
  return dynamic_cast<TBitmap*>(Persistent);
}

} // namespace

void TClipboard::Open()
{
  // Only the outermost Open calls OpenClipboard. If that fails, the count stays unchanged.
  if (FOpenRefCount == 0 && !OpenClipboard(nullptr))
    throw Exception("Cannot open clipboard");
  ++FOpenRefCount;
}

void TClipboard::Close()
{
  // A Close with no matching Open is ignored.
  if (FOpenRefCount == 0)
    return;
  if (--FOpenRefCount == 0)
    CloseClipboard();
}

void TClipboard::Clear()
{
  Open();
  EmptyClipboard();
  Close();
}

bool TClipboard::HasFormat(UINT Format) const
{
  return IsClipboardFormatAvailable(Format) != FALSE;
}

void TClipboard::Assign(TPersistent* Source)
{
  TBitmap* bitmap = BitmapOf(Source);
  if (!bitmap) {
    TPersistent::Assign(Source);
    return;
  }
  // The bitmap file without its 14-byte file header is the packed DIB the clipboard takes.
  const std::vector<std::uint8_t> file = SaveBmpToBytes(bitmap->ToDibImage());
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, file.size() - 14);
  if (!block)
    throw Exception("Out of memory while putting a picture on the clipboard");
  std::memcpy(GlobalLock(block), file.data() + 14, file.size() - 14);
  GlobalUnlock(block);
  Open();
  EmptyClipboard();
  // On success the system owns block. Otherwise it is freed here, after Close has run.
  const bool taken = SetClipboardData(CF_DIB, block) != nullptr;
  Close();
  if (!taken) {
    GlobalFree(block);
    throw EInvalidGraphic(SInvalidBitmap);
  }
}

void TClipboard::AssignTo(TPersistent* Dest)
{
  TBitmap* bitmap = BitmapOf(Dest);
  if (!bitmap) {
    TPersistent::AssignTo(Dest);
    return;
  }
  Open();
  std::vector<std::uint8_t> file;
  if (HGLOBAL block = GetClipboardData(CF_DIB)) {
    const std::size_t size = GlobalSize(block);
    // The header gets "BM" and the total size in little-endian order, with the rest left zero. For
    // example, a 1000-byte block gives a file size of 1014, written as the bytes F6 03 00 00.
    file.assign(14 + size, 0);
    file[0] = 'B';
    file[1] = 'M';
    for (int i = 0; i < 4; ++i)
      file[2 + i] = static_cast<std::uint8_t>(file.size() >> (8 * i));
    std::memcpy(file.data() + 14, GlobalLock(block), size);
    GlobalUnlock(block);
  }
  Close();
  // With no CF_DIB data, file stays empty; the clipboard is already closed when this throws.
  if (file.empty())
    throw EInvalidGraphic("The clipboard holds no picture");
  bitmap->LoadFromDibImage(LoadBmpFromBytes(file));
}

TClipboard* Clipboard()
{
  // The static local is initialised once, even across threads, and never deleted.
  static TClipboard* clipboard = new TClipboard;
  return clipboard;
}
