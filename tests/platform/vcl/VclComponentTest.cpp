#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/rtl/StrUtils.h"
#include "platform/vcl/Classes.h"
#include "platform/vcl/ComponentPartners.h"

namespace {

// Records the notices it gets and keeps a reference that must be cleared on removal.
class TWatcher : public TComponent {
public:
  using TComponent::TComponent;
  ~TWatcher() override { Destroying(); DestroyComponents(); }
  void Notification(TComponent* AComponent, TOperation Operation) override {
    TComponent::Notification(AComponent, Operation);
    Log.push_back((Operation == opInsert ? "+" : "-") + (AComponent ? AComponent->GetName() : String("?")));
    if (Operation == opRemove && AComponent == Ref) Ref = nullptr;
  }
  void Loaded() override {
    TComponent::Loaded();
    ++LoadedCalls;
  }
  std::vector<String> Log;
  TComponent* Ref = nullptr;
  int LoadedCalls = 0;
};

TEST(VclComponent, OwnerDeletesOwnedComponentsAndSiblingsHearOfIt) {
  auto* Owner = new TWatcher(nullptr);
  auto* A = new TWatcher(Owner);
  A->SetName("A");
  auto* B = new TWatcher(Owner);
  B->SetName("B");
  B->Ref = A;
  EXPECT_EQ(Owner->GetComponentCount(), 2);
  EXPECT_EQ(Owner->GetComponent(1), B);
  EXPECT_EQ(B->GetComponentIndex(), 1);
  EXPECT_EQ(Owner->FindComponent("b"), B);

  delete A;  // the owner passes the notice to every owned component
  EXPECT_EQ(B->Ref, nullptr);
  EXPECT_EQ(Owner->GetComponentCount(), 1);
  EXPECT_EQ(Owner->Log.back(), "-A");

  B->Ref = B;  // still valid until the owner goes
  delete Owner;  // deletes B too (ASan catches leaks and double deletes)
}

// Filling a form must not tell every control of every new one (that was n * n calls), while
// a removal still reaches every owned component, which may hold a reference to it.
TEST(VclComponent, AnInsertionIsToldToTheOwnerOnlyARemovalToEveryOwnedComponent) {
  auto* Owner = new TWatcher(nullptr);
  auto* First = new TWatcher(Owner);
  for (int I = 0; I < 5; ++I) new TWatcher(Owner);
  auto* Gone = new TWatcher(Owner);
  Gone->SetName("Gone");
  EXPECT_EQ(Owner->Log.size(), 7u) << "the owner hears every insertion";
  EXPECT_TRUE(First->Log.empty()) << "owned components are not told of their new siblings";
  delete Gone;
  ASSERT_EQ(First->Log.size(), 1u);
  EXPECT_EQ(First->Log[0], "-Gone");
  EXPECT_EQ(Owner->Log.back(), "-Gone");
  delete Owner;
}

TEST(VclComponent, FreeNotificationAcrossOwnersIsMutualAndRemovable) {
  TWatcher Form1(nullptr), Form2(nullptr);
  auto* Images = new TWatcher(&Form1);
  Images->SetName("Images");
  auto* User = new TWatcher(&Form2);
  User->Ref = Images;
  Images->FreeNotification(User);
  EXPECT_TRUE(Images->GetComponentState() & csFreeNotification);
  delete Images;
  EXPECT_EQ(User->Ref, nullptr);

  auto* Other = new TWatcher(&Form1);
  Other->SetName("Other");
  User->Ref = Other;
  Other->FreeNotification(User);
  Other->RemoveFreeNotification(User);
  User->Log.clear();
  delete Other;
  EXPECT_EQ(User->Ref, Other) << "no notice after RemoveFreeNotification";
  EXPECT_TRUE(User->Log.empty());
}

// A shared component (a skin, an image list) gets every control on its free-notification list,
// so whether two are partners already is looked up on the shorter side. Whatever the order and
// direction of the calls, each partner must hear of a destruction exactly once, others never.
TEST(VclComponent, FreeNotificationPartnersHearOnceWhateverTheOrderAndDirection) {
  constexpr int Count = 9;  // component 0 is the shared one; 8 is only ever asked
  struct TStep {
    int From, To;
    bool Add;
  };
  const std::vector<TStep> Steps = {
      {1, 0, true}, {2, 0, true}, {3, 0, true}, {4, 0, true}, {5, 0, true}, {6, 0, true},
      {0, 3, true},   // again, from the long side
      {2, 0, true},   // again, from the short side
      {0, 7, true}, {0, 8, true},  // new, from the long side
      {5, 0, false}, {5, 0, true}, {0, 5, true},
      {1, 4, true}, {4, 1, true},  // two short lists
      {6, 0, false}, {0, 6, true}, {6, 0, true},
      {3, 3, true},  // itself: nothing
      {7, 1, true}, {1, 7, false}, {7, 1, true},
      // A single removal ends a partnership however often it was asked for.
      {3, 0, false}, {0, 2, false},
  };
  std::vector<TWatcher*> C;
  for (int I = 0; I < Count; ++I) {
    C.push_back(new TWatcher(nullptr));
    C.back()->SetName("C" + std::to_string(I));
  }
  bool Partner[Count][Count] = {};
  bool Ever[Count] = {};  // the state flag stays once a component had a partner
  for (const TStep& S : Steps) {
    if (S.Add)
      C[S.From]->FreeNotification(C[S.To]);
    else
      C[S.From]->RemoveFreeNotification(C[S.To]);
    if (S.From == S.To) continue;
    Partner[S.From][S.To] = Partner[S.To][S.From] = S.Add;
    if (S.Add) Ever[S.From] = Ever[S.To] = true;
  }
  for (int I = 0; I < Count; ++I)
    EXPECT_EQ((C[I]->GetComponentState() & csFreeNotification) != 0, Ever[I]) << I;
  // Destroyed in an order that takes the shared one out in the middle.
  bool Alive[Count];
  for (bool& A : Alive) A = true;
  for (int Gone : {3, 0, 7, 1, 2, 4, 5, 6, 8}) {
    for (int I = 0; I < Count; ++I)
      if (Alive[I]) C[I]->Log.clear();
    const String Name = C[Gone]->GetName();
    delete C[Gone];
    Alive[Gone] = false;
    for (int I = 0; I < Count; ++I) {
      if (!Alive[I]) continue;
      const auto Heard = std::count(C[I]->Log.begin(), C[I]->Log.end(), "-" + Name);
      EXPECT_EQ(Heard, Partner[I][Gone] ? 1 : 0) << Name << " told to C" << I;
      EXPECT_EQ(C[I]->Log.size(), static_cast<size_t>(Heard)) << "C" << I;
    }
  }
}

// The partner list keeps its first entry in itself and the rest on the heap. Through every
// growth and removal (first, middle, last, missing, the last one in its own room) it must hold
// what a plain vector does, in the same order.
TEST(VclComponent, PartnerListsHoldWhatAVectorHolds) {
  std::vector<TComponent*> Pool;
  for (int I = 0; I < 12; ++I) Pool.push_back(reinterpret_cast<TComponent*>(static_cast<std::uintptr_t>(0x1000 + 16 * I)));
  // Each step: 'a'dd, 'r'emove or 'd'rop the last; the number picks the component.
  const std::vector<std::string> Runs = {
      "a0 r0 a1 d a2",
      "a0 a1 r0 r1 a2 a3 a4 a5 a6 r4 r9 d a7 r2",
      "a0 a1 a2 a3 a4 a5 a6 a7 a8 a9 r0 r9 r5 d d a10 a11 r3",
      "a0 a0 a1 r0 r0 r0 a5 d d",
  };
  std::vector<std::string> All = Runs;
  unsigned Seed = 7;
  std::string Random;
  for (int I = 0; I < 400; ++I) {
    Seed = Seed * 1103515245u + 12345u;
    const unsigned Kind = (Seed >> 16) % 3, Which = (Seed >> 8) % 12;
    Random += Kind == 0 ? "d " : (Kind == 1 ? "a" : "r") + std::to_string(Which) + " ";
  }
  All.push_back(Random);
  for (const std::string& Run : All) {
    SCOPED_TRACE(Run.substr(0, 60));
    TComponentPartners List;
    std::vector<TComponent*> Model;
    size_t Pos = 0;
    while (Pos < Run.size()) {
      size_t End = Run.find(' ', Pos);
      if (End == std::string::npos) End = Run.size();
      const std::string Step = Run.substr(Pos, End - Pos);
      Pos = End + 1;
      if (Step.empty()) continue;
      if (Step == "d") {
        if (Model.empty()) continue;
        ASSERT_EQ(List.Last(), Model.back());
        List.DropLast();
        Model.pop_back();
      } else {
        TComponent* C = Pool[static_cast<size_t>(std::stoi(Step.substr(1)))];
        if (Step[0] == 'a') {
          List.Add(C);
          Model.push_back(C);
        } else {
          auto It = std::find(Model.begin(), Model.end(), C);
          EXPECT_EQ(List.Remove(C), It != Model.end());
          if (It != Model.end()) Model.erase(It);
        }
      }
      ASSERT_EQ(std::vector<TComponent*>(List.begin(), List.end()), Model) << Step;
      ASSERT_EQ(List.Size(), Model.size());
      ASSERT_EQ(List.Empty(), Model.empty());
      for (TComponent* C : Pool)
        ASSERT_EQ(List.Contains(C), std::find(Model.begin(), Model.end(), C) != Model.end());
    }
  }
}

// FindComponent passes over names by length and last letter before comparing them whole: it
// must find what a plain comparison without case finds, the first such component.
TEST(VclComponent, FindComponentMatchesAComparisonWithoutCase) {
  TComponent Owner(nullptr);
  const std::vector<String> Names = {"Label1", "Label12", "Label13", "LabelA", "Edit1x", "Edit1X2", "_z", "A"};
  for (const String& N : Names) (new TComponent(&Owner))->SetName(N);
  new TComponent(&Owner);  // unnamed
  const std::vector<String> Queries = {"label12", "LABEL13", "labela", "LABELa", "Label1",  "LABEL1", "label2",
                                       "Label123", "Label",  "edit1X", "EDIT1x2", "edit1x3", "_Z",    "a",
                                       "b",        "Label1\xe9", "",  "Labe12", "Label21", "Z"};
  for (const String& Q : Queries) {
    TComponent* Want = nullptr;
    for (int I = 0; I < Owner.GetComponentCount() && !Want; ++I)
      if (!Q.empty() && SameText(Owner.GetComponent(I)->GetName(), Q)) Want = Owner.GetComponent(I);
    EXPECT_EQ(Owner.FindComponent(Q), Want) << Q;
  }
  EXPECT_NE(Owner.FindComponent("LABELa"), nullptr);
  EXPECT_EQ(Owner.FindComponent("label13"), Owner.GetComponent(2));
}

TEST(VclComponent, NamesAreIdentifiersUniqueAmongSiblings) {
  TComponent Owner(nullptr);
  auto* A = new TComponent(&Owner);
  auto* B = new TComponent(&Owner);
  A->SetName("Button1");
  struct TCase {
    const char* Name;
    const char* Error;  // nullptr: accepted
  } Cases[] = {
      {"button1", "A component named button1 already exists"},
      {"1abc", "'1abc' is not a valid component name"},
      {"a b", "'a b' is not a valid component name"},
      {"_Ok2", nullptr},
      {"", nullptr},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    if (C.Error) {
      try {
        B->SetName(C.Name);
        ADD_FAILURE() << "accepted";
      } catch (const EComponentError& E) {
        EXPECT_EQ(E.Message(), C.Error);
      }
    } else {
      EXPECT_NO_THROW(B->SetName(C.Name));
      EXPECT_EQ(B->GetName(), C.Name);
    }
  }
  A->SetName("BUTTON1");  // renaming itself with another case is fine
  EXPECT_EQ(A->GetName(), "BUTTON1");

  // Moving a component with a clashing name to another owner fails and changes nothing.
  TComponent Other(nullptr);
  auto* C = new TComponent(&Other);
  C->SetName("Button1");
  EXPECT_THROW(Owner.InsertComponent(C), EComponentError);
  EXPECT_EQ(C->GetOwner(), &Other);
}

TEST(VclComponent, ComponentIndexMovesAndLoadingCallsLoadedOnce) {
  TWatcher Owner(nullptr);
  auto* A = new TWatcher(&Owner);
  auto* B = new TWatcher(&Owner);
  auto* C = new TWatcher(&Owner);
  C->SetComponentIndex(0);
  EXPECT_EQ(Owner.GetComponent(0), C);
  EXPECT_EQ(Owner.GetComponent(1), A);
  A->SetComponentIndex(99);
  EXPECT_EQ(Owner.GetComponent(2), A);
  EXPECT_THROW(Owner.GetComponent(3), EListError);

  Owner.BeginLoad();
  EXPECT_TRUE(B->GetComponentState() & csLoading);
  Owner.EndLoad();
  for (TWatcher* W : {&Owner, A, B, C}) {
    EXPECT_EQ(W->LoadedCalls, 1);
    EXPECT_FALSE(W->GetComponentState() & (csLoading | csReading));
  }
}

// A collection item with a value, assignable.
class TValueItem : public TCollectionItem {
public:
  using TCollectionItem::TCollectionItem;
  int Value = 0;
  void Assign(TPersistent* Source) override {
    if (auto* V = dynamic_cast<TValueItem*>(Source)) {
      Value = V->Value;
      Changed(false);
      return;
    }
    TCollectionItem::Assign(Source);
  }
};

class TLoggingCollection : public TOwnedCollection {
public:
  using TOwnedCollection::TOwnedCollection;
  std::vector<String> Log;

protected:
  void Update(TCollectionItem* Item) override {
    Log.push_back(Item ? "item" + std::to_string(Item->GetID()) : "all");
  }
  void Notify(TCollectionItem* Item, TCollectionNotification Action) override {
    static const char* Names[] = {"added", "extracting", "deleting"};
    Log.push_back(String(Names[Action]) + std::to_string(Item->GetID()));
  }
};

TEST(VclCollection, ItemsKeepIdsMoveByIndexAndReportChanges) {
  TComponent Owner(nullptr);
  TLoggingCollection C(&Owner, TCollection::ItemClassOf<TValueItem>());
  EXPECT_EQ(C.GetOwner(), &Owner);
  for (int I = 0; I < 3; ++I) static_cast<TValueItem*>(C.Add())->Value = I * 10;
  EXPECT_EQ(C.Log, (std::vector<String>{"added0", "all", "added1", "all", "added2", "all"}));

  C.Log.clear();
  C.GetItem(2)->SetIndex(0);
  EXPECT_EQ(C.GetItem(0)->GetID(), 2);
  EXPECT_EQ(C.GetItem(1)->GetID(), 0);
  EXPECT_EQ(C.Log, std::vector<String>{"all"});
  EXPECT_THROW(C.GetItem(0)->SetIndex(3), EListError);

  auto* Inserted = C.Insert(1);
  EXPECT_EQ(Inserted->GetIndex(), 1);
  EXPECT_EQ(Inserted->GetID(), 3);
  EXPECT_EQ(C.FindItemID(3), Inserted);

  C.Log.clear();
  C.BeginUpdate();
  C.BeginUpdate();
  C.Delete(0);
  delete C.GetItem(0);  // deleting an item directly takes it out
  C.EndUpdate();
  EXPECT_EQ(C.Log, (std::vector<String>{"deleting2", "extracting2", "extracting3"}));
  C.EndUpdate();
  EXPECT_EQ(C.Log.back(), "all");
  EXPECT_EQ(C.GetCount(), 2);
  EXPECT_THROW(C.GetItem(2), EListError);
  EXPECT_THROW(C.Insert(5), EListError);

  TLoggingCollection Copy(nullptr, TCollection::ItemClassOf<TValueItem>());
  Copy.Assign(&C);
  ASSERT_EQ(Copy.GetCount(), 2);
  EXPECT_EQ(static_cast<TValueItem*>(Copy.GetItem(1))->Value, static_cast<TValueItem*>(C.GetItem(1))->Value);
  C.Clear();
  EXPECT_EQ(C.GetCount(), 0);
}

TEST(VclBits, GrowsOnWriteAndFindsTheFirstOpenBit) {
  TBits B;
  EXPECT_EQ(B.OpenBit(), 0);
  B.SetBit(0, true);
  B.SetBit(1, true);
  B.SetBit(5, true);
  EXPECT_EQ(B.GetSize(), 6);
  EXPECT_EQ(B.OpenBit(), 2);
  EXPECT_FALSE(B[100]);
  EXPECT_THROW(B.SetBit(-1, true), EBitsError);
  B.SetSize(2);
  EXPECT_EQ(B.OpenBit(), 2);
}

}  // namespace
