// The object table and device-context state: handles, stock objects, selection rules,
// GetObject descriptions, SaveDC/RestoreDC.
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <utility>
#include <thread>
#include <vector>

#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/GdiObject.h"
#include "tests/platform/gdi/GdiTestUtil.h"

TEST(GdiObjects, StaleAndWrongHandlesAreRefused)
{
  HPEN Pen = CreatePen(PS_SOLID, 1, RGB(1, 2, 3));
  ASSERT_NE(Pen, nullptr);
  EXPECT_EQ(GetObjectType(Pen), OBJ_PEN);
  EXPECT_TRUE(DeleteObject(Pen));
  // Deleted: every use fails, and a new object never gets the old handle back.
  EXPECT_FALSE(DeleteObject(Pen));
  EXPECT_EQ(GetObjectType(Pen), 0u);
  LOGPEN L;
  EXPECT_EQ(GetObject(Pen, sizeof(L), &L), 0);
  HPEN Next = CreatePen(PS_SOLID, 1, 0);
  EXPECT_NE(Next, Pen);
  HDC DC = CreateCompatibleDC(nullptr);
  EXPECT_EQ(SelectObject(DC, Pen), nullptr);
  // A pen handle used as a DC or a region fails; so does a made-up value.
  EXPECT_EQ(SetTextColor(reinterpret_cast<HDC>(Next), 0), CLR_INVALID);
  EXPECT_EQ(CombineRgn(reinterpret_cast<HRGN>(Next), reinterpret_cast<HRGN>(Next), nullptr, RGN_COPY), ERROR);
  EXPECT_EQ(GetPixel(reinterpret_cast<HDC>(0x12345), 0, 0), CLR_INVALID);
  EXPECT_FALSE(DeleteDC(reinterpret_cast<HDC>(Next)));
  EXPECT_TRUE(DeleteObject(Next));
  EXPECT_TRUE(DeleteDC(DC));
  EXPECT_FALSE(DeleteDC(DC));
}

// A thread that found an object before keeps no stale answer once another thread deleted it.
TEST(GdiObjects, AnObjectDeletedByAnotherThreadIsGoneForEveryThread)
{
  HPEN Pen = CreatePen(PS_SOLID, 1, RGB(1, 2, 3));
  HBRUSH Brush = CreateSolidBrush(RGB(4, 5, 6));
  std::promise<void> Looked, Deleted;
  DWORD Before = 0, After = 0, Kept = 0;
  std::thread Reader([&] {
    Before = GetObjectType(Pen);
    (void)GetObjectType(Brush);
    Looked.set_value();
    Deleted.get_future().wait();
    After = GetObjectType(Pen);
    Kept = GetObjectType(Brush);
  });
  Looked.get_future().wait();
  EXPECT_TRUE(DeleteObject(Pen));
  Deleted.set_value();
  Reader.join();
  EXPECT_EQ(Before, static_cast<DWORD>(OBJ_PEN));
  EXPECT_EQ(After, 0u);
  EXPECT_EQ(Kept, static_cast<DWORD>(OBJ_BRUSH));
  EXPECT_TRUE(DeleteObject(Brush));
}

// A thread that deletes an object forgets only that answer of its own cache, as long as no
// other thread removed anything meanwhile; either way every handle answers as the table does.
// The objects are many, so that several share a slot of the cache.
TEST(GdiObjects, LookupsAfterDeletionsAnswerAsTheTable)
{
  std::vector<HGDIOBJ> Objects;
  std::vector<DWORD> Types;
  for (int I = 0; I < 150; ++I) {
    Objects.push_back(I % 2 ? static_cast<HGDIOBJ>(CreatePen(PS_SOLID, 1, RGB(I, 0, 0)))
                            : static_cast<HGDIOBJ>(CreateSolidBrush(RGB(0, I, 0))));
    Types.push_back(I % 2 ? OBJ_PEN : OBJ_BRUSH);
  }
  std::vector<bool> Alive(Objects.size(), true);
  auto ExpectAll = [&](const char* When) {
    for (std::size_t I = 0; I < Objects.size(); ++I)
      EXPECT_EQ(GetObjectType(Objects[I]), Alive[I] ? Types[I] : 0u) << When << " " << I;
  };
  ExpectAll("at first");
  // Deleted here, one at a time, with every handle looked up in between.
  // (Each is looked up just before, so that its answer is in the cache.)
  for (std::size_t I : {3u, 67u, 131u, 4u, 68u}) {
    EXPECT_EQ(GetObjectType(Objects[I]), Types[I]);
    ASSERT_TRUE(DeleteObject(Objects[I]));
    EXPECT_EQ(GetObjectType(Objects[I]), 0u);
    Alive[I] = false;
    ExpectAll("after a deletion here");
  }
  // Deleted by another thread after this one looked everything up, then one more here.
  EXPECT_EQ(GetObjectType(Objects[10]), Types[10]);
  std::thread([&] { EXPECT_TRUE(DeleteObject(Objects[10])); }).join();
  Alive[10] = false;
  ASSERT_TRUE(GdiDeleteObject(Objects[11]));  // straight to the table: no lookup first
  Alive[11] = false;
  EXPECT_EQ(GetObjectType(Objects[10]), 0u);
  ExpectAll("after deletions there and here");
  for (std::size_t I = 0; I < Objects.size(); ++I) {
    if (Alive[I]) {
      EXPECT_TRUE(DeleteObject(Objects[I]));
    }
  }
}

// One kind of object of each type and every type a caller may ask for: what a lookup answers,
// from the thread's cache or from the table, is the object when the types fit (a DC lookup takes
// a memory DC, a pen lookup an extended pen) and nothing otherwise. Every round asks each handle
// twice, so that the second answer comes from the cache; between rounds another thread deletes
// and makes objects, which must drop what the cache kept. The null handle is asked in between:
// an empty slot of the cache must not answer it.
TEST(GdiObjects, CachedLookupsAnswerAsTheTableForEveryType)
{
  struct TCase {
    HGDIOBJ Handle;
    DWORD Type;
  };
  LOGBRUSH Solid{BS_SOLID, RGB(1, 2, 3), 0};
  LOGFONTA Font{};
  Font.lfHeight = -12;
  LOGPALETTE Palette{0x300, 1, {{1, 2, 3, 0}}};
  std::vector<TCase> Cases = {
      {CreateCompatibleDC(nullptr), OBJ_MEMDC},
      {CreateDCA("DISPLAY", nullptr, nullptr, nullptr), OBJ_DC},
      {CreatePen(PS_SOLID, 1, 0), OBJ_PEN},
      {ExtCreatePen(PS_GEOMETRIC | PS_SOLID, 2, &Solid, 0, nullptr), OBJ_EXTPEN},
      {CreateSolidBrush(RGB(1, 2, 3)), OBJ_BRUSH},
      {CreateRectRgn(0, 0, 4, 4), OBJ_REGION},
      {CreateBitmap(4, 4, 1, 32, nullptr), OBJ_BITMAP},
      {CreateFontIndirectA(&Font), OBJ_FONT},
      {CreatePalette(&Palette), OBJ_PAL},
  };
  // Many more, so that every slot of the cache holds some answer.
  for (int I = 0; I < 130; ++I)
    Cases.push_back({CreatePen(PS_SOLID, 1, RGB(I, 0, 0)), OBJ_PEN});
  for (const TCase& C : Cases)
    ASSERT_NE(C.Handle, nullptr) << C.Type;
  const DWORD Wanted[] = {0,        OBJ_DC,     OBJ_MEMDC,  OBJ_PEN, OBJ_EXTPEN,
                          OBJ_BRUSH, OBJ_REGION, OBJ_BITMAP, OBJ_FONT, OBJ_PAL};
  auto Fits = [](DWORD Actual, DWORD Asked) {
    static const std::pair<DWORD, DWORD> Wider[] = {{OBJ_MEMDC, OBJ_DC}, {OBJ_EXTPEN, OBJ_PEN}};
    if (Asked == 0 || Asked == Actual)
      return true;
    for (auto [A, W] : Wider)
      if (Actual == A && Asked == W)
        return true;
    return false;
  };
  std::vector<bool> Alive(Cases.size(), true);
  std::vector<TGdiObject*> Objects;
  for (const TCase& C : Cases)
    Objects.push_back(GdiObjectTable::LookupInTable(C.Handle, 0));
  auto ExpectAll = [&](const char* When) {
    for (int Pass = 0; Pass < 2; ++Pass)
      for (std::size_t I = 0; I < Cases.size(); ++I) {
        for (DWORD T : Wanted) {
          TGdiObject* Expected = Alive[I] && Fits(Cases[I].Type, T) ? Objects[I] : nullptr;
          EXPECT_EQ(GdiLookupObject(Cases[I].Handle, T), Expected) << When << " " << I << " " << T;
          EXPECT_EQ(GdiObjectTable::LookupInTable(Cases[I].Handle, T), Expected) << When << " " << I << " " << T;
        }
        if (I % 50 == 1) {
          EXPECT_EQ(GdiLookupObject(nullptr), nullptr) << When;
        }
      }
  };
  ExpectAll("at first");
  std::vector<HGDIOBJ> Made;
  for (std::size_t Gone : {2u, 20u, 3u, 70u}) {
    ASSERT_EQ(GdiLookupObject(Cases[Gone].Handle), Objects[Gone]);  // now in this thread's cache
    std::thread([&] {
      EXPECT_TRUE(DeleteObject(Cases[Gone].Handle));
      Made.push_back(CreateSolidBrush(RGB(0, 0, static_cast<int>(Gone))));
    }).join();
    Alive[Gone] = false;
    // Asked first, before anything brings this thread's cache up to date.
    EXPECT_EQ(GdiLookupObject(Cases[Gone].Handle), nullptr) << Gone;
    EXPECT_EQ(GdiLookupObject(Made.back(), OBJ_BRUSH), GdiObjectTable::LookupInTable(Made.back(), 0));
    ExpectAll("after another thread deleted one");
  }
  for (std::size_t I = 0; I < Cases.size(); ++I) {
    if (!Alive[I])
      continue;
    if (Cases[I].Type == OBJ_DC || Cases[I].Type == OBJ_MEMDC) {
      EXPECT_TRUE(DeleteDC(static_cast<HDC>(Cases[I].Handle)));
    } else {
      EXPECT_TRUE(DeleteObject(Cases[I].Handle));
    }
  }
  for (HGDIOBJ H : Made)
    EXPECT_TRUE(DeleteObject(H));
}

// Objects made and deleted by one thread while another looks up objects that stay: the reader
// always finds those, with their types, and never a handle the writer deleted before it looked.
TEST(GdiObjects, LookupsStayRightWhileAnotherThreadMakesAndDeletesObjects)
{
  std::vector<HGDIOBJ> Kept;
  for (int I = 0; I < 40; ++I)
    Kept.push_back(I % 2 ? static_cast<HGDIOBJ>(CreatePen(PS_SOLID, 1, RGB(I, 0, 0)))
                         : static_cast<HGDIOBJ>(CreateSolidBrush(RGB(0, I, 0))));
  std::atomic<std::uintptr_t> LastDeleted{0};
  std::atomic<bool> Done{false};
  std::thread Writer([&] {
    for (int I = 0; I < 3000; ++I) {
      HGDIOBJ H = CreatePen(PS_SOLID, 1, RGB(0, 0, I & 255));
      (void)GetObjectType(H);
      DeleteObject(H);
      LastDeleted.store(reinterpret_cast<std::uintptr_t>(H), std::memory_order_release);
    }
    Done = true;
  });
  int Wrong = 0, Rounds = 0;
  while (!Done.load() || Rounds < 10) {
    const auto Deleted = reinterpret_cast<HGDIOBJ>(LastDeleted.load(std::memory_order_acquire));
    for (std::size_t I = 0; I < Kept.size(); ++I)
      if (GdiLookupObject(Kept[I], I % 2 ? OBJ_PEN : OBJ_BRUSH) == nullptr ||
          GdiLookupObject(Kept[I], I % 2 ? OBJ_BRUSH : OBJ_PEN) != nullptr)
        ++Wrong;
    if (Deleted != nullptr && GdiLookupObject(Deleted) != nullptr)
      ++Wrong;
    ++Rounds;
  }
  Writer.join();
  EXPECT_EQ(Wrong, 0);
  for (HGDIOBJ H : Kept)
    EXPECT_TRUE(DeleteObject(H));
}

// The table keeps objects in slots by handle and closes the gap of a removed one by moving later
// entries back. Thousands of objects made and deleted in runs, strides and scattered order (so
// that the table grows, wraps around and shifts long clusters) must answer as a plain map of the
// live handles does: every live handle its own object, every deleted one nothing. The lookups
// run on a fresh thread, whose cache is empty, so the table itself answers them.
TEST(GdiObjects, TheTableAnswersAsAMapThroughGrowthAndRemovals)
{
  const int Before = GdiObjectCount();
  std::vector<std::pair<HBRUSH, COLORREF>> Live, Gone;
  auto Make = [&](int N) {
    for (int I = 0; I < N; ++I) {
      const COLORREF Colour = RGB(I & 0xFF, (I >> 8) & 0xFF, static_cast<int>(Live.size()) & 0xFF);
      HBRUSH B = CreateSolidBrush(Colour);
      ASSERT_NE(B, nullptr);
      Live.emplace_back(B, Colour);
    }
  };
  auto Drop = [&](auto Pick) {
    std::vector<std::pair<HBRUSH, COLORREF>> Kept;
    for (std::size_t I = 0; I < Live.size(); ++I) {
      if (Pick(I)) {
        EXPECT_TRUE(DeleteObject(Live[I].first));
        Gone.push_back(Live[I]);
      } else {
        Kept.push_back(Live[I]);
      }
    }
    Live = std::move(Kept);
  };
  auto Check = [&](const char* Phase) {
    SCOPED_TRACE(Phase);
    EXPECT_EQ(GdiObjectCount(), Before + static_cast<int>(Live.size()));
    std::async(std::launch::async, [&] {
      for (const auto& [B, Colour] : Live) {
        LOGBRUSH L{};
        ASSERT_EQ(GetObjectType(B), static_cast<DWORD>(OBJ_BRUSH));
        ASSERT_EQ(GetObject(B, sizeof(L), &L), static_cast<int>(sizeof(L)));
        ASSERT_EQ(L.lbColor, Colour);
      }
      for (const auto& Dead : Gone)
        ASSERT_EQ(GetObjectType(Dead.first), 0u);
    }).get();
  };
  Make(700);
  Check("grown");
  Drop([](std::size_t I) { return I % 3 == 1; });
  Check("every third gone");
  Make(900);
  Drop([](std::size_t I) { return I >= 100 && I < 600; });
  Check("a run gone");
  unsigned Seed = 12345;
  Drop([&](std::size_t) { Seed = Seed * 1103515245u + 12345u; return (Seed >> 16) % 5 < 2; });
  Make(1500);
  Drop([&](std::size_t) { Seed = Seed * 1103515245u + 12345u; return (Seed >> 16) % 7 < 4; });
  Check("scattered");
  // Live handles spread over many more numbers than the table has slots: their slots wrap
  // around and collide, and removals have to move entries back.
  for (int I = 0; I < 60000; ++I) {
    Make(1);
    if (I % 7 != 0) {
      EXPECT_TRUE(DeleteObject(Live.back().first));
      Gone.push_back(Live.back());
      Live.pop_back();
    }
  }
  Check("spread");
  Drop([&](std::size_t) { Seed = Seed * 1103515245u + 12345u; return (Seed >> 16) % 3 == 0; });
  Check("spread and scattered");
  Drop([](std::size_t) { return true; });
  Check("all gone");
  EXPECT_EQ(GdiObjectCount(), Before);
}

TEST(GdiObjects, StockObjectsSurviveDeletion)
{
  for (int Id : {WHITE_BRUSH, BLACK_BRUSH, NULL_BRUSH, NULL_PEN, BLACK_PEN, WHITE_PEN, DEFAULT_GUI_FONT, SYSTEM_FONT,
                 ANSI_VAR_FONT, DC_BRUSH, DC_PEN, DEFAULT_PALETTE}) {
    HGDIOBJ O = GetStockObject(Id);
    ASSERT_NE(O, nullptr) << Id;
    EXPECT_TRUE(DeleteObject(O)) << Id;
    EXPECT_EQ(GetStockObject(Id), O) << Id;
    EXPECT_NE(GetObjectType(O), 0u) << Id;
  }
  EXPECT_EQ(GetStockObject(9), nullptr);
  EXPECT_EQ(GetStockObject(20), nullptr);
  LOGFONTA F;
  ASSERT_EQ(GetObject(GetStockObject(DEFAULT_GUI_FONT), sizeof(F), &F), static_cast<int>(sizeof(F)));
  EXPECT_STREQ(F.lfFaceName, "MS Shell Dlg");
  EXPECT_EQ(F.lfHeight, -11);
}

TEST(GdiObjects, SelectedObjectsCannotBeDeletedUntilReleased)
{
  HDC DC = CreateCompatibleDC(nullptr);
  HBRUSH Brush = CreateSolidBrush(RGB(9, 9, 9));
  HBITMAP Bitmap = CreateCompatibleBitmap(DC, 4, 4);
  HGDIOBJ OldBrush = SelectObject(DC, Brush);
  HGDIOBJ OldBitmap = SelectObject(DC, Bitmap);
  EXPECT_EQ(OldBrush, GetStockObject(WHITE_BRUSH));
  EXPECT_FALSE(DeleteObject(Brush));
  EXPECT_FALSE(DeleteObject(Bitmap));
  // A saved state keeps its objects alive too.
  int Saved = SaveDC(DC);
  SelectObject(DC, OldBrush);
  EXPECT_FALSE(DeleteObject(Brush));
  EXPECT_TRUE(RestoreDC(DC, Saved));
  EXPECT_EQ(GetCurrentObject(DC, OBJ_BRUSH), Brush);
  // A bitmap lives in one memory DC at a time.
  HDC Other = CreateCompatibleDC(nullptr);
  EXPECT_EQ(SelectObject(Other, Bitmap), nullptr);
  SelectObject(DC, OldBitmap);
  EXPECT_NE(SelectObject(Other, Bitmap), nullptr);
  DeleteDC(Other); // deleting the DC lets go of the bitmap
  EXPECT_TRUE(DeleteObject(Bitmap));
  SelectObject(DC, OldBrush);
  EXPECT_TRUE(DeleteObject(Brush));
  DeleteDC(DC);
}

TEST(GdiObjects, NoObjectsLeakFromDcLifetimes)
{
  // The stock objects come into being with the first DC; they are not a leak.
  DeleteDC(CreateCompatibleDC(nullptr));
  int Before = GdiObjectCount();
  for (int I = 0; I < 3; ++I) {
    TTestDib Dib(8, 8);
    HPEN P = CreatePen(PS_DASH, 1, 0);
    HGDIOBJ Old = SelectObject(Dib.DC, P);
    SaveDC(Dib.DC);
    SelectObject(Dib.DC, Old);
    RestoreDC(Dib.DC, -1);
    SelectObject(Dib.DC, Old);
    EXPECT_TRUE(DeleteObject(P));
  }
  EXPECT_EQ(GdiObjectCount(), Before);
}

TEST(GdiObjects, GetObjectDescribesPensBrushesAndBitmaps)
{
  HPEN Pen = CreatePen(PS_DOT, 1, RGB(10, 20, 30));
  LOGPEN L;
  EXPECT_EQ(GetObject(Pen, sizeof(L), &L), static_cast<int>(sizeof(L)));
  EXPECT_EQ(L.lopnStyle, PS_DOT);
  EXPECT_EQ(L.lopnColor, RGB(10, 20, 30));
  HBRUSH Hatch = CreateHatchBrush(HS_CROSS, RGB(1, 2, 3));
  LOGBRUSH B;
  EXPECT_EQ(GetObject(Hatch, sizeof(B), &B), static_cast<int>(sizeof(B)));
  EXPECT_EQ(B.lbStyle, BS_HATCHED);
  EXPECT_EQ(B.lbHatch, static_cast<ULONG_PTR>(HS_CROSS));
  HBITMAP Ddb = CreateBitmap(17, 3, 1, 1, nullptr);
  BITMAP Bm;
  EXPECT_EQ(GetObject(Ddb, sizeof(Bm), &Bm), static_cast<int>(sizeof(Bm)));
  EXPECT_EQ(Bm.bmWidth, 17);
  EXPECT_EQ(Bm.bmWidthBytes, 4); // word-aligned rows
  EXPECT_EQ(Bm.bmBitsPixel, 1);
  EXPECT_EQ(Bm.bmBits, nullptr);
  EXPECT_EQ(GetObject(Ddb, 0, nullptr), static_cast<int>(sizeof(BITMAP)));
  HPALETTE Pal = CreateHalftonePalette(nullptr);
  WORD Entries = 0;
  EXPECT_EQ(GetObject(Pal, sizeof(Entries), &Entries), 2);
  EXPECT_EQ(Entries, 256);
  for (HGDIOBJ O : {static_cast<HGDIOBJ>(Pen), static_cast<HGDIOBJ>(Hatch), static_cast<HGDIOBJ>(Ddb),
                    static_cast<HGDIOBJ>(Pal)})
    EXPECT_TRUE(DeleteObject(O));
}

TEST(GdiDcState, SaveAndRestoreBringBackEveryField)
{
  TTestDib Dib(4, 4);
  HDC DC = Dib.DC;
  SetTextColor(DC, RGB(1, 1, 1));
  SetViewportOrgEx(DC, 1, 1, nullptr);
  IntersectClipRect(DC, 0, 0, 2, 2);
  int First = SaveDC(DC);
  EXPECT_EQ(First, 1);
  SetTextColor(DC, RGB(2, 2, 2));
  SetBkMode(DC, TRANSPARENT);
  SetROP2(DC, R2_XORPEN);
  SetViewportOrgEx(DC, 0, 0, nullptr);
  SelectClipRgn(DC, nullptr);
  int Second = SaveDC(DC);
  EXPECT_EQ(Second, 2);
  SetTextColor(DC, RGB(3, 3, 3));
  // -1 is the latest state.
  EXPECT_TRUE(RestoreDC(DC, -1));
  EXPECT_EQ(GetTextColor(DC), RGB(2, 2, 2));
  EXPECT_EQ(GetROP2(DC), R2_XORPEN);
  // Restoring state 1 drops state 2 as well.
  EXPECT_TRUE(RestoreDC(DC, 1));
  EXPECT_EQ(GetTextColor(DC), RGB(1, 1, 1));
  EXPECT_EQ(GetBkMode(DC), OPAQUE);
  EXPECT_EQ(GetROP2(DC), R2_COPYPEN);
  POINT Org;
  GetViewportOrgEx(DC, &Org);
  EXPECT_EQ(Org, Point(1, 1));
  RECT Box;
  EXPECT_EQ(GetClipBox(DC, &Box), SIMPLEREGION);
  EXPECT_EQ(Box, Rect(0, 0, 2, 2)); // the clip came back, in logical units
  for (int Bad : {1, 2, -1, 0})
    EXPECT_FALSE(RestoreDC(DC, Bad)) << Bad;
}

TEST(GdiDcState, DefaultsAndDeviceCaps)
{
  HDC DC = CreateCompatibleDC(nullptr);
  EXPECT_EQ(GetTextColor(DC), RGB(0, 0, 0));
  EXPECT_EQ(GetBkColor(DC), RGB(255, 255, 255));
  EXPECT_EQ(GetBkMode(DC), OPAQUE);
  EXPECT_EQ(GetROP2(DC), R2_COPYPEN);
  EXPECT_EQ(GetStretchBltMode(DC), BLACKONWHITE);
  EXPECT_EQ(GetCurrentObject(DC, OBJ_PEN), GetStockObject(BLACK_PEN));
  EXPECT_EQ(GetCurrentObject(DC, OBJ_BRUSH), GetStockObject(WHITE_BRUSH));
  EXPECT_EQ(GetCurrentObject(DC, OBJ_FONT), GetStockObject(SYSTEM_FONT));
  BITMAP Bm;
  ASSERT_EQ(GetObject(GetCurrentObject(DC, OBJ_BITMAP), sizeof(Bm), &Bm), static_cast<int>(sizeof(Bm)));
  EXPECT_EQ(Bm.bmWidth, 1);
  EXPECT_EQ(Bm.bmBitsPixel, 1);
  EXPECT_EQ(GetObjectType(DC), OBJ_MEMDC);
  const struct {
    int Index, Value;
  } Caps[] = {{LOGPIXELSX, 96}, {LOGPIXELSY, 96}, {BITSPIXEL, 32}, {PLANES, 1}, {NUMCOLORS, -1}, {TECHNOLOGY, DT_RASDISPLAY}};
  for (auto C : Caps)
    EXPECT_EQ(GetDeviceCaps(DC, C.Index), C.Value) << C.Index;
  EXPECT_TRUE(GetDeviceCaps(DC, RASTERCAPS) & RC_STRETCHBLT);
  HDC Screen = CreateDC("DISPLAY", nullptr, nullptr, nullptr);
  ASSERT_NE(Screen, nullptr);
  EXPECT_EQ(GetObjectType(Screen), OBJ_DC);
  EXPECT_EQ(CreateDC("PRINTER", nullptr, nullptr, nullptr), nullptr);
  DeleteDC(Screen);
  DeleteDC(DC);
}
