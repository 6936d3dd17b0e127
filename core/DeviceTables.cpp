#include "core/DeviceTables.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "core/CodecPresets.h"
#include "core/DeviceProfiles.h"
#include "core/MainForm.h"
#include "core/qv_functions.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/StringList.h"
#include "platform/vcl/ListBoxCtrl.h"

TTakenLines::TTakenLines() : FHead(1u << BucketBits, -1), FCount(1u << BucketBits, 0) {}

unsigned TTakenLines::Bucket(unsigned char First, unsigned char Second)
{
  return ((static_cast<unsigned>(First) << 8 | Second) * 0x9E3779B1u) >> (32 - BucketBits);
}

void TTakenLines::Reserve(size_t Chars)
{
  FText.reserve(Chars);
  FNext.reserve(Chars);
}

void TTakenLines::Add(std::string_view Line)
{
  const size_t From = FText.size();
  FText.append(Line).append(1, '\n');
  FNext.resize(FText.size());
  // Every pair inside the line (a name holds no line break, so pairs with one are never looked for).
  for (size_t At = From; At + 2 < FText.size(); ++At) {
    const unsigned B = Bucket(static_cast<unsigned char>(FText[At]), static_cast<unsigned char>(FText[At + 1]));
    FNext[At] = FHead[B];
    FHead[B] = static_cast<int>(At);
    ++FCount[B];
  }
}

bool TTakenLines::Contains(std::string_view Text) const
{
  const size_t M = Text.size();
  if (M == 0) return true;
  if (M == 1) return FText.find(Text[0]) != String::npos;
  // The pair of the name that the fewest places of the lines share.
  size_t Best = 0;
  unsigned BestBucket = 0;
  int BestCount = -1;
  for (size_t K = 0; K + 1 < M; ++K) {
    const unsigned B = Bucket(static_cast<unsigned char>(Text[K]), static_cast<unsigned char>(Text[K + 1]));
    if (BestCount < 0 || FCount[B] < BestCount) {
      Best = K;
      BestBucket = B;
      BestCount = FCount[B];
      if (BestCount == 0) return false;
    }
  }
  const char* T = FText.data();
  for (int At = FHead[BestBucket]; At >= 0; At = FNext[static_cast<size_t>(At)]) {
    if (static_cast<size_t>(At) < Best) continue;
    const size_t Start = static_cast<size_t>(At) - Best;
    if (Start + M <= FText.size() && std::memcmp(T + Start, Text.data(), M) == 0) return true;
  }
  return false;
}

void LoadCodecTable()
{
  TForm1* F = Form1;
  UiSync = false;
  AppendCodecPresets(F->codecgrid);
  SortGridByColumn(F->codecgrid, CodecIdCol);
  F->codec->GetItems()->Clear();
  FillCodecItems(F->codecgrid, F->codec->GetItems());
  LoadDeviceTable();
}

void LoadDeviceTable()
{
  TForm1* F = Form1;
  // The box sorts before the candidates arrive: sorting a full box makes its list anew.
  F->screensize->SetSorted(true);
  AddScreenSizeCandidates(F->screensize->GetItems());
  F->screensize->SetItemIndex(0);  // the box starts at its first

  AppendDeviceProfilesWithDefaults(F->devices);
  TStringGrid* Table = F->devices;

  // The lists are built in memory and handed to their boxes whole: a box answers each item through
  // its window, which made the duplicate checks over 461 profiles a slow step of start-up. Each
  // row's group and name are read once, where they lie; nothing below writes the table.
  const int Rows = std::max(Table->GetRowCount(), 0);
  std::vector<const String*> Groups(static_cast<size_t>(Rows)), Names(static_cast<size_t>(Rows));
  static_assert(DeviceNameCol < DeviceGroupCol);
  for (int R = 0; R < Rows; ++R) {
    const String* Cells[DeviceGroupCol + 1];
    Table->GetRowRefs(R, DeviceGroupCol + 1, Cells);
    Groups[static_cast<size_t>(R)] = Cells[DeviceGroupCol];
    Names[static_cast<size_t>(R)] = Cells[DeviceNameCol];
  }
  // The boxes take the texts where they lie (the table's cells, the lines below): no list of
  // copies is made for them.
  std::vector<const String*> BrandList;
  std::unordered_set<std::string_view> Seen;  // each group once, in table order, one lookup per row
  for (const String* Group : Groups)
    if (Seen.insert(*Group).second) BrandList.push_back(Group);
  TStrings* Brands = F->brand->GetItems();
  Brands->Clear();
  AddTextsTo(Brands, BrandList);
  // "Apple" is chosen in the box's own order (it may sort). The box holds the groups, each once:
  // when one group alone is "Apple" in any case, no other item of the box equals it in any case,
  // and the box finds it in one look-up instead of every item being read through its window.
  // Whether the last choice made showed itself (see below).
  int BrandChanges = F->BrandChangesDone;
  auto Choose = [F, &BrandChanges](int I) {
    BrandChanges = F->BrandChangesDone;
    F->brand->SetItemIndex(I);
  };
  const String Wanted = LowerCase("Apple");
  int Matches = 0;
  const String* Match = nullptr;
  for (const String* Group : BrandList)
    if (Group->size() == Wanted.size() && LowerCase(*Group) == Wanted) {
      ++Matches;
      Match = Group;
    }
  if (Matches == 1) {
    const int I = Brands->IndexOf(*Match);
    if (I >= 0) Choose(I);
  } else if (Matches > 1) {
    for (int I = 0; I < Brands->GetCount(); ++I)
      if (LowerCase(Brands->Get(I)) == Wanted) Choose(I);
  }
  // A new choice shows itself through the box's change handler (brandChange). While UiSync is
  // clear, showing the same choice again changes nothing (the same model items, item 0 chosen,
  // no queue row written), so it is shown here only when the handler did not show it.
  if (UiSync || F->BrandChangesDone == BrandChanges) F->brandChange(F);

  // Each listed row's line is made once, all of them in one buffer, each followed by a zero byte:
  // the boxes take them where they lie.
  std::vector<char> Listed(static_cast<size_t>(Rows));
  size_t Size = 0;
  for (int R = 0; R < Rows; ++R) {
    const String& Group = *Groups[static_cast<size_t>(R)];
    if (Group.find("Profile") != String::npos) continue;
    Listed[static_cast<size_t>(R)] = 1;
    Size += Group.size() + 1 + Names[static_cast<size_t>(R)]->size() + 1;
  }
  // The buffer holds all of them from the start, so it never moves and the views stay valid.
  String Buffer;
  Buffer.reserve(Size);
  std::vector<std::string_view> All;  // the listed rows' lines, in table order
  All.reserve(static_cast<size_t>(Rows));
  for (int R = 0; R < Rows; ++R) {
    if (!Listed[static_cast<size_t>(R)]) continue;
    const size_t Start = Buffer.size();
    Buffer.append(*Groups[static_cast<size_t>(R)]).append(1, ' ').append(*Names[static_cast<size_t>(R)]);
    All.emplace_back(Buffer.data() + Start, Buffer.size() - Start);
    Buffer.append(1, '\0');
  }
  F->devicelist->Clear();
  AddTextsTo(F->devicelist->GetItems(), std::span<const std::string_view>(All));
  // A profile counts once unless its name is part of a line taken before. The lines taken are
  // kept indexed as well, so that each name is one look-up (a name without a line break cannot
  // match across two lines), not a search of each line.
  std::vector<std::string_view> Unique;
  Unique.reserve(All.size());
  TTakenLines Taken;
  Taken.Reserve(Buffer.size());  // at most every line, each with its line break
  size_t Next = 0;  // the line of the next listed row
  for (int R = 0; R < Rows; ++R) {
    if (!Listed[static_cast<size_t>(R)]) continue;  // a "Profile" group's row is never taken
    const std::string_view Line = All[Next++];
    const String& Name = *Names[static_cast<size_t>(R)];
    const bool New = Name.find('\n') == String::npos
                         ? Name.empty() || !Taken.Contains(Name)
                         : std::none_of(Unique.begin(), Unique.end(),
                                        [&Name](std::string_view Earlier) { return Earlier.find(Name) != std::string_view::npos; });
    if (New) {
      Unique.push_back(Line);
      Taken.Add(Line);
    }
  }
  TStrings* Scratch = F->skSkinListBox1->GetItems();
  F->skSkinListBox1->Clear();
  AddTextsTo(Scratch, std::span<const std::string_view>(Unique));
  F->spskinlabel1->SetCaption(IntToStr(F->devicelist->GetItems()->GetCount() - 1) + " Device profiles total, " +
                              IntToStr(Scratch->GetCount() - 1) + " unique");
  UiSync = true;
}
