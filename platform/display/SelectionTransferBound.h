// The bounds of a selection another program hands over in pieces (the X11 INCR transfer of a
// large paste or drop): a transfer that announces or sends more than MaxBytes, that sends no
// piece for IdleMs, or that is not over within TotalMs is given up, so that a program that
// trickles bytes or never ends its transfer neither fills the memory nor holds the window.
#pragma once

#include <cstddef>
#include <cstdint>

class TSelectionTransferBound {
public:
  static constexpr std::size_t MaxBytes = std::size_t(64) << 20;
  static constexpr int IdleMs = 2000;
  static constexpr int TotalMs = 30000;

  enum TVerdict { tvGoOn, tvTooLarge, tvTooSlow };

  // The transfer starts at StartMs (a millisecond tick count that may wrap) announcing at least
  // Announced bytes.
  TSelectionTransferBound(std::uint32_t StartMs, std::uint64_t Announced);
  TVerdict Start() const;
  // How long to wait for the next piece at NowMs (0: no longer).
  int WaitMs(std::uint32_t NowMs) const;
  // A piece of Bytes came at NowMs (0: the last, which ends the transfer): go on, or why the
  // transfer is given up.
  TVerdict Piece(std::uint32_t NowMs, std::size_t Bytes);
  std::size_t Received() const { return FReceived; }

private:
  std::uint32_t FStart;
  std::uint64_t FAnnounced;
  std::size_t FReceived = 0;
};
