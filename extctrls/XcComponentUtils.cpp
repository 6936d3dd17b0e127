// The small shared routines of the extended components: raising system calls, component
// references with free notification, message and memory helpers (contract in XcComponentUtils.h).
#include "extctrls/XcComponentUtils.h"

#include <cstdlib>
#include <cstring>

#include "platform/rtl/Thread.h"

// Returns Value unchanged so calls can be wrapped inline; on false it raises from the thread's
// last error, so it must run right after the failing system call.
bool CheckOSResult(bool Value)
{
  if (!Value) RaiseLastOSError();
  return Value;
}

bool SwapComponentReference(TComponent* Owner, TComponent* NewReference, TComponent*& Reference)
{
  // Returns false and leaves Reference alone when nothing changes or there is no Owner; otherwise
  // the old component stops notifying Owner before the new one starts.
  if (NewReference == Reference || !Owner) return false;
  if (Reference) Reference->RemoveFreeNotification(Owner);
  Reference = NewReference;
  if (Reference) Reference->FreeNotification(Owner);
  return true;
}

LRESULT SendWindowMessage(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam)
{
  return SendMessageA(Wnd, Msg, WParam, LParam);
}

void RemovePendingMessage(HWND Wnd, UINT Msg)
{
  MSG M{};
  // A removed WM_QUIT is posted again with its exit code, so the message loop still sees the quit
  // request.
  if (PeekMessageA(&M, Wnd, Msg, Msg, PM_REMOVE) && M.message == WM_QUIT)
    PostQuitMessage(static_cast<int>(M.wParam));
}

namespace {

struct TActiveSearch {
  HWND Active = nullptr;
  bool Found = false;
};

BOOL MatchActive(HWND Wnd, LPARAM Param)
{
  auto* Search = reinterpret_cast<TActiveSearch*>(Param);
  // Returning TRUE continues the enumeration, and FALSE stops it at the first match.
  if (Wnd != Search->Active) return TRUE;
  Search->Found = true;
  return FALSE;
}

}  // namespace

bool ActiveWindowInThisThread()
{
  TActiveSearch Search;
  Search.Active = GetActiveWindow();
  // Without an active window there is nothing to match, so the enumeration is skipped.
  if (!Search.Active) return false;
  EnumThreadWindows(GetCurrentThreadId(), MatchActive, reinterpret_cast<LPARAM>(&Search));
  return Search.Found;
}

int AbsRectWidth(const RECT& R) { return std::abs(R.right - R.left); }

int AbsRectHeight(const RECT& R) { return std::abs(R.bottom - R.top); }

bool MemEqual(const void* A, const void* B, std::size_t Count)
{
  // A zero count compares equal without reading either pointer.
  return Count == 0 || std::memcmp(A, B, Count) == 0;
}

bool GuidsEqual(const TGUID& A, const TGUID& B)
{
  // Compared field by field, so padding bytes between fields play no part.
  return A.D1 == B.D1 && A.D2 == B.D2 && A.D3 == B.D3 && std::memcmp(A.D4, B.D4, sizeof A.D4) == 0;
}

BOOL CopyBits(HDC DestDC, int X, int Y, DWORD Rop, int SrcY, int SrcX, HDC SrcDC, int Height, int Width)
{
  return BitBlt(DestDC, X, Y, Width, Height, SrcDC, SrcX, SrcY, Rop);
}
