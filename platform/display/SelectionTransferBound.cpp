/*
 * Start refuses an oversized announcement; each Piece then adds its bytes and checks the time
 * left, which WaitMs derives from the start tick.
 */
#include "platform/display/SelectionTransferBound.h"

#include <algorithm>

TSelectionTransferBound::TSelectionTransferBound(std::uint32_t StartMs, std::uint64_t Announced)
    : FStart(StartMs), FAnnounced(Announced)
{
}

TSelectionTransferBound::TVerdict TSelectionTransferBound::Start() const
{
  return FAnnounced > MaxBytes ? tvTooLarge : tvGoOn;
}

int TSelectionTransferBound::WaitMs(std::uint32_t NowMs) const
{
  // Unsigned subtraction survives a tick wrap: start 0xFFFFFF00, now 0x100 gives 512 ms spent.
  const std::uint32_t spent = NowMs - FStart;
  if (spent >= static_cast<std::uint32_t>(TotalMs)) return 0;
  return std::min(IdleMs, TotalMs - static_cast<int>(spent));
}

TSelectionTransferBound::TVerdict TSelectionTransferBound::Piece(std::uint32_t NowMs, std::size_t Bytes)
{
  if (Bytes > MaxBytes - FReceived) return tvTooLarge;
  FReceived += Bytes;
  // The last piece (none) ends the transfer whenever it comes; any other must leave time.
  return Bytes == 0 || WaitMs(NowMs) > 0 ? tvGoOn : tvTooSlow;
}
