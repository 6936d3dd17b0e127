// The sparse arrays and lists behind the string grids: counts, sparse allocation, list-style
// shifting, the string list's item rules, errors and streaming.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <set>
#include <thread>
#include <vector>

#include "platform/vcl/SparseLists.h"

namespace {

void* P(std::intptr_t V) { return reinterpret_cast<void*>(V); }

// The stored (index, value) pairs of a list in walk order.
std::vector<std::pair<int, std::intptr_t>> Items(const TSparseList& L) {
  std::vector<std::pair<int, std::intptr_t>> R;
  L.ForAll([&](int I, void* Item) {
    R.emplace_back(I, reinterpret_cast<std::intptr_t>(Item));
    return 0;
  });
  return R;
}

using Pairs = std::vector<std::pair<int, std::intptr_t>>;

TEST(SparseList, NewListIsEmptyEverywhere) {
  TSparseList L(SPASmall);
  EXPECT_EQ(L.GetCount(), 0);
  for (int I : {0, 1, 15, 16, 1000, 1048559}) EXPECT_EQ(L.Get(I), nullptr) << I;
  int Calls = 0;
  EXPECT_EQ(L.ForAll([&](int, void*) { return ++Calls; }), 0);
  EXPECT_EQ(Calls, 0);
}

TEST(SparseList, StoringFarAwayAllocatesOneSectionAndNilShrinksTheCount) {
  TSparseList L(SPASmall);
  L.Put(1000, P(7));
  EXPECT_EQ(L.GetCount(), 1001);
  EXPECT_EQ(L.GetArray()->GetDirectoryLength(), 63);  // sections 0..62 have directory slots
  EXPECT_EQ(L.GetArray()->GetSectionCount(), 1);      // only section 62 is allocated
  EXPECT_EQ(L.Get(1000), P(7));
  EXPECT_EQ(L.Get(999), nullptr);
  L.Put(1000, nullptr);
  EXPECT_EQ(L.GetCount(), 0);
}

// A list's first section is reached through a directory of one slot held in the list; growing
// the directory past it keeps every item, and a cleared list is as new and fills again. Each case
// stores at the indexes in turn and is checked after every store, then cleared and filled again.
TEST(SparseList, ItemsSurviveTheDirectoryGrowingAndAClear) {
  const std::vector<int> Cases[] = {
      {0, 5, 15},          // the first section only
      {3, 16, 2},          // the second section, then back to the first
      {15, 1000, 0, 17},   // far away from the first section
      {300, 4},            // a first store past the first section
  };
  for (TSPAQuantum Q : {SPASmall, SPALarge}) {
    for (const std::vector<int>& Indexes : Cases) {
      TSparseList L(Q);
      for (int Round = 0; Round < 2; ++Round) {
        std::vector<int> Stored;
        for (int I : Indexes) {
          L.Put(I, P(I + 1));
          Stored.push_back(I);
          const int Top = *std::max_element(Stored.begin(), Stored.end());
          const int Sections = Top / L.GetArray()->GetSectionSize() + 1;
          ASSERT_EQ(L.GetArray()->GetDirectoryLength(), Sections) << "index " << I << ", round " << Round;
          ASSERT_EQ(L.GetCount(), Top + 1);
          for (int J = 0; J <= Top + 1; ++J) {
            const bool Has = std::find(Stored.begin(), Stored.end(), J) != Stored.end();
            ASSERT_EQ(L.Get(J), Has ? P(J + 1) : nullptr) << "index " << J << " after " << I << ", round " << Round;
          }
        }
        L.Clear();
        EXPECT_EQ(L.GetCount(), 0);
        EXPECT_EQ(L.GetArray()->GetDirectoryLength(), 0);
        EXPECT_EQ(L.GetArray()->GetSectionCount(), 0);
        for (int I : Indexes) EXPECT_EQ(L.Get(I), nullptr) << I;
      }
    }
  }
}

TEST(SparseList, StoringNilWhereNothingWasAllocatesNothing) {
  TSparseList L(SPASmall);
  L.Put(5, nullptr);
  EXPECT_EQ(L.GetCount(), 0);
  EXPECT_EQ(L.GetArray()->GetSectionCount(), 0);
}

TEST(SparseList, ListOperationsShiftItems) {
  struct Case {
    const char* Name;
    std::function<void(TSparseList&)> Op;
    int Count;
    Pairs Expected;
  } Cases[] = {
      {"insert into empty list at 10", [](TSparseList& L) { L.Insert(10, P(1)); }, 11, {{10, 1}}},
      {"insert in the middle shifts up",
       [](TSparseList& L) {
         for (int I = 0; I < 3; ++I) L.Put(I, P(I + 1));
         L.Insert(1, P(9));
       },
       4, {{0, 1}, {1, 9}, {2, 2}, {3, 3}}},
      {"delete at count does nothing",
       [](TSparseList& L) {
         for (int I = 0; I < 3; ++I) L.Put(I, P(I + 1));
         L.Delete(3);
       },
       3, {{0, 1}, {1, 2}, {2, 3}}},
      {"delete negative does nothing",
       [](TSparseList& L) {
         L.Put(0, P(1));
         L.Delete(-1);
       },
       1, {{0, 1}}},
      {"delete the only item", [](TSparseList& L) { L.Put(0, P(1)); L.Delete(0); }, 0, {}},
      {"delete shifts down",
       [](TSparseList& L) {
         for (int I = 0; I < 4; ++I) L.Put(I, P(I + 1));
         L.Delete(1);
       },
       3, {{0, 1}, {1, 3}, {2, 4}}},
      {"move forward",
       [](TSparseList& L) {
         for (int I = 0; I < 4; ++I) L.Put(I, P(I + 1));
         L.Move(0, 2);
       },
       4, {{0, 2}, {1, 3}, {2, 1}, {3, 4}}},
      {"move backward over a gap",
       [](TSparseList& L) {
         L.Put(0, P(1));
         L.Put(3, P(4));
         L.Move(3, 1);
       },
       4, {{0, 1}, {1, 4}}},
      {"move the last item to the front, then store",
       [](TSparseList& L) {
         L.Put(0, P(1));
         L.Put(3, P(4));
         L.Move(3, 0);
         L.Put(1, P(9));  // the count follows the highest stored item again
       },
       2, {{0, 4}, {1, 9}}},
      {"move forward past empty slots to the end",
       [](TSparseList& L) {
         L.Put(0, P(1));
         L.Put(2, P(3));
         L.Put(40, P(5));
         L.Move(0, 40);
       },
       41, {{1, 3}, {39, 5}, {40, 1}}},
      {"move an empty slot over items",
       [](TSparseList& L) {
         L.Put(0, P(1));
         L.Put(2, P(3));
         L.Move(1, 2);
       },
       3, {{0, 1}, {1, 3}}},
      {"move from beyond the count",
       [](TSparseList& L) {
         L.Put(0, P(1));
         L.Put(1, P(2));
         L.Move(5, 0);
       },
       3, {{1, 1}, {2, 2}}},
      {"exchange with an empty slot",
       [](TSparseList& L) {
         L.Put(0, P(1));
         L.Put(1, P(2));
         L.Exchange(1, 5);
       },
       6, {{0, 1}, {5, 2}}},
      {"clear", [](TSparseList& L) { L.Put(40, P(1)); L.Clear(); }, 0, {}},
  };
  for (auto& C : Cases) {
    for (TSPAQuantum Q : {SPASmall, SPALarge}) {
      TSparseList L(Q);
      C.Op(L);
      EXPECT_EQ(L.GetCount(), C.Count) << C.Name;
      EXPECT_EQ(Items(L), C.Expected) << C.Name;
    }
  }
}

// The list against a plain vector doing the same operations one item at a time, with items
// and gaps spread over several sections (some never made), so that every shift crosses
// section borders and empty sections in both directions.
TEST(SparseList, ShiftsAcrossSectionsAgreeWithAPlainVector) {
  struct TModel {
    std::vector<void*> Slots = std::vector<void*>(4096, nullptr);
    int Count = 0;
    int Highest() const {
      for (int I = static_cast<int>(Slots.size()) - 1; I >= 0; --I)
        if (Slots[static_cast<size_t>(I)]) return I;
      return -1;
    }
    void Put(int I, void* X) {
      Slots[static_cast<size_t>(I)] = X;
      Count = Highest() + 1;
    }
    void Insert(int I, void* X) {
      for (int J = Count; J > I; --J) Slots[static_cast<size_t>(J)] = Slots[static_cast<size_t>(J - 1)];
      Slots[static_cast<size_t>(I)] = X;
      Count = std::max(Count, I) + 1;
    }
    void Delete(int I) {
      if (I < 0 || I >= Count) return;
      for (int J = I; J < Count - 1; ++J) Slots[static_cast<size_t>(J)] = Slots[static_cast<size_t>(J + 1)];
      Slots[static_cast<size_t>(Count - 1)] = nullptr;
      --Count;
    }
    void Move(int From, int To) {
      if (From == To) return;
      void* X = Slots[static_cast<size_t>(From)];
      Delete(From);
      Insert(To, X);
    }
  };
  struct TCase {
    const char* Name;
    TSPAQuantum Quantum;
    int Span;        // indexes used: 0 .. Span - 1
    unsigned Empty;  // one item in Empty is nil
  };
  const TCase Cases[] = {
      {"small sections, few gaps", SPASmall, 90, 5},
      {"small sections, mostly gaps", SPASmall, 200, 2},
      {"large sections", SPALarge, 1400, 3},
  };
  for (const TCase& C : Cases)
    for (unsigned Seed = 1; Seed <= 20; ++Seed) {
      std::mt19937 Random(Seed);
      TSparseList L(C.Quantum);
      TModel M;
      auto Index = [&] { return static_cast<int>(Random() % static_cast<unsigned>(C.Span)); };
      auto Value = [&] { return Random() % C.Empty == 0 ? nullptr : P(1 + static_cast<std::intptr_t>(Random() % 1000)); };
      for (int Step = 0; Step < 400; ++Step) {
        const unsigned Op = Random() % 5;
        const int A = Index(), B = Index();
        void* X = Value();
        if (Op == 0 || M.Count + 1 >= C.Span) {
          L.Put(A, X);
          M.Put(A, X);
        } else if (Op == 1) {
          L.Insert(A, X);
          M.Insert(A, X);
        } else if (Op == 2) {
          L.Delete(A);
          M.Delete(A);
        } else if (Op == 3 && M.Count > 0) {  // inside the list
          const int F = A % M.Count, T = B % M.Count;
          L.Move(F, T);
          M.Move(F, T);
        } else {  // either end may lie beyond the count
          L.Move(A, B);
          M.Move(A, B);
        }
        ASSERT_EQ(L.GetCount(), M.Count) << C.Name << ", seed " << Seed << ", step " << Step;
        ASSERT_EQ(L.GetArray()->GetHighBound(), M.Highest()) << C.Name << ", seed " << Seed << ", step " << Step;
        Pairs Want;
        for (int I = 0; I < C.Span + 1; ++I)
          if (void* Item = M.Slots[static_cast<size_t>(I)]) Want.emplace_back(I, reinterpret_cast<std::intptr_t>(Item));
        ASSERT_EQ(Items(L), Want) << C.Name << ", seed " << Seed << ", step " << Step;
      }
    }
}

TEST(SparseList, NegativeIndexesRaiseAndChangeNothing) {
  TSparseList L(SPASmall);
  L.Put(2, P(3));
  const std::function<void()> Ops[] = {[&] { L.Get(-1); }, [&] { L.Put(-1, P(1)); }, [&] { L.Insert(-1, P(1)); }};
  for (const auto& Op : Ops) {
    try {
      Op();
      ADD_FAILURE() << "no error";
    } catch (const EListError& E) {
      EXPECT_STREQ(E.what(), "List index out of bounds (-1)");
    }
  }
  EXPECT_EQ(L.GetCount(), 3);
  EXPECT_EQ(Items(L), (Pairs{{2, 3}}));
}

TEST(SparseList, IndexesBeyondTheDirectoryAreRefusedNotWrapped) {
  // 65,535 sections of 16 slots: 1,048,560 would land in section 65,535, which a 16-bit
  // directory can't hold; stored naively it would overwrite index 0.
  TSparseList L(SPASmall);
  L.Put(0, P(1));
  L.Put(1048559, P(2));
  EXPECT_EQ(L.Get(1048559), P(2));
  EXPECT_THROW(L.Put(1048560, P(3)), EListError);
  EXPECT_THROW(L.Put(0x7FFFFFFF, P(3)), EListError);
  EXPECT_THROW(L.Insert(0, P(4)), EListError);  // would push the last item past the limit
  EXPECT_EQ(L.Get(0), P(1));
  EXPECT_EQ(L.Get(1048560), nullptr);
  EXPECT_EQ(L.GetCount(), 1048560);
}

TEST(SparseList, ForAllStopsAtTheFirstNonZeroAnswer) {
  TSparseList L(SPASmall);
  for (int I : {3, 20, 300}) L.Put(I, P(I));
  std::vector<int> Seen;
  EXPECT_EQ(L.ForAll([&](int I, void*) {
    Seen.push_back(I);
    return I == 20 ? 42 : 0;
  }),
            42);
  EXPECT_EQ(Seen, (std::vector<int>{3, 20}));
}

TEST(SparseList, LastLookupCacheIsVoidedByStores) {
  TSparseList L(SPASmall);
  EXPECT_EQ(L.Get(4), nullptr);  // caches nil for 4
  L.Put(4, P(5));
  EXPECT_EQ(L.Get(4), P(5));
  L.Put(4, nullptr);
  EXPECT_EQ(L.Get(4), nullptr);
}

// A cell written again takes the new text and keeps its object, also when the text comes from
// the cell itself.
TEST(StringSparseList, TextWrittenOverACellKeepsItsObject) {
  TObject Obj;
  TStringSparseList L(SPASmall);
  L.Put(3, "a long text past the short-string size");
  L.PutObject(3, &Obj);
  L.Put(3, "b");
  EXPECT_EQ(L.Get(3), "b");
  EXPECT_EQ(L.GetObject(3), &Obj);
  String Same = L.Get(3);
  L.PutMoved(3, std::move(Same));
  EXPECT_EQ(L.Get(3), "b");
  L.Put(5, "c");
  L.PutMoved(5, String("another long text past the short-string size"));
  EXPECT_EQ(L.Get(5), "another long text past the short-string size");
  EXPECT_EQ(L.GetObject(5), nullptr);
}

TEST(StringSparseList, ItemRulesForEmptyStringsAndObjects) {
  TObject Obj;
  struct Case {
    const char* Name;
    std::function<void(TStringSparseList&)> Op;
    int Count;
    int Changes;
  } Cases[] = {
      {"empty string without object removes the item",
       [](TStringSparseList& L) {
         L.Put(3, "a");
         L.Put(3, "");
       },
       0, 2},
      {"empty string keeps an item that has an object",
       [&](TStringSparseList& L) {
         L.Put(3, "a");
         L.PutObject(3, &Obj);
         L.Put(3, "");
       },
       4, 3},
      {"nil object into an empty slot stores nothing but notifies",
       [](TStringSparseList& L) { L.PutObject(2, nullptr); }, 0, 1},
      {"nil object never removes an item",
       [&](TStringSparseList& L) {
         L.PutObject(2, &Obj);
         L.PutObject(2, nullptr);
       },
       3, 2},
      {"insert of an empty string makes an item",
       [](TStringSparseList& L) {
         L.Put(0, "x");
         L.Insert(0, "");
       },
       2, 2},
      {"exchange does not notify",
       [](TStringSparseList& L) {
         L.Put(0, "x");
         L.Exchange(0, 4);
       },
       5, 1},
  };
  for (auto& C : Cases) {
    TStringSparseList L(SPASmall);
    int Changes = 0;
    L.OnChange = [&](TObject* Sender) {
      EXPECT_EQ(Sender, &L);
      ++Changes;
    };
    C.Op(L);
    EXPECT_EQ(L.GetCount(), C.Count) << C.Name;
    EXPECT_EQ(Changes, C.Changes) << C.Name;
  }
}

TEST(StringSparseList, ReadsAndObjects) {
  TObject A, B;
  TStringSparseList L(SPASmall);
  L.Put(1, "one");
  L.PutObject(1, &A);
  L.PutObject(7, &B);
  EXPECT_EQ(L.Get(1), "one");
  EXPECT_EQ(L.GetObject(1), &A);
  EXPECT_EQ(L.Get(7), "");
  EXPECT_EQ(L.GetObject(7), &B);
  EXPECT_EQ(L.Get(100), "");
  EXPECT_EQ(L.GetObject(100), nullptr);
  L.Put(1, "uno");  // the object stays with the new text
  EXPECT_EQ(L.GetObject(1), &A);
  L.Delete(0);
  EXPECT_EQ(L.Get(0), "uno");
  EXPECT_EQ(L.GetObject(6), &B);
  try {
    L.Get(-1);
    ADD_FAILURE();
  } catch (const EListError& E) {
    EXPECT_STREQ(E.what(), "List index out of bounds (-1)");
  }
  EXPECT_THROW(L.PutObject(-2, &A), EListError);
}

// The string list against a plain vector of (text, object) slots doing the same operations,
// with short and long texts, objects, cleared cells and gaps over several sections: after every
// step each slot shows the text and object the vector holds, and only the slots it holds are
// walked. A slot that kept a text or an object it no longer holds, or took its neighbour's,
// shows here.
TEST(StringSparseList, CellsAgreeWithAPlainVectorThroughShiftsClearsAndObjects) {
  struct TSlot {
    bool Stored = false;
    String Text;
    TObject* Object = nullptr;
    bool operator==(const TSlot&) const = default;
  };
  struct TModel {
    std::vector<TSlot> Slots = std::vector<TSlot>(2048);
    int Count = 0;
    int Highest() const {
      for (int I = static_cast<int>(Slots.size()) - 1; I >= 0; --I)
        if (Slots[static_cast<size_t>(I)].Stored) return I;
      return -1;
    }
    TSlot& At(int I) { return Slots[static_cast<size_t>(I)]; }
    void Put(int I, const String& S) {
      TSlot& X = At(I);
      if (S.empty() && !X.Object) X = TSlot();
      else if (X.Stored) {
        X.Text = S;
        return;  // written in place: the count stays
      } else X = TSlot{true, S, nullptr};
      Count = Highest() + 1;
    }
    void PutObject(int I, TObject* O) {
      if (At(I).Stored) At(I).Object = O;
      else if (O) {
        At(I) = TSlot{true, "", O};
        Count = Highest() + 1;
      }
    }
    void Insert(int I, TSlot X) {
      for (int J = Count; J > I; --J) At(J) = At(J - 1);
      At(I) = X;
      Count = std::max(Count, I) + 1;
    }
    void Delete(int I) {
      if (I < 0 || I >= Count) return;
      for (int J = I; J < Count - 1; ++J) At(J) = At(J + 1);
      At(Count - 1) = TSlot();
      --Count;
    }
    void Move(int From, int To) {
      if (From == To) return;
      TSlot X = At(From);
      X.Stored = true;  // the list inserts an item even for a slot that held none
      Delete(From);
      Insert(To, X);
    }
    void Exchange(int A, int B) {
      std::swap(At(A), At(B));
      Count = Highest() + 1;
    }
  };
  struct TCase {
    const char* Name;
    TSPAQuantum Quantum;
    int Span;  // indexes used: 0 .. Span - 1
  };
  const TCase Cases[] = {
      {"a row of a few columns", SPASmall, 20},
      {"small sections with gaps", SPASmall, 120},
      {"large sections", SPALarge, 700},
  };
  TObject Objects[3];
  const String Texts[] = {"", "a", "b2", "a text longer than a short string holds", "another long text, past 15"};
  for (const TCase& C : Cases)
    for (unsigned Seed = 1; Seed <= 20; ++Seed) {
      std::mt19937 Random(Seed);
      TStringSparseList L(C.Quantum);
      TModel M;
      auto Index = [&] { return static_cast<int>(Random() % static_cast<unsigned>(C.Span)); };
      auto Text = [&] { return Texts[Random() % std::size(Texts)]; };
      auto Object = [&]() -> TObject* {
        const unsigned K = Random() % 4;
        return K == 3 ? nullptr : &Objects[K];
      };
      for (int Step = 0; Step < 300; ++Step) {
        const unsigned Op = Random() % 16;
        const int A = Index(), B = Index();
        if (M.Count + 1 >= C.Span && (Op == 6 || Op == 7)) continue;  // inserts stay inside the model
        if (Op <= 3) {
          const String S = Text();
          L.Put(A, S);
          M.Put(A, S);
        } else if (Op == 4) {
          L.Put(A, "");  // a cell cleared
          M.Put(A, "");
        } else if (Op == 5) {
          TObject* O = Object();
          L.PutObject(A, O);
          M.PutObject(A, O);
        } else if (Op <= 7) {
          const String S = Text();
          L.Insert(A, S);
          M.Insert(A, TSlot{true, S, nullptr});
        } else if (Op <= 9) {
          L.Delete(A);
          M.Delete(A);
        } else if (Op <= 11) {
          if (M.Count + 1 >= C.Span) continue;
          L.Move(A, B);
          M.Move(A, B);
        } else if (Op <= 13) {
          L.Exchange(A, B);
          M.Exchange(A, B);
        } else if (Op == 14 && Random() % 8 == 0) {
          L.Clear();
          M = TModel();
        } else if (Op == 15) {
          // A batch of cells (more than one part of the batch at times, a column named twice).
          std::vector<String> Held;
          std::vector<TGridCellText> Cells;
          const int N = 1 + static_cast<int>(Random() % 40);
          for (int K = 0; K < N; ++K) Held.push_back(Text());
          for (int K = 0; K < N; ++K) Cells.push_back({K > 0 && Random() % 6 == 0 ? Cells.back().Col : Index(), Held[K]});
          L.PutTexts(Cells);
          for (const TGridCellText& Cell : Cells) M.Put(Cell.Col, String(Cell.Text));
        }
        const auto Where = [&] { return String(C.Name) + ", seed " + std::to_string(Seed) + ", step " + std::to_string(Step); };
        ASSERT_EQ(L.GetCount(), M.Count) << Where();
        std::vector<int> Walked, Want;
        L.GetList()->ForAll([&](int I, void*) {
          Walked.push_back(I);
          return 0;
        });
        for (int I = 0; I <= C.Span; ++I) {
          const TSlot& X = M.At(I);
          if (X.Stored) Want.push_back(I);
          ASSERT_EQ(L.Get(I), X.Text) << Where() << ", index " << I;
          ASSERT_EQ(L.GetRef(I), X.Text) << Where() << ", index " << I;
          ASSERT_EQ(L.GetObject(I), X.Object) << Where() << ", index " << I;
        }
        ASSERT_EQ(Walked, Want) << Where();
        std::vector<const String*> Refs(static_cast<size_t>(C.Span) + 1);
        L.GetRefs(C.Span + 1, Refs.data());
        for (int I = 0; I <= C.Span; ++I) ASSERT_EQ(*Refs[static_cast<size_t>(I)], M.At(I).Text) << Where() << ", ref " << I;
      }
    }
}

// Cells written in one batch leave the list as PutText on each in turn: the texts, objects,
// count and notifications; also when a listener writes into the list while the batch runs,
// when a derived list hears of every change, and when a column is refused part way (the
// cells before it written, the ones after it not).
TEST(StringSparseList, CellsWrittenAtOnceEqualCellsWrittenOneByOne) {
  class THeard : public TStringSparseList {
  public:
    using TStringSparseList::TStringSparseList;
    int Heard = 0;

  protected:
    void Changed() override { ++Heard; }
  };
  TObject Obj;
  const String Long = "a text longer than a short string holds";
  struct TCase {
    const char* Name;
    std::vector<std::pair<int, String>> Cells;
    int Listener;  // 0: none, 1: counts, 2: writes cell 1 on its first call, 3: a derived list
    bool Throws;
  };
  const TCase Cases[] = {
      {"a fresh row", {{0, "a"}, {1, Long}, {2, ""}, {14, "z"}}, 0, false},
      {"over texts and objects", {{3, "x"}, {4, ""}, {5, Long}, {6, ""}, {20, "next section"}}, 0, false},
      {"a column twice", {{9, "first"}, {9, Long}, {9, ""}, {9, "last"}}, 0, false},
      {"more cells than a part holds",
       {{0, "0"}, {1, "1"}, {2, "2"}, {3, "3"}, {4, "4"}, {5, "5"}, {6, "6"}, {7, "7"}, {8, "8"}, {9, "9"}, {10, "10"},
        {11, "11"}, {12, "12"}, {13, "13"}, {14, "14"}, {15, "15"}, {16, "16"}, {17, "17"}, {18, "18"}, {19, "19"},
        {20, "20"}, {21, "21"}, {22, "22"}, {23, "23"}, {24, "24"}, {25, "25"}, {26, "26"}, {27, "27"}, {28, "28"},
        {29, "29"}, {30, "30"}, {31, "31"}, {32, "32"}, {33, Long}, {1, ""}},
       0, false},
      {"heard by a listener", {{0, "a"}, {3, ""}, {7, Long}}, 1, false},
      {"a listener that writes", {{0, "a"}, {1, "b"}, {2, "c"}}, 2, false},
      {"a derived list", {{0, "a"}, {3, ""}, {7, Long}}, 3, false},
      {"a refused column", {{0, "a"}, {2, Long}, {-1, "x"}, {3, "never"}}, 0, true},
      {"past the last section", {{0, "a"}, {65535 * 16, "x"}, {3, "never"}}, 0, true},
  };
  for (const TCase& C : Cases) {
    std::vector<String> Texts[2];
    std::vector<TObject*> Objects[2];
    int Counts[2] = {}, Heard[2] = {};
    for (int Way = 0; Way < 2; ++Way) {
      std::unique_ptr<TStringSparseList> L =
          C.Listener == 3 ? std::make_unique<THeard>(SPASmall) : std::make_unique<TStringSparseList>(SPASmall);
      for (int I : {3, 4, 5, 6}) L->Put(I, I % 2 ? "old" : Long);
      L->PutObject(4, &Obj);
      L->PutObject(6, &Obj);
      int Calls = 0;
      if (C.Listener == 1) L->OnChange = [&](TObject*) { ++Calls; };
      if (C.Listener == 2)
        L->OnChange = [&, List = L.get()](TObject*) {
          if (++Calls == 1) List->Put(1, "from the listener");
        };
      std::vector<TGridCellText> Cells;
      for (const auto& [Col, Text] : C.Cells) Cells.push_back({Col, Text});
      try {
        if (Way == 0)
          for (const TGridCellText& Cell : Cells) L->PutText(Cell.Col, Cell.Text);
        else
          L->PutTexts(Cells);
        EXPECT_FALSE(C.Throws) << C.Name;
      } catch (const EListError&) {
        EXPECT_TRUE(C.Throws) << C.Name;
      }
      for (int I = 0; I < 40; ++I) {
        Texts[Way].push_back(L->Get(I));
        Objects[Way].push_back(L->GetObject(I));
      }
      Counts[Way] = L->GetCount();
      Heard[Way] = C.Listener == 3 ? static_cast<THeard*>(L.get())->Heard : Calls;
    }
    EXPECT_EQ(Texts[1], Texts[0]) << C.Name;
    EXPECT_EQ(Objects[1], Objects[0]) << C.Name;
    EXPECT_EQ(Counts[1], Counts[0]) << C.Name;
    EXPECT_EQ(Heard[1], Heard[0]) << C.Name;
  }
}

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QV_TEST_ITEMS_FROM_HEAP 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define QV_TEST_ITEMS_FROM_HEAP 1
#endif

// Items, row lists and sections taken and given back in a random order, while lists hold
// items that moved from another list: every live object keeps its own memory (no two share a
// slot) and its contents, whichever way it was made and freed, and given-back memory is taken
// again before any new (the pools do not grow while as many objects live as before).
TEST(StringSparseList, PooledItemsListsAndSectionsNeverShareMemoryAndAreReused) {
  struct TLive {
    TStrItem* Item;
    String Text;
    TObject* Object;
  };
  TObject Objects[2];
  const String Texts[] = {"a", "short", "a text longer than a short string holds", ""};
  std::mt19937 Random(7);
  std::vector<TLive> Live;
  std::vector<std::unique_ptr<TStringSparseList>> Lists;
  std::set<const void*> FirstRound;
  auto Check = [&](int Step) {
    std::set<const void*> Seen;
    for (const TLive& L : Live) {
      ASSERT_TRUE(Seen.insert(L.Item).second) << "step " << Step << ": two items in one slot";
      ASSERT_EQ(L.Item->FString, L.Text) << "step " << Step;
      ASSERT_EQ(L.Item->FObject, L.Object) << "step " << Step;
    }
    for (const auto& L : Lists) {
      ASSERT_TRUE(Seen.insert(L.get()).second) << "step " << Step << ": a list over another object";
      ASSERT_EQ(L->GetCount(), 40) << "step " << Step;
      for (int C : {0, 15, 20, 32, 39}) ASSERT_EQ(L->Get(C), C == 20 ? "" : "c" + std::to_string(C)) << "step " << Step;
    }
  };
  for (int Step = 0; Step < 4000; ++Step) {
    const unsigned Op = Random() % 8;
    if (Op <= 2 || Live.empty()) {
      const String& T = Texts[Random() % std::size(Texts)];
      TObject* O = Random() % 2 ? &Objects[Random() % 2] : nullptr;
      Live.push_back({new TStrItem{O, T}, T, O});
    } else if (Op <= 4) {
      const size_t K = Random() % Live.size();
      delete Live[K].Item;
      Live.erase(Live.begin() + static_cast<std::ptrdiff_t>(K));
    } else if (Op == 5) {
      // A list of three sections (one of them left empty) made or dropped.
      if (Lists.size() < 20 && Random() % 2) {
        auto L = std::make_unique<TStringSparseList>(SPASmall);
        for (int C = 0; C < 40; ++C)
          if (C < 16 || C >= 32) L->Put(C, "c" + std::to_string(C));
        L->Put(39, "c39");
        Lists.push_back(std::move(L));
      } else if (!Lists.empty()) {
        Lists.erase(Lists.begin() + static_cast<std::ptrdiff_t>(Random() % Lists.size()));
      }
    } else if (Op == 6 && !Live.empty()) {
      // An item taken over by a list and deleted with it.
      TStringSparseList Holder(SPASmall);
      const size_t K = Random() % Live.size();
      Holder.GetList()->Put(3, Live[K].Item);
      Live.erase(Live.begin() + static_cast<std::ptrdiff_t>(K));
      Holder.Put(5, "made here");
    } else if (Op == 7) {
      // A list's items cleared: its sections go back as well.
      TStringSparseList L(SPASmall);
      for (int C = 0; C < 50; C += 7) L.Put(C, Texts[2]);
      L.Clear();
      ASSERT_EQ(L.GetCount(), 0);
    }
    Check(Step);
    if (HasFatalFailure()) return;
  }
#ifndef QV_TEST_ITEMS_FROM_HEAP
  // Given back, then as many taken again: the same memory serves them.
  std::set<const void*> Before;
  for (const TLive& L : Live) Before.insert(L.Item);
  const size_t N = Live.size();
  for (TLive& L : Live) delete L.Item;
  Live.clear();
  std::set<const void*> After;
  for (size_t I = 0; I < N; ++I) {
    Live.push_back({new TStrItem{nullptr, "again"}, "again", nullptr});
    After.insert(Live.back().Item);
  }
  EXPECT_EQ(After, Before);
#endif
  for (TLive& L : Live) delete L.Item;
}

// Items made on one thread and deleted on another, by several threads at once: each keeps its
// text until it is deleted.
TEST(StringSparseList, ItemsComeAndGoOnSeveralThreadsAtOnce) {
  constexpr int Threads = 4, Rounds = 2000;
  std::vector<std::vector<TStrItem*>> Made(Threads);
  auto Work = [&](int T) {
    std::vector<TStrItem*>& Mine = Made[static_cast<size_t>(T)];
    for (int R = 0; R < Rounds; ++R) {
      Mine.push_back(new TStrItem{nullptr, "t" + std::to_string(T) + "r" + std::to_string(R)});
      if (R % 3 == 2) {
        delete Mine[Mine.size() - 2];
        Mine.erase(Mine.end() - 2);
      }
    }
  };
  std::vector<std::thread> Workers;
  for (int T = 0; T < Threads; ++T) Workers.emplace_back(Work, T);
  for (std::thread& W : Workers) W.join();
  std::set<const void*> Unique;
  size_t Total = 0;
  for (const auto& M : Made) {
    Total += M.size();
    Unique.insert(M.begin(), M.end());
  }
  EXPECT_EQ(Total, static_cast<size_t>(Threads) * (Rounds - Rounds / 3));
  EXPECT_EQ(Unique.size(), Total) << "two live items in one slot";
  // Every thread's survivors are checked and deleted by another thread.
  std::vector<int> Wrong(Threads);
  Workers.clear();
  for (int T = 0; T < Threads; ++T)
    Workers.emplace_back([&, T] {
      const int Owner = (T + 1) % Threads;
      for (TStrItem* Item : Made[static_cast<size_t>(Owner)]) {
        if (Item->FString.rfind("t" + std::to_string(Owner) + "r", 0) != 0) ++Wrong[static_cast<size_t>(T)];
        delete Item;
      }
    });
  for (std::thread& W : Workers) W.join();
  EXPECT_EQ(Wrong, std::vector<int>(Threads));
}

TEST(StringSparseList, StreamedListReadsBackAtTheSameIndexesWithoutObjects) {
  TObject A;
  TStringSparseList L(SPASmall);
  L.Put(0, "first");
  L.Put(17, "with \"quotes\"\r\nand a break");
  L.Put(300, "");  // nothing stored
  L.PutObject(40, &A);
  TMemoryStream S;
  L.WriteData(&S);
  S.SetPosition(0);
  TStringSparseList R(SPASmall);
  R.ReadData(&S);
  EXPECT_EQ(R.Get(0), "first");
  EXPECT_EQ(R.Get(17), "with \"quotes\"\r\nand a break");
  EXPECT_EQ(R.Get(40), "");
  EXPECT_EQ(R.GetObject(40), nullptr);
  EXPECT_EQ(R.GetCount(), 41);
}

TEST(StringSparseList, TruncatedStreamRaisesAReadError) {
  TStringSparseList L(SPASmall);
  L.Put(2, "abcdef");
  TMemoryStream S;
  L.WriteData(&S);
  S.SetSize(S.GetSize() - 3);
  S.SetPosition(0);
  TStringSparseList R(SPASmall);
  EXPECT_THROW(R.ReadData(&S), EReadError);
}

}  // namespace
