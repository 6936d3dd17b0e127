/*
 * Finds a clip's side file by checking the exact name on disk first, then scanning a cached,
 * sorted listing of the clip's folder for the stem plus the extension in any case. The static slot
 * holds the index of the scan under way. A scan scope installs its own index when it is built and
 * puts back the one it found when it is destroyed, so scopes nest. Listing reads each folder
 * lazily, unless Keep has already handed in its entries.
 */
#include "core/SideFileIndex.h"

#include <algorithm>

#include "platform/rtl/Files.h"
#include "platform/rtl/Paths.h"
#include "platform/rtl/StrUtils.h"

// The slot is a function-local static, so it exists at first use whatever order files are
// initialized in.
TSideFileIndex*& TSideFileIndex::ActiveSlot()
{
  static TSideFileIndex* Slot = nullptr;
  return Slot;
}

TSideFileIndex* TSideFileIndex::Active() { return ActiveSlot(); }

const std::vector<TFolderEntry>& TSideFileIndex::Listing(const String& Folder)
{
  // try_emplace adds an empty listing only for a new folder, and Added gates the read, so each
  // folder is read and counted once.
  auto [It, Added] = FFolders.try_emplace(Folder);
  if (Added) {
    ++FListings;
    ReadFolderEntries(Folder, It->second);  // a folder that cannot be listed has no side files
  }
  return It->second;
}

void TSideFileIndex::Keep(const String& Folder, std::vector<TFolderEntry>&& Entries)
{
  // try_emplace leaves a held listing untouched and does not move from Entries then.
  FFolders.try_emplace(Folder, std::move(Entries));
}

String TSideFileIndex::Find(const String& Base, const String& Ext)
{
  if (FileExists(Base + Ext)) return Base + Ext;
  const auto Slash = Base.rfind('/');
  // Folder keeps its trailing slash so Folder + Name is a path; a base without a slash searches
  // the folder "".
  const String Folder = Slash == String::npos ? String() : Base.substr(0, Slash + 1);
  const String Stem = NativeFileName(Base);
  const std::vector<TFolderEntry>& Names = Listing(Folder);
  // The names that begin with the stem stand together in the sorted listing, in folder order.
  auto It = std::lower_bound(Names.begin(), Names.end(), Stem,
                             [](const TFolderEntry& E, const String& S) { return E.Name < S; });
  for (; It != Names.end() && It->Name.compare(0, Stem.size(), Stem) == 0; ++It) {
    const String& Name = It->Name;
    // Only the part after the stem is compared ignoring case: for stem "film" and ".srt",
    // "film.SRT" matches, while "film.en.srt" fails the length test.
    if (Name.size() == Stem.size() + Ext.size() && LowerCase(Name.substr(Stem.size())) == Ext &&
        FileExists(Folder + Name))
      return Folder + Name;
  }
  return String();
}

// The outer index is saved before the slot is replaced, so the destructor can restore it.
TSideFileScanScope::TSideFileScanScope() : FOuter(TSideFileIndex::ActiveSlot())
{
  TSideFileIndex::ActiveSlot() = &FIndex;
}

TSideFileScanScope::~TSideFileScanScope() { TSideFileIndex::ActiveSlot() = FOuter; }
