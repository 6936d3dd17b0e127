// The bounds of another program's selection transfer in pieces: the size announced and sent,
// the wait for each piece and the whole transfer's time (tick counts may wrap).
#include <gtest/gtest.h>

#include <cstdint>

#include "platform/display/SelectionTransferBound.h"

namespace {

using TBound = TSelectionTransferBound;

}  // namespace

TEST(SelectionTransferBound, TheSizeAnnouncedAndSentIsBounded)
{
  EXPECT_EQ(TBound(0, TBound::MaxBytes).Start(), TBound::tvGoOn);
  EXPECT_EQ(TBound(0, TBound::MaxBytes + 1).Start(), TBound::tvTooLarge);

  TBound bound(0, 1000);
  EXPECT_EQ(bound.Piece(10, TBound::MaxBytes - 10), TBound::tvGoOn);
  EXPECT_EQ(bound.Piece(20, 10), TBound::tvGoOn);  // exactly the bound
  EXPECT_EQ(bound.Received(), TBound::MaxBytes);
  EXPECT_EQ(bound.Piece(30, 1), TBound::tvTooLarge);

  // A piece too large on its own (the sum must not wrap either).
  TBound single(0, 0);
  EXPECT_EQ(single.Piece(10, TBound::MaxBytes + 1), TBound::tvTooLarge);
  TBound huge(0, 0);
  EXPECT_EQ(huge.Piece(10, 5), TBound::tvGoOn);
  EXPECT_EQ(huge.Piece(20, SIZE_MAX - 2), TBound::tvTooLarge);
}

TEST(SelectionTransferBound, AnOwnerThatTricklesOrFallsSilentIsGivenUp)
{
  struct Case {
    const char* Name;
    std::uint32_t Start;
  };
  // From zero and across the tick count's wrap.
  for (const Case& c : {Case{"from zero", 0u}, Case{"across the wrap", 0xFFFFFFFFu - 3000u}}) {
    SCOPED_TRACE(c.Name);
    const std::uint32_t s = c.Start;
    TBound bound(s, 0);
    // Each piece is waited for at most IdleMs ...
    EXPECT_EQ(bound.WaitMs(s), TBound::IdleMs);
    // ... and never past the whole transfer's time.
    EXPECT_EQ(bound.WaitMs(s + TBound::TotalMs - 500), 500);
    EXPECT_EQ(bound.WaitMs(s + TBound::TotalMs), 0);
    EXPECT_EQ(bound.WaitMs(s + TBound::TotalMs + 7), 0);
    // A piece a little under the idle wait, again and again: the run still ends.
    std::uint32_t now = s;
    int pieces = 0;
    while (bound.WaitMs(now) > 0 && pieces < 1000000) {
      now += TBound::IdleMs - 1;
      if (bound.Piece(now, 1) != TBound::tvGoOn) break;
      ++pieces;
    }
    EXPECT_LE(static_cast<std::uint32_t>(now - s), static_cast<std::uint32_t>(TBound::TotalMs + TBound::IdleMs));
    EXPECT_LT(pieces, TBound::TotalMs / (TBound::IdleMs - 1) + 1);
    // The last (empty) piece ends the transfer whenever it comes within its wait.
    TBound ending(s, 0);
    EXPECT_EQ(ending.Piece(s + TBound::TotalMs + 1, 0), TBound::tvGoOn);
    EXPECT_EQ(ending.Piece(s + TBound::TotalMs + 1, 1), TBound::tvTooSlow);
  }
}
