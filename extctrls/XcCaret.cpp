// TXcCaret: the three caret modes and creating the caret for the owning edit (contract in
// XcCaret.h).
#include "extctrls/XcCaret.h"

#include "extctrls/XcComponentUtils.h"
#include "extctrls/XcTypes.h"
#include "platform/rtl/Format.h"

// Throws EXCLException when no owner is given, so FOwner is never null afterwards; FBitmap is
// always allocated, so the mode tests can call Empty() on it without a null check.
TXcCaret::TXcCaret(TWinControl* AOwner) : FOwner(AOwner)
{
  if (!AOwner) throw EXCLException(Format("%s: cannot be created without a valid Owner", String("TXcCaret")));
  FBitmap = std::make_unique<TBitmap>();
}

TXcCaret::~TXcCaret()
{
  // Exceptions from hiding the caret are swallowed, because an exception leaving a destructor
  // would end the program.
  try {
    HideCustomCaret();
  } catch (...) {
  }
}

// Default mode means no size, no gray and an empty bitmap, and the caret is then left alone; any
// nonzero width or height, or gray, selects the sized mode even when a bitmap is loaded.
bool TXcCaret::IsDefaultMode() const { return FWidth == 0 && FHeight == 0 && !FGray && FBitmap->Empty(); }

bool TXcCaret::IsBitmapMode() const { return FWidth == 0 && FHeight == 0 && !FGray && !FBitmap->Empty(); }

bool TXcCaret::OwnerReady() const
{
  // The caret is only created or destroyed while the owner has focus, is not being designed, and a
  // custom mode is set.
  return FOwner->Focused() && !(FOwner->GetComponentState() & csDesigning) && !IsDefaultMode();
}

void TXcCaret::ShowCustomCaret()
{
  if (!OwnerReady()) return;
  HWND Wnd = FOwner->GetHandle();
  if (IsBitmapMode()) {
    // In bitmap mode the bitmap gives the caret's size, so width and height are passed as 0.
    CheckOSResult(CreateCaret(Wnd, FBitmap->GetHandle(), 0, 0) != FALSE);
  } else {
    // Passing (HBITMAP)1 to CreateCaret asks Win32 for a gray caret, and nullptr asks for a solid
    // one.
    auto Shape = FGray ? reinterpret_cast<HBITMAP>(1) : static_cast<HBITMAP>(nullptr);
    // If the gray caret cannot be created, a solid caret of the same size is tried, and only that
    // second failure raises.
    if (!CreateCaret(Wnd, Shape, FWidth, FHeight)) CheckOSResult(CreateCaret(Wnd, nullptr, FWidth, FHeight) != FALSE);
  }
  // Set before ShowCaret so HideCustomCaret knows a caret of its own exists to destroy.
  FCaretCreated = true;
  ShowCaret(Wnd);
}

void TXcCaret::HideCustomCaret()
{
  // The flag is cleared only when DestroyCaret succeeds, so a failed destroy is retried on the
  // next hide.
  if (FCaretCreated && OwnerReady() && DestroyCaret()) FCaretCreated = false;
}

void TXcCaret::SetBitmap(TBitmap* Value)
{
  // Loading a bitmap resets size and gray, which switches to bitmap mode, or to default mode if
  // Value is empty; unlike the other setters it always notifies.
  FBitmap->Assign(Value);
  FWidth = 0;
  FHeight = 0;
  FGray = false;
  CaretChanged();
}

void TXcCaret::SetWidth(int Value)
{
  if (FWidth == Value) return;
  FWidth = Value;
  CaretChanged();
}

void TXcCaret::SetHeight(int Value)
{
  if (FHeight == Value) return;
  FHeight = Value;
  CaretChanged();
}

void TXcCaret::SetGray(bool Value)
{
  if (FGray == Value) return;
  FGray = Value;
  CaretChanged();
}

void TXcCaret::CaretChanged()
{
  // While an update is open the change is only recorded, and OnChange waits.
  if (FUpdateCount > 0) {
    FModified = true;
    return;
  }
  FModified = false;
  if (OnChange) OnChange(this);
}

void TXcCaret::BeginCaretUpdate() { ++FUpdateCount; }

void TXcCaret::EndCaretUpdate()
{
  --FUpdateCount;
  // Only the call that brings the count back to zero sends the single deferred notification.
  if (FUpdateCount == 0 && FModified) CaretChanged();
}

void TXcCaret::Assign(TPersistent* Source)
{
  auto* Other = dynamic_cast<TXcCaret*>(Source);
  if (!Other) {
    // Sources that are not a TXcCaret go to the base Assign.
    TPersistent::Assign(Source);
    return;
  }
  BeginCaretUpdate();
  try {
    // The bitmap must come first, because SetBitmap zeroes width, height and gray, which the next
    // three setters then restore from Other.
    SetBitmap(Other->GetBitmap());
    SetWidth(Other->GetWidth());
    SetHeight(Other->GetHeight());
    SetGray(Other->GetGray());
  } catch (...) {
    // The count is rebalanced before rethrowing, so a failed copy does not leave notifications
    // blocked.
    EndCaretUpdate();
    throw;
  }
  EndCaretUpdate();
}

void TXcCaret::DefineProperties(TXcFiler& Filer)
{
  // The bitmap's stream bytes are stored as one string property, written only when the bitmap is
  // not empty.
  Filer.DefineProperty(
      "CaretBitmap",
      [this](TXcFilerReader& Reader) {
        TMemoryStream Data;
        const String Bytes = Reader.ReadString();
        Data.WriteBuffer(Bytes.data(), static_cast<std::int64_t>(Bytes.size()));
        Data.SetPosition(0);
        FBitmap->LoadFromStream(&Data);
      },
      [this](TXcFilerWriter& Writer) {
        TMemoryStream Data;
        FBitmap->SaveToStream(&Data);
        Writer.WriteString(String(static_cast<const char*>(Data.GetMemory()), static_cast<std::size_t>(Data.GetSize())));
      },
      !FBitmap->Empty());
}
