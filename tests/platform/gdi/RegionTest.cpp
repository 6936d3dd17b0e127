/*
 * Tests TRegion, which stores a set of pixels as a list of rectangles in canonical banded form,
 * and tests the IntersectRegions helper. Expected results come from two sources: hand-written
 * rectangle lists for fixed cases, and, for seeded random cases, a 16x16 boolean grid sampled
 * through Contains and turned back into a canonical list by CanonicalOf. Lists are compared as
 * Show strings, so a failure prints both lists. IsCanonical checks the banding rules directly on a
 * list. Combine is the reference for the in-place members and for IntersectRegions, and the pixel
 * tests check Combine itself.
 */
#include "platform/gdi/Region.h"

#include "platform/gdi/DeviceContext.h"

#include <gtest/gtest.h>

#include <climits>
#include <iterator>
#include <cstdint>
#include <ostream>
#include <random>
#include <string>
#include <vector>

// Failures show regions as their rectangle lists.
static void PrintTo(const TRegion& Region, std::ostream* Out);

namespace {

using TRects = std::vector<RECT>;

// Takes coordinates in RECT field order (left, top, right, bottom) and enforces no ordering, so
// tests can build inverted rectangles on purpose.
RECT R(LONG L, LONG T, LONG Rt, LONG B) { return RECT{L, T, Rt, B}; }

// Renders each rectangle as "(l,t,r,b)" with no separator, or "empty" for an empty list. For
// example, {R(0,0,10,5)} gives "(0,0,10,5)". Tests compare these strings so that a mismatch prints
// both lists.
std::string Show(const TRects& List)
{
  std::string S;
  for (const RECT& E : List)
    S += "(" + std::to_string(E.left) + "," + std::to_string(E.top) + "," + std::to_string(E.right) + "," +
         std::to_string(E.bottom) + ")";
  return S.empty() ? "empty" : S;
}

// Checks the canonical banded form directly on the list.
::testing::AssertionResult IsCanonical(const TRects& List)
{
  // BandStart is the index of the first rectangle in the band that the previous rectangle belongs
  // to. It moves only when a new band starts, so it stays fixed while rectangles share a top.
  std::size_t BandStart = 0;
  for (std::size_t I = 0; I < List.size(); ++I) {
    const RECT& E = List[I];
    // Every stored rectangle must hold at least one pixel, so a zero-width or inverted entry means
    // the list was not normalised.
    if (E.left >= E.right || E.top >= E.bottom)
      return ::testing::AssertionFailure() << "empty rectangle at " << I << " in " << Show(List);
    if (I == 0)
      continue;
    const RECT& P = List[I - 1];
    // A shared top means a shared band. The band must have one bottom, and each span must start
    // strictly right of the previous span's right edge. So spans are sorted, and touching spans
    // such as (0,10) and (10,20) count as unmerged.
    if (E.top == P.top) {
      if (E.bottom != P.bottom || E.left <= P.right)
        return ::testing::AssertionFailure() << "bad band at " << I << " in " << Show(List);
      continue;
    }
    // A new band must start at or below the previous band's bottom. Since the previous rectangle
    // has top below bottom, this also keeps bands in ascending order.
    if (E.top < P.bottom)
      return ::testing::AssertionFailure() << "bands overlap at " << I << " in " << Show(List);
    if (E.top == P.bottom) {
      // A touching band must differ in its spans.
      const std::size_t BandEnd = I;
      // J scans to the end of the new band, and the two bands are compared by span count and then
      // by each left and right. Example: (0,0,10,5),(0,5,10,10) has equal one-span bands meeting
      // at y=5 and fails. A gap, as in (0,0,10,4),(0,6,10,10), is allowed.
      std::size_t J = I;
      while (J < List.size() && List[J].top == E.top)
        ++J;
      bool Same = J - I == BandEnd - BandStart;
      for (std::size_t K = 0; Same && K < J - I; ++K)
        Same = List[BandStart + K].left == List[I + K].left && List[BandStart + K].right == List[I + K].right;
      if (Same)
        return ::testing::AssertionFailure() << "unmerged bands at " << I << " in " << Show(List);
    }
    // This is reached only at the first rectangle of a new band, so the next touching-band check
    // compares against this band.
    BandStart = I;
  }
  return ::testing::AssertionSuccess();
}

}  // namespace

// It is defined here, after Show, but declared before the unnamed namespace so that googletest's
// printer finds it when a TRegion comparison fails.
static void PrintTo(const TRegion& Region, std::ostream* Out) { *Out << Show(Region.Rects()); }

namespace {

// One fixed Combine case: operands A and B as rectangle lists, an RGN_ mode, and the exact
// expected list. Several modes share one Name.
struct TCombineCase {
  const char* Name;
  TRects A, B;
  int Mode;
  TRects Expected;
};

// Gives the label for failure messages; any value outside the five modes prints as "?".
const char* ModeName(int Mode)
{
  switch (Mode) {
  case RGN_AND: return "AND";
  case RGN_OR: return "OR";
  case RGN_XOR: return "XOR";
  case RGN_DIFF: return "DIFF";
  case RGN_COPY: return "COPY";
  }
  return "?";
}

TEST(RegionTest, CombineGivesCanonicalRectangleLists)
{
  const TRects Sq = {R(0, 0, 10, 10)};
  const TRects Shifted = {R(5, 5, 15, 15)};
  const TRects Big = {R(0, 0, 30, 30)};
  const TRects Hole = {R(10, 10, 20, 20)};
  // Worked example for overlap OR: squares 0..10 and 5..15 give band y 0..5 with span 0..10, band
  // 5..10 with 0..15, and band 10..15 with 5..15. In the first bars case, the top and bottom bands
  // have equal spans but the full-width band lies between them, so they stay apart. In the second,
  // filling column 3..6 makes the spans touch, and they become one rectangle.
  const TCombineCase Cases[] = {
      {"overlap", Sq, Shifted, RGN_AND, {R(5, 5, 10, 10)}},
      {"overlap", Sq, Shifted, RGN_OR, {R(0, 0, 10, 5), R(0, 5, 15, 10), R(5, 10, 15, 15)}},
      {"overlap", Sq, Shifted, RGN_XOR, {R(0, 0, 10, 5), R(0, 5, 5, 10), R(10, 5, 15, 10), R(5, 10, 15, 15)}},
      {"overlap", Sq, Shifted, RGN_DIFF, {R(0, 0, 10, 5), R(0, 5, 5, 10)}},
      {"overlap", Sq, Shifted, RGN_COPY, Sq},
      {"hole", Big, Hole, RGN_DIFF, {R(0, 0, 30, 10), R(0, 10, 10, 20), R(20, 10, 30, 20), R(0, 20, 30, 30)}},
      {"hole", Big, Hole, RGN_AND, Hole},
      {"hole", Hole, Big, RGN_DIFF, {}},
      {"hole", Big, Hole, RGN_XOR, {R(0, 0, 30, 10), R(0, 10, 10, 20), R(20, 10, 30, 20), R(0, 20, 30, 30)}},
      {"side by side", {R(0, 0, 10, 10)}, {R(10, 0, 20, 10)}, RGN_OR, {R(0, 0, 20, 10)}},
      {"side by side", {R(0, 0, 10, 10)}, {R(10, 0, 20, 10)}, RGN_XOR, {R(0, 0, 20, 10)}},
      {"side by side", {R(0, 0, 10, 10)}, {R(10, 0, 20, 10)}, RGN_AND, {}},
      {"stacked", {R(0, 0, 10, 5)}, {R(0, 5, 10, 10)}, RGN_OR, {R(0, 0, 10, 10)}},
      {"stacked offset", {R(0, 0, 10, 5)}, {R(2, 5, 10, 10)}, RGN_OR, {R(0, 0, 10, 5), R(2, 5, 10, 10)}},
      // Two equal bands with a gap between them stay apart.
      {"gap", {R(0, 0, 10, 10)}, {R(0, 4, 10, 6)}, RGN_DIFF, {R(0, 0, 10, 4), R(0, 6, 10, 10)}},
      // Removing the middle bar of an H-shape joins nothing across the bars.
      {"bars", {R(0, 0, 3, 9), R(6, 0, 9, 9)}, {R(0, 3, 9, 6)}, RGN_OR,
       {R(0, 0, 3, 3), R(6, 0, 9, 3), R(0, 3, 9, 6), R(0, 6, 3, 9), R(6, 6, 9, 9)}},
      {"bars", {R(0, 0, 3, 9), R(6, 0, 9, 9)}, {R(3, 0, 6, 9)}, RGN_OR, {R(0, 0, 9, 9)}},
      {"disjoint", {R(0, 0, 5, 5)}, {R(10, 10, 15, 15)}, RGN_AND, {}},
      {"disjoint", {R(0, 0, 5, 5)}, {R(10, 10, 15, 15)}, RGN_OR, {R(0, 0, 5, 5), R(10, 10, 15, 15)}},
      {"disjoint", {R(0, 0, 5, 5)}, {R(10, 10, 15, 15)}, RGN_DIFF, {R(0, 0, 5, 5)}},
      {"empty A", {}, Sq, RGN_OR, Sq},
      {"empty A", {}, Sq, RGN_XOR, Sq},
      {"empty A", {}, Sq, RGN_AND, {}},
      {"empty A", {}, Sq, RGN_DIFF, {}},
      {"empty B", Sq, {}, RGN_DIFF, Sq},
      {"empty B", Sq, {}, RGN_AND, {}},
      {"self", Sq, Sq, RGN_XOR, {}},
      {"self", Sq, Sq, RGN_DIFF, {}},
      {"self", Sq, Sq, RGN_OR, Sq},
      {"negative", {R(-20, -20, -10, -10)}, {R(-15, -25, -5, -15)}, RGN_AND, {R(-15, -20, -10, -15)}},
      {"whole plane minus a point", {R(INT_MIN, INT_MIN, INT_MAX, INT_MAX)}, {R(0, 0, 1, 1)}, RGN_DIFF,
       {R(INT_MIN, INT_MIN, INT_MAX, 0), R(INT_MIN, 0, 0, 1), R(1, 0, INT_MAX, 1), R(INT_MIN, 1, INT_MAX, INT_MAX)}},
  };
  // Each case is checked twice: once against the exact list, and once independently against the
  // banding rules.
  for (const TCombineCase& C : Cases) {
    const TRegion Result = TRegion::Combine(TRegion::FromRects(C.A), TRegion::FromRects(C.B), C.Mode);
    EXPECT_EQ(Show(Result.Rects()), Show(C.Expected)) << C.Name << " " << ModeName(C.Mode);
    EXPECT_TRUE(IsCanonical(Result.Rects())) << C.Name << " " << ModeName(C.Mode);
  }
}

TEST(RegionTest, RectangleMembersMatchCombine)
{
  // The two squares share one band, so the cut crosses both spans and the gap between them.
  const TRegion Base = TRegion::FromRects({R(0, 0, 10, 10), R(20, 0, 30, 10)});
  const RECT Cut = R(5, 2, 25, 8);
  // Each in-place member must equal Combine with the rectangle as operand B. A is also traced by
  // hand: the cut from 5 to 25 keeps 5..10 of the left square and 20..25 of the right one, over
  // rows 2..8.
  TRegion A = Base, B = Base, C = Base;
  A.IntersectWith(Cut);
  B.Subtract(Cut);
  C.Unite(Cut);
  EXPECT_EQ(A, TRegion::Combine(Base, TRegion(Cut), RGN_AND));
  EXPECT_EQ(B, TRegion::Combine(Base, TRegion(Cut), RGN_DIFF));
  EXPECT_EQ(C, TRegion::Combine(Base, TRegion(Cut), RGN_OR));
  EXPECT_EQ(Show(A.Rects()), Show({R(5, 2, 10, 8), R(20, 2, 25, 8)}));
  // Empty and inverted rectangles are empty regions.
  EXPECT_TRUE(TRegion(R(5, 5, 5, 10)).IsEmpty());
  EXPECT_TRUE(TRegion(R(10, 10, 0, 0)).IsEmpty());
  TRegion D = Base;
  // Uniting an inverted rectangle adds nothing, so D must still equal Base.
  D.Unite(R(50, 50, 40, 40));
  EXPECT_EQ(D, Base);
}

// A small pixel grid, the reference for the property tests.
constexpr int GridSize = 16;
using TGrid = std::vector<bool>;

// Samples Contains at every grid pixel in row-major order; pixels outside the 16x16 area are never
// looked at.
TGrid GridOf(const TRegion& Region)
{
  TGrid Grid(GridSize * GridSize, false);
  for (int Y = 0; Y < GridSize; ++Y)
    for (int X = 0; X < GridSize; ++X)
      Grid[Y * GridSize + X] = Region.Contains(X, Y);
  return Grid;
}

// The canonical list of a pixel grid, built independently: runs per row, then equal rows merged.
TRects CanonicalOf(const TGrid& Grid)
{
  // Previous holds the runs of the last row examined, and PreviousStart is the index in Out of the
  // band pushed last. A row extends that band only if its runs are equal to Previous and the band
  // still ends at this row. Example: rows 0 and 1 with run 2..5 each give one rectangle (2,0,5,2).
  // If row 1 is empty, rows 0 and 2 give two rectangles.
  TRects Out;
  std::vector<std::pair<int, int>> Previous;
  std::size_t PreviousStart = 0;
  for (int Y = 0; Y < GridSize; ++Y) {
    std::vector<std::pair<int, int>> Runs;
    for (int X = 0; X < GridSize;) {
      if (!Grid[Y * GridSize + X]) {
        ++X;
        continue;
      }
      // End stops at the first unset pixel, so each run is the half-open interval [X, End).
      int End = X;
      while (End < GridSize && Grid[Y * GridSize + End])
        ++End;
      Runs.emplace_back(X, End);
      X = End;
    }
    // Runs must be non-empty for a merge, and because Runs equals Previous, the previous row
    // pushed or extended a band, so Out[PreviousStart] exists.
    if (!Runs.empty() && Runs == Previous && Out[PreviousStart].bottom == Y) {
      for (std::size_t I = PreviousStart; I < Out.size(); ++I)
        Out[I].bottom = Y + 1;
    } else if (!Runs.empty()) {
      PreviousStart = Out.size();
      for (auto [L, Rt] : Runs)
        Out.push_back(R(L, Y, Rt, Y + 1));
    }
    Previous = Runs;
  }
  return Out;
}

RECT RandomRect(std::mt19937& Rng)
{
  // Coordinates run from -2 to GridSize + 1, so a rectangle can stick out past any edge of the
  // grid.
  std::uniform_int_distribution<int> Coord(-2, GridSize + 1);
  // Some rectangles are empty or inverted on purpose.
  return R(Coord(Rng), Coord(Rng), Coord(Rng), Coord(Rng));
}

// Paints each rectangle clipped to the grid. An empty or inverted rectangle paints nothing because
// its loops never run, and the region must treat it the same way.
TGrid GridOfRects(const TRects& Rects)
{
  TGrid Grid(GridSize * GridSize, false);
  for (const RECT& E : Rects)
    for (int Y = std::max<int>(E.top, 0); Y < std::min<int>(E.bottom, GridSize); ++Y)
      for (int X = std::max<int>(E.left, 0); X < std::min<int>(E.right, GridSize); ++X)
        Grid[Y * GridSize + X] = true;
  return Grid;
}

TEST(RegionTest, RandomUnionsMatchPixelReference)
{
  // A fixed seed keeps the rounds reproducible; Count cycles from 1 to 25 rectangles per round.
  std::mt19937 Rng(12345);
  for (int Round = 0; Round < 300; ++Round) {
    const int Count = 1 + Round % 25;
    TRects Rects;
    for (int I = 0; I < Count; ++I)
      Rects.push_back(RandomRect(Rng));
    // Keep inside the grid so that the reference sees everything.
    for (RECT& E : Rects)
      E = R(std::clamp<LONG>(E.left, 0, GridSize), std::clamp<LONG>(E.top, 0, GridSize),
            std::clamp<LONG>(E.right, 0, GridSize), std::clamp<LONG>(E.bottom, 0, GridSize));
    // The result is compared as text with the pixel reference, so any difference in splitting or
    // ordering fails, not only a difference in area.
    const TRegion Region = TRegion::FromRects(Rects);
    const TRects Expected = CanonicalOf(GridOfRects(Rects));
    ASSERT_EQ(Show(Region.Rects()), Show(Expected)) << "round " << Round;
    // The same area built one rectangle at a time, in reverse order, gives the same list.
    TRegion Stepwise;
    for (auto It = Rects.rbegin(); It != Rects.rend(); ++It)
      Stepwise.Unite(*It);
    // Inserting the rectangles one by one in reverse order must end at a region equal to the one
    // built in a single call.
    ASSERT_EQ(Stepwise, Region) << "round " << Round;
  }
}

TEST(RegionTest, RandomCombinesMatchPixelReference)
{
  std::mt19937 Rng(777);
  // Builds a region from 1 to 8 clamped rectangles. The optional subtracted rectangle is left
  // unclamped; it can only remove pixels, so the region stays inside the grid.
  auto RandomRegion = [&] {
    TRects Rects;
    for (int I = 0, N = 1 + static_cast<int>(Rng() % 8); I < N; ++I) {
      const RECT E = RandomRect(Rng);
      Rects.push_back(R(std::clamp<LONG>(E.left, 0, GridSize), std::clamp<LONG>(E.top, 0, GridSize),
                        std::clamp<LONG>(E.right, 0, GridSize), std::clamp<LONG>(E.bottom, 0, GridSize)));
    }
    // Some regions get holes, so that bands hold several spans.
    TRegion Region = TRegion::FromRects(Rects);
    if (Rng() % 2)
      Region.Subtract(RandomRect(Rng));
    return Region;
  };
  for (int Round = 0; Round < 400; ++Round) {
    const TRegion A = RandomRegion(), B = RandomRegion();
    const TGrid GA = GridOf(A), GB = GridOf(B);
    for (int Mode : {RGN_AND, RGN_OR, RGN_XOR, RGN_DIFF, RGN_COPY}) {
      TGrid Want(GridSize * GridSize);
      for (std::size_t I = 0; I < Want.size(); ++I) {
        const bool InA = GA[I], InB = GB[I];
        // Gives the truth table per pixel for each mode; the last branch serves RGN_COPY, which
        // must return A's pixels.
        Want[I] = Mode == RGN_AND ? (InA && InB)
                  : Mode == RGN_OR ? (InA || InB)
                  : Mode == RGN_XOR ? (InA != InB)
                  : Mode == RGN_DIFF ? (InA && !InB)
                                     : InA;
      }
      const TRegion Result = TRegion::Combine(A, B, Mode);
      // Because the expected list is rebuilt from pixels, the result must both cover the right
      // pixels and be in canonical form.
      ASSERT_EQ(Show(Result.Rects()), Show(CanonicalOf(Want))) << "round " << Round << " " << ModeName(Mode);
    }
  }
}

TEST(RegionTest, ContainsIntersectsBoxAndComplexity)
{
  // A ring: a 30x30 square with a 10x10 hole.
  const TRegion Ring = TRegion::Combine(TRegion(R(0, 0, 30, 30)), TRegion(R(10, 10, 20, 20)), RGN_DIFF);
  struct TPoint {
    int X, Y;
    bool In;
  };
  // These points lie on both sides of each edge of the square and of the hole. Columns 9 and 20
  // are in the ring, and 10 and 19 are in the hole, because right and bottom edges are exclusive.
  // The extreme values probe lookups far outside every band.
  const TPoint Points[] = {{0, 0, true},     {29, 29, true},   {30, 0, false},  {0, 30, false}, {-1, 5, false},
                           {9, 15, true},    {10, 15, false},  {19, 19, false}, {20, 15, true}, {15, 9, true},
                           {15, 20, true},   {INT_MIN, 0, false}, {0, INT_MAX, false}};
  for (const TPoint& P : Points)
    EXPECT_EQ(Ring.Contains(P.X, P.Y), P.In) << P.X << "," << P.Y;

  struct TRectCase {
    RECT Probe;
    bool Hit;
  };
  // One shared pixel counts as a hit: R(9,10,20,20) reaches ring column 9, and R(29,29,40,40)
  // reaches its last pixel. R(10,10,20,20) fills the hole exactly and misses. Empty and inverted
  // probes miss even where they lie over the ring.
  const TRectCase Probes[] = {
      {R(10, 10, 20, 20), false}, {R(9, 10, 20, 20), true},  {R(12, 12, 14, 14), false},
      {R(30, 0, 40, 10), false},  {R(29, 29, 40, 40), true}, {R(-5, -5, 0, 0), false},
      {R(5, 5, 5, 6), false},     {R(20, 20, 10, 10), false}, {R(INT_MIN, INT_MIN, INT_MAX, INT_MAX), true},
  };
  for (const TRectCase& C : Probes)
    EXPECT_EQ(Ring.Intersects(C.Probe), C.Hit) << Show({C.Probe});

  EXPECT_EQ(Ring.Box(), R(0, 0, 30, 30));
  // Box spans every rectangle in the list: here left -3 from the second rectangle, right 8 and
  // bottom 30 from the first, and top 0.
  EXPECT_EQ(TRegion::FromRects({R(5, 20, 8, 30), R(-3, 0, 1, 2)}).Box(), R(-3, 0, 8, 30));
  EXPECT_EQ(TRegion().Box(), RECT{});

  // The two touching squares merge into (0,0,9,5), so they count as simple. The ring needs four
  // rectangles and is complex.
  EXPECT_EQ(TRegion().Complexity(), NULLREGION);
  EXPECT_EQ(TRegion(R(1, 2, 3, 4)).Complexity(), SIMPLEREGION);
  EXPECT_EQ(TRegion::FromRects({R(0, 0, 5, 5), R(5, 0, 9, 5)}).Complexity(), SIMPLEREGION);
  EXPECT_EQ(Ring.Complexity(), COMPLEXREGION);
}

TEST(RegionTest, OffsetMovesAndClampsAtTheCoordinateRange)
{
  TRegion Ring = TRegion::Combine(TRegion(R(0, 0, 30, 30)), TRegion(R(10, 10, 20, 20)), RGN_DIFF);
  const TRegion Expected = TRegion::Combine(TRegion(R(-5, 7, 25, 37)), TRegion(R(5, 17, 15, 27)), RGN_DIFF);
  // Moving the ring by (-5, 7) must equal building the shifted ring from scratch.
  Ring.Offset(-5, 7);
  EXPECT_EQ(Ring, Expected);

  // Parts pushed past the range are cut off at its edge instead of wrapping around.
  TRegion Edge = TRegion::FromRects({R(INT_MAX - 10, 0, INT_MAX, 5), R(INT_MAX - 30, 0, INT_MAX - 20, 5)});
  // A shift of 15 moves the left rectangle to INT_MAX-15..INT_MAX-5. The right rectangle would
  // span INT_MAX+5..INT_MAX+15, so it is cut at INT_MAX to zero width and dropped.
  Edge.Offset(15, 0);
  EXPECT_EQ(Show(Edge.Rects()), Show({R(INT_MAX - 15, 0, INT_MAX - 5, 5)}));
  TRegion Gone(R(0, INT_MIN, 5, INT_MIN + 3));
  // Moving up by 10 pushes both edges below INT_MIN; they clamp there, and nothing is left.
  Gone.Offset(0, -10);
  EXPECT_TRUE(Gone.IsEmpty());
}

// Rows of an elliptic or rounded shape: one rectangle per band, symmetric about both axes of the
// box, never wider than the box, widest in the middle.
void ExpectSymmetricShape(const TRegion& Shape, LONG L, LONG T, LONG Rt, LONG B, const std::string& Name)
{
  const TRects& Rows = Shape.Rects();
  ASSERT_TRUE(IsCanonical(Rows)) << Name;
  // Sums are taken in 64 bits because full-range boxes are tested. A row symmetric about the
  // vertical axis has left + right equal to L + Rt.
  const std::int64_t SumX = std::int64_t(L) + Rt, SumY = std::int64_t(T) + B;
  for (std::size_t I = 0; I < Rows.size(); ++I) {
    const RECT& E = Rows[I];
    // M is E's mirror row from the other end: E's top plus M's bottom must equal T + B, and the
    // two must start at the same left.
    const RECT& M = Rows[Rows.size() - 1 - I];
    ASSERT_TRUE(I == 0 || Rows[I - 1].top != E.top) << Name << ": band with two rectangles";
    EXPECT_EQ(std::int64_t(E.left) + E.right, SumX) << Name << " row " << I;
    EXPECT_EQ(std::int64_t(E.top) + M.bottom, SumY) << Name << " row " << I;
    EXPECT_EQ(E.left, M.left) << Name << " row " << I;
    EXPECT_TRUE(E.left >= L && E.right <= Rt && E.top >= T && E.bottom <= B) << Name;
    // In the upper half, each row starts strictly left of the row above, so the shape widens
    // toward the middle. The mirror checks then make the lower half narrow again.
    if (2 * I < Rows.size() && I > 0) {
      EXPECT_LT(E.left, Rows[I - 1].left) << Name << " row " << I;
    }
  }
}

TEST(RegionTest, EllipseShapes)
{
  struct TBox {
    LONG L, T, Rt, B;
    bool FillsBox;  // very flat ellipses lose the box's outer pixels
  };
  // The boxes include one-pixel, odd and even sizes, very flat and very tall boxes, negative
  // coordinates, and two boxes that span the whole coordinate range.
  const TBox Boxes[] = {{0, 0, 4, 4, true},       {0, 0, 7, 7, true},        {0, 0, 10, 6, true},
                        {-5, -3, 6, 20, true},    {3, 3, 103, 6, true},      {0, 0, 1, 1, true},
                        {0, 0, 2, 3, true},       {0, 0, 2, 9, false},       {10, 20, 11, 40, true},
                        {0, 0, 64, 64, true},     {100, 50, 133, 90, true},  {INT_MIN, 0, INT_MAX, 16, false},
                        {0, INT_MIN, 16, INT_MAX, false}};
  for (const TBox& Bx : Boxes) {
    const std::string Name = Show({R(Bx.L, Bx.T, Bx.Rt, Bx.B)});
    const TRegion E = TRegion::Ellipse(Bx.L, Bx.T, Bx.Rt, Bx.B);
    ExpectSymmetricShape(E, Bx.L, Bx.T, Bx.Rt, Bx.B, Name);
    if (Bx.FillsBox) {
      EXPECT_EQ(E.Box(), R(Bx.L, Bx.T, Bx.Rt, Bx.B)) << Name;
    }
    // Inverted coordinates are swapped.
    EXPECT_EQ(TRegion::Ellipse(Bx.Rt, Bx.B, Bx.L, Bx.T), E) << Name;
    // A rounded rectangle whose corner ellipse covers the box is the ellipse; without corners it
    // is the rectangle.
    if (std::int64_t(Bx.Rt) - Bx.L <= INT_MAX && std::int64_t(Bx.B) - Bx.T <= INT_MAX) {
      // This runs only when width and height fit in an int, so INT_MAX corners are at least as
      // large as the box. The two full-range boxes skip it.
      EXPECT_EQ(TRegion::RoundRect(Bx.L, Bx.T, Bx.Rt, Bx.B, INT_MAX, INT_MAX), E) << Name;
    }
    EXPECT_EQ(TRegion::RoundRect(Bx.L, Bx.T, Bx.Rt, Bx.B, 0, 0), TRegion(R(Bx.L, Bx.T, Bx.Rt, Bx.B))) << Name;
  }
  // Small shapes as pixel-centre sampling gives them.
  EXPECT_EQ(Show(TRegion::Ellipse(0, 0, 4, 4).Rects()), Show({R(1, 0, 3, 1), R(0, 1, 4, 3), R(1, 3, 3, 4)}));
  // Trace for the 5x3 box: the centre is (2.5,1.5) and the radii are 2.5 and 1.5. Row 0 samples y
  // 0.5, one unit above the centre, so the half width is 2.5*sqrt(1-(1/1.5)^2), about 1.86.
  // Centres from 0.64 to 4.36 hold columns 1..4.
  EXPECT_EQ(Show(TRegion::Ellipse(0, 0, 5, 3).Rects()), Show({R(1, 0, 4, 1), R(0, 1, 5, 2), R(1, 2, 4, 3)}));
  // Zero width gives an empty ellipse whatever the height.
  EXPECT_TRUE(TRegion::Ellipse(5, 5, 5, 20).IsEmpty());
  const TRegion Circle = TRegion::Ellipse(0, 0, 64, 64);
  // The 64x64 circle holds its centre and the middle pixel of each side, but not its corner
  // pixels.
  EXPECT_TRUE(Circle.Contains(32, 32));
  EXPECT_FALSE(Circle.Contains(0, 0));
  EXPECT_FALSE(Circle.Contains(63, 63));
  EXPECT_TRUE(Circle.Contains(0, 32) && Circle.Contains(63, 31));
}

TEST(RegionTest, RoundRectShapes)
{
  struct TCase {
    LONG L, T, Rt, B;
    int EW, EH;
  };
  const TCase Cases[] = {{0, 0, 40, 20, 10, 10}, {0, 0, 40, 20, 11, 7}, {-10, -10, 10, 10, 6, 20},
                         {0, 0, 9, 9, 3, 3},     {0, 0, 30, 30, -8, -8}, {5, 5, 6, 50, 4, 4}};
  for (const TCase& C : Cases) {
    const std::string Name = Show({R(C.L, C.T, C.Rt, C.B)}) + " " + std::to_string(C.EW) + "x" + std::to_string(C.EH);
    const TRegion Shape = TRegion::RoundRect(C.L, C.T, C.Rt, C.B, C.EW, C.EH);
    const TRects& Rows = Shape.Rects();
    ASSERT_FALSE(Rows.empty()) << Name;
    EXPECT_EQ(Shape.Box(), R(C.L, C.T, C.Rt, C.B)) << Name;
    // Swapping opposite corners of the box must give the same shape.
    EXPECT_EQ(TRegion::RoundRect(C.Rt, C.B, C.L, C.T, C.EW, C.EH), Shape) << Name;
    const std::int64_t SumX = std::int64_t(C.L) + C.Rt, SumY = std::int64_t(C.T) + C.B;
    for (std::size_t I = 0; I < Rows.size(); ++I) {
      EXPECT_EQ(std::int64_t(Rows[I].left) + Rows[I].right, SumX) << Name;
      EXPECT_EQ(std::int64_t(Rows[I].top) + Rows[Rows.size() - 1 - I].bottom, SumY) << Name;
    }
    // Away from the corners the shape is the full rectangle.
    const int CH = std::min(std::abs(C.EH), C.B - C.T) / 2;
    const int CW = std::min(std::abs(C.EW), C.Rt - C.L) / 2;
    TRegion Middle = Shape;
    Middle.IntersectWith(R(C.L, C.T + CH, C.Rt, C.B - CH));
    EXPECT_EQ(Middle, TRegion(R(C.L, C.T + CH, C.Rt, C.B - CH))) << Name;
    Middle = Shape;
    Middle.IntersectWith(R(C.L + CW, C.T, C.Rt - CW, C.B));
    EXPECT_EQ(Middle, TRegion(R(C.L + CW, C.T, C.Rt - CW, C.B))) << Name;
    // The corner is the corner of the ellipse of the corner size.
    const int EW = std::min(std::abs(C.EW), C.Rt - C.L), EH = std::min(std::abs(C.EH), C.B - C.T);
    TRegion Corner = Shape;
    Corner.IntersectWith(R(C.L, C.T, C.L + EW / 2, C.T + EH / 2));
    TRegion EllipseCorner = TRegion::Ellipse(C.L, C.T, C.L + EW, C.T + EH);
    EllipseCorner.IntersectWith(R(C.L, C.T, C.L + EW / 2, C.T + EH / 2));
    EXPECT_EQ(Corner, EllipseCorner) << Name;
  }
}

}  // namespace

namespace {

// A region of the rectangles with the holes cut out.
TRegion Holed(const TRects& Rects, const TRects& Holes = {})
{
  // Subtracts the holes one at a time, in order, after the union of all rectangles.
  TRegion Region = TRegion::FromRects(Rects);
  for (const RECT& H : Holes)
    Region.Subtract(H);
  return Region;
}

} // namespace

// The clip of a device context meets its regions without banding them where the boxes settle
// it; the result is always the list Combine gives.
TEST(RegionTest, IntersectRegionsMatchesCombine)
{
  struct TCase {
    const char* Name;
    TRegion A, B;
  };
  // Ring is a 40x40 square with a 20x20 hole. Steps has three bands of different widths.
  const TRegion Ring = Holed({R(10, 10, 50, 50)}, {R(20, 20, 40, 40)});
  const TRegion Steps = Holed({R(0, 0, 30, 10), R(0, 10, 60, 20), R(20, 20, 40, 30)});
  const TCase Cases[] = {
      {"region inside a rectangle", Steps, TRegion(R(-5, -5, 100, 100))},
      {"rectangle holding a region", TRegion(R(-5, -5, 100, 100)), Ring},
      {"region filling the rectangle exactly", TRegion(R(10, 10, 50, 50)), TRegion(R(10, 10, 50, 50))},
      {"rectangle inside a region's box but over its hole", TRegion(R(15, 15, 45, 45)), Ring},
      {"region inside a holed region's box", Steps, Holed({R(-10, -10, 80, 80)}, {R(25, 5, 35, 15)})},
      {"regions side by side", TRegion(R(0, 0, 10, 10)), TRegion(R(10, 0, 20, 10))},
      {"regions one above the other", Steps, TRegion(R(0, 30, 60, 40))},
      {"regions apart", Ring, TRegion(R(60, 60, 70, 70))},
      {"overlapping rectangles", TRegion(R(0, 0, 30, 30)), TRegion(R(20, 10, 50, 40))},
      {"rectangle cutting a region", Steps, TRegion(R(10, 5, 25, 25))},
      {"rectangle cutting a ring", Ring, TRegion(R(0, 30, 60, 35))},
      {"empty and region", TRegion(), Ring},
      {"region and empty", Ring, TRegion()},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    // IntersectRegions must agree with Combine for both argument orders.
    EXPECT_EQ(IntersectRegions(C.A, C.B), TRegion::Combine(C.A, C.B, RGN_AND));
    EXPECT_EQ(IntersectRegions(C.B, C.A), TRegion::Combine(C.B, C.A, RGN_AND));
  }
  // Random regions against each other and against rectangles that often hold them whole.
  std::mt19937 Rng(4242);
  for (int Round = 0; Round < 400; ++Round) {
    TRects Rects;
    for (int I = 0, N = 1 + static_cast<int>(Rng() % 6); I < N; ++I)
      Rects.push_back(RandomRect(Rng));
    TRegion A = TRegion::FromRects(Rects);
    if (Rng() % 2)
      A.Subtract(RandomRect(Rng));
    // Around is A's box grown by Grow, which ranges from -1 to 3. A value of 0 gives exactly the
    // box, -1 cuts one pixel off every edge of A, and larger values hold A with room to spare.
    // Other is an arbitrary two-rectangle region.
    const RECT Box = A.Box();
    const int Grow = static_cast<int>(Rng() % 5) - 1;
    const TRegion Around(R(Box.left - Grow, Box.top - Grow, Box.right + Grow, Box.bottom + Grow));
    const TRegion Other = TRegion::FromRects({RandomRect(Rng), RandomRect(Rng)});
    ASSERT_EQ(IntersectRegions(A, Around), TRegion::Combine(A, Around, RGN_AND)) << "round " << Round;
    ASSERT_EQ(IntersectRegions(Around, A), TRegion::Combine(Around, A, RGN_AND)) << "round " << Round;
    ASSERT_EQ(IntersectRegions(A, Other), TRegion::Combine(A, Other, RGN_AND)) << "round " << Round;
  }
}

// Clipping to a rectangle and cutting one out skip the band sweep when the boxes settle the
// answer (an empty side, one rectangle, a region inside the rectangle or apart from it, a
// rectangle covering it). Every such case must give the list the pixels give.
TEST(RegionTest, RectangleShortcutsMatchPixelReference)
{
  // These small shapes stay inside the grid, so the pixel reference sees all of them: an empty
  // region, one rectangle, a ring, and a region with several bands.
  const TRegion Ring = Holed({R(2, 2, 12, 12)}, {R(5, 5, 9, 9)});
  const TRegion Steps = Holed({R(0, 0, 6, 3), R(0, 3, 14, 6), R(4, 6, 9, 10)});
  const TRegion Single(R(3, 4, 10, 8));
  const TRegion Regions[] = {TRegion(), Single, Ring, Steps};
  const RECT Rects[] = {
      R(0, 0, 16, 16),  // holds every region
      R(2, 2, 12, 12),  // the ring's box exactly
      R(3, 4, 10, 8),   // the single rectangle exactly
      R(13, 13, 16, 16),  // apart from all
      R(12, 0, 16, 16),   // touching the ring's right side
      R(4, 1, 7, 15),   // cutting through
      R(6, 6, 8, 8),    // inside the ring's hole
      R(8, 8, 8, 12),   // empty
      R(9, 9, 2, 2),    // inverted
      R(0, 5, 16, 6),   // one row across
      // One row or column short of the ring's box, or overlapping it by one.
      R(3, 2, 12, 12), R(2, 3, 12, 12), R(2, 2, 11, 12), R(2, 2, 12, 11),
      R(0, 0, 3, 16), R(0, 0, 16, 3), R(11, 0, 16, 16), R(0, 11, 16, 16),
  };
  // Pixel reference for two regions; any mode other than AND, OR and XOR is treated as DIFF, and
  // only those four modes are passed in.
  const auto Want = [](const TRegion& A, const TRegion& B, int Mode) {
    const TGrid GA = GridOf(A), GB = GridOf(B);
    TGrid Out(GA.size());
    for (std::size_t I = 0; I < Out.size(); ++I)
      Out[I] = Mode == RGN_AND ? GA[I] && GB[I]
               : Mode == RGN_OR ? GA[I] || GB[I]
               : Mode == RGN_XOR ? GA[I] != GB[I]
                                 : GA[I] && !GB[I];
    return Show(CanonicalOf(Out));
  };
  for (std::size_t I = 0; I < std::size(Regions); ++I) {
    const TRegion& A = Regions[I];
    for (const RECT& Cut : Rects) {
      SCOPED_TRACE("region " + std::to_string(I) + " rectangle " + Show({Cut}));
      const TRegion B(Cut);
      // For every pairing of region and rectangle, both in-place members and Combine in both
      // orders are checked against the pixels.
      TRegion Clipped = A, Cutout = A;
      Clipped.IntersectWith(Cut);
      Cutout.Subtract(Cut);
      EXPECT_EQ(Show(Clipped.Rects()), Want(A, B, RGN_AND));
      EXPECT_EQ(Show(Cutout.Rects()), Want(A, B, RGN_DIFF));
      for (int Mode : {RGN_AND, RGN_OR, RGN_XOR, RGN_DIFF}) {
        EXPECT_EQ(Show(TRegion::Combine(A, B, Mode).Rects()), Want(A, B, Mode)) << ModeName(Mode);
        EXPECT_EQ(Show(TRegion::Combine(B, A, Mode).Rects()), Want(B, A, Mode)) << ModeName(Mode) << " swapped";
      }
    }
    // Regions against regions, for the empty and single-rectangle sides.
    for (const TRegion& B : Regions)
      for (int Mode : {RGN_AND, RGN_OR, RGN_XOR, RGN_DIFF})
        EXPECT_EQ(Show(TRegion::Combine(A, B, Mode).Rects()), Want(A, B, Mode)) << ModeName(Mode);
  }
}
