#include "core/SideFileIndex.h"

#include "platform/rtl/Files.h"
#include "platform/rtl/Paths.h"
#include "platform/rtl/StrUtils.h"

namespace {

// A name with the part from its last dot in lower case; "" for a name without a dot.
String ExtensionKey(const String& Name)
{
  const auto Dot = Name.rfind('.');
  if (Dot == String::npos) return String();
  return Name.substr(0, Dot) + LowerCase(Name.substr(Dot));
}

}  // namespace

TSideFileIndex*& TSideFileIndex::ActiveSlot()
{
  static TSideFileIndex* Slot = nullptr;
  return Slot;
}

TSideFileIndex* TSideFileIndex::Active() { return ActiveSlot(); }

const TSideFileIndex::TFolderNames& TSideFileIndex::Listing(const String& Folder)
{
  auto [It, Added] = FFolders.try_emplace(Folder);
  if (!Added) return It->second;
  ++FListings;
  TFolderNames& Names = It->second;
  TSearchRec F;
  for (int R = FindFirst(Folder + "*", faReadOnly | faHidden | faArchive, F); R == 0; R = FindNext(F)) {
    Names.All.push_back(F.Name);
    const String Key = ExtensionKey(F.Name);
    if (!Key.empty()) Names.ByKey[Key].push_back(F.Name);
  }
  FindClose(F);
  return Names;
}

String TSideFileIndex::Find(const String& Base, const String& Ext)
{
  if (FileExists(Base + Ext)) return Base + Ext;
  const auto Slash = Base.rfind('/');
  const String Folder = Slash == String::npos ? String() : Base.substr(0, Slash + 1);
  const String Stem = NativeFileName(Base);
  const TFolderNames& Names = Listing(Folder);
  // An extension of one dot ends every name it can end at that name's last dot: one lookup.
  if (!Ext.empty() && Ext[0] == '.' && Ext.find('.', 1) == String::npos) {
    const auto It = Names.ByKey.find(Stem + Ext);
    if (It == Names.ByKey.end()) return String();
    for (const String& Name : It->second)
      if (FileExists(Folder + Name)) return Folder + Name;
    return String();
  }
  for (const String& Name : Names.All)
    if (Name.size() == Stem.size() + Ext.size() && Name.compare(0, Stem.size(), Stem) == 0 &&
        LowerCase(Name.substr(Stem.size())) == Ext && FileExists(Folder + Name))
      return Folder + Name;
  return String();
}

TSideFileScanScope::TSideFileScanScope() : FOuter(TSideFileIndex::ActiveSlot())
{
  TSideFileIndex::ActiveSlot() = &FIndex;
}

TSideFileScanScope::~TSideFileScanScope() { TSideFileIndex::ActiveSlot() = FOuter; }
