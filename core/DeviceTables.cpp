#include "core/DeviceTables.h"

#include <algorithm>
#include <cstring>
#include <unordered_set>
#include <vector>

#include "core/CodecPresets.h"
#include "core/DeviceProfiles.h"
#include "core/MainForm.h"
#include "core/SourceRecognition.h"
#include "core/qv_functions.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/StringList.h"

namespace {

// Whether Needle (not empty) occurs in Text: the search looks for the needle's last character and
// compares only where it matches, skipping ahead by the needle's length where it cannot.
bool ContainsText(const String& Text, const String& Needle)
{
  const size_t M = Needle.size();
  if (M > Text.size()) return false;
  if (M > 255) return Text.find(Needle) != String::npos;
  // Horspool: how far the window may move when its last character is C.
  unsigned char Shift[256];
  std::memset(Shift, static_cast<int>(M), sizeof Shift);
  for (size_t I = 0; I + 1 < M; ++I)
    Shift[static_cast<unsigned char>(Needle[I])] = static_cast<unsigned char>(M - 1 - I);
  const char* T = Text.data();
  const char* P = Needle.data();
  const unsigned char Last = static_cast<unsigned char>(P[M - 1]);
  for (size_t At = 0; At + M <= Text.size();) {
    const unsigned char C = static_cast<unsigned char>(T[At + M - 1]);
    if (C == Last && std::memcmp(T + At, P, M - 1) == 0) return true;
    At += Shift[C];
  }
  return false;
}

}  // namespace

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

  AppendDeviceProfiles(F->devices);
  ApplyDeviceDefaults(F->devices);
  TStringGrid* Table = F->devices;

  // The lists are built in memory and handed to their boxes whole: a box answers each item through
  // its window, which made the duplicate checks over 461 profiles a slow step of start-up. Each
  // row's group and name are read once, in one walk of the row; nothing below writes the table.
  const int Rows = std::max(Table->GetRowCount(), 0);
  std::vector<const String*> Groups(static_cast<size_t>(Rows)), Names(static_cast<size_t>(Rows));
  for (int R = 0; R < Rows; ++R) {
    const String* Cells[DeviceGroupCol + 1];
    Table->GetRowRefs(R, DeviceGroupCol + 1, Cells);
    Groups[static_cast<size_t>(R)] = Cells[DeviceGroupCol];
    Names[static_cast<size_t>(R)] = Cells[DeviceNameCol];
  }
  TStringList BrandList;
  std::unordered_set<String> Seen;  // each group once, in table order, one lookup per row
  for (const String* Group : Groups)
    if (Seen.insert(*Group).second) BrandList.Add(*Group);
  TStrings* Brands = F->brand->GetItems();
  Brands->Clear();
  Brands->AddStrings(&BrandList);
  for (int I = 0; I < Brands->GetCount(); ++I)  // the box's own order (it may sort)
    if (LowerCase(Brands->Get(I)) == LowerCase("Apple")) F->brand->SetItemIndex(I);
  F->brandChange(F);

  // Each row's line is made once.
  std::vector<String> Lines(static_cast<size_t>(Rows));
  std::vector<char> Listed(Lines.size());
  for (int R = 0; R < Rows; ++R) {
    const String& Group = *Groups[static_cast<size_t>(R)];
    if (Group.find("Profile") != String::npos) continue;
    const String& Name = *Names[static_cast<size_t>(R)];
    String& Line = Lines[static_cast<size_t>(R)];
    Line.reserve(Group.size() + 1 + Name.size());
    Line.append(Group).append(1, ' ').append(Name);
    Listed[static_cast<size_t>(R)] = 1;
  }
  TStringList All;
  for (int R = 0; R < Rows; ++R)
    if (Listed[static_cast<size_t>(R)]) All.Add(Lines[static_cast<size_t>(R)]);
  F->devicelist->Clear();
  F->devicelist->GetItems()->AddStrings(&All);
  // A profile counts once unless its name is part of a line taken before. The lines taken are
  // kept joined as well, so that each name is one search (a name without a line break cannot
  // match across two lines), not one per line.
  TStringList Unique;
  String Taken;
  for (int R = 0; R < Rows; ++R) {
    if (!Listed[static_cast<size_t>(R)]) continue;  // a "Profile" group's row is never taken
    const String& Name = *Names[static_cast<size_t>(R)];
    const bool New = Name.find('\n') == String::npos ? Name.empty() || !ContainsText(Taken, Name)
                                                      : NotContainedInList(Name, &Unique);
    if (New) {
      const String& Line = Lines[static_cast<size_t>(R)];
      Unique.Add(Line);
      Taken.append(Line).append(1, '\n');
    }
  }
  TStrings* Scratch = F->skSkinListBox1->GetItems();
  F->skSkinListBox1->Clear();
  Scratch->AddStrings(&Unique);
  F->spskinlabel1->SetCaption(IntToStr(F->devicelist->GetItems()->GetCount() - 1) + " Device profiles total, " +
                              IntToStr(Scratch->GetCount() - 1) + " unique");
  UiSync = true;
}
