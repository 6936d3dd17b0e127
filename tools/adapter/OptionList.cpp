/*
 * Splits a tool's argument list into ordered items, each an option with the value it took or a
 * bare word, so that Args() can rebuild the command line after items are found, changed, added or
 * dropped by name. TSubOptions does the same for a separator-joined list of "key" or "key=value"
 * items, read by the text before the first "=". The free functions below check suffixes, guard
 * paths that start with "-" and read numbers strictly.
 */
#include "tools/adapter/OptionList.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>

namespace qv::tools {

namespace {

// "-vf" counts as an option; "-5", "-.5" and a lone "-" do not, so a negative number stays a
// value.
bool LooksLikeOption(const std::string& Arg)
{
  if (Arg.size() < 2 || Arg[0] != '-') return false;
  return !(std::isdigit(static_cast<unsigned char>(Arg[1])) || Arg[1] == '.');
}

}  // namespace

TOptionList::TOptionList(const std::vector<std::string>& Args, std::initializer_list<const char*> Flags)
{
  for (std::size_t I = 0; I < Args.size(); ++I) {
    TOptionItem Item;
    if (!LooksLikeOption(Args[I])) {
      Item.Value = Args[I];
      Items.push_back(Item);
      continue;
    }
    Item.Name = Args[I];
    // With flags {"-nosound"}, the arguments "-nosound in.avi" stay two items, while "-o out.avi"
    // becomes one item that has a value.
    const bool Flag = std::any_of(Flags.begin(), Flags.end(), [&](const char* F) { return Item.Name == F; });
    if (!Flag && I + 1 < Args.size() && !LooksLikeOption(Args[I + 1])) {
      Item.Value = Args[++I];
      Item.HasValue = true;
    }
    Items.push_back(Item);
  }
}

int TOptionList::Find(const std::string& Name) const
{
  for (std::size_t I = 0; I < Items.size(); ++I)
    if (Items[I].Name == Name) return static_cast<int>(I);
  return -1;
}

std::string TOptionList::Value(const std::string& Name) const
{
  const int I = Find(Name);
  // An option that took no value still yields its Value, which is "".
  return I < 0 ? std::string() : Items[static_cast<std::size_t>(I)].Value;
}

std::string TOptionList::LastValue(const std::string& Name) const
{
  std::string V;
  for (const TOptionItem& Item : Items)
    if (Item.Name == Name) V = Item.Value;
  return V;
}

void TOptionList::Set(const std::string& Name, const std::string& Value)
{
  bool Found = false;
  for (TOptionItem& Item : Items)
    if (Item.Name == Name) {
      Item.Value = Value;
      Item.HasValue = true;
      Found = true;
    }
  // Every duplicate item gets the new value, and none is dropped.
  if (!Found) Items.push_back({Name, Value, true});
}

void TOptionList::SetFlag(const std::string& Name)
{
  // An option already present keeps any value it had.
  if (!Has(Name)) Items.push_back({Name, "", false});
}

void TOptionList::Remove(const std::string& Name)
{
  Items.erase(std::remove_if(Items.begin(), Items.end(), [&](const TOptionItem& I) { return I.Name == Name; }),
              Items.end());
}

void TOptionList::InsertFront(const std::string& Name, const std::string& Value)
{
  // Items of that name already in the list stay, so the option may then appear twice.
  Items.insert(Items.begin(), {Name, Value, true});
}

void TOptionList::MoveToEnd(int Index)
{
  // A -1 from Find is ignored here.
  if (Index < 0 || static_cast<std::size_t>(Index) >= Items.size()) return;
  const TOptionItem Item = Items[static_cast<std::size_t>(Index)];
  Items.erase(Items.begin() + Index);
  Items.push_back(Item);
}

std::vector<std::string> TOptionList::Words() const
{
  std::vector<std::string> W;
  for (const TOptionItem& Item : Items)
    if (Item.Name.empty()) W.push_back(Item.Value);
  return W;
}

std::vector<std::string> TOptionList::Args() const
{
  std::vector<std::string> A;
  for (const TOptionItem& Item : Items) {
    if (!Item.Name.empty()) A.push_back(Item.Name);
    // A word emits its text, an option with a value emits two arguments, and a flag emits only its
    // name.
    if (Item.Name.empty() || Item.HasValue) A.push_back(Item.Value);
  }
  return A;
}

TSubOptions::TSubOptions(const std::string& Text, char Sep) : Separator(Sep)
{
  std::size_t Start = 0;
  // Empty pieces are skipped: "a::b:" gives two items, and Text() then joins them with a single
  // separator.
  while (Start <= Text.size()) {
    std::size_t End = Text.find(Sep, Start);
    if (End == std::string::npos) End = Text.size();
    if (End > Start) Items.push_back(Text.substr(Start, End - Start));
    Start = End + 1;
  }
}

int TSubOptions::Find(const std::string& Key) const
{
  for (std::size_t I = 0; I < Items.size(); ++I)
    if (Items[I].substr(0, Items[I].find('=')) == Key) return static_cast<int>(I);
  return -1;
}

std::string TSubOptions::Value(const std::string& Key) const
{
  const int I = Find(Key);
  if (I < 0) return std::string();
  const std::string& Item = Items[static_cast<std::size_t>(I)];
  const std::size_t Eq = Item.find('=');
  // A key present without "=" gives "", the same as an absent key.
  return Eq == std::string::npos ? std::string() : Item.substr(Eq + 1);
}

void TSubOptions::Remove(const std::string& Key)
{
  Items.erase(std::remove_if(Items.begin(), Items.end(),
                             [&](const std::string& I) { return I.substr(0, I.find('=')) == Key; }),
              Items.end());
}

std::string TSubOptions::Text() const
{
  std::string T;
  for (const std::string& I : Items) T += (T.empty() ? "" : std::string(1, Separator)) + I;
  return T;
}

bool EndsWithNoCase(const std::string& Text, const std::string& End)
{
  if (End.size() > Text.size()) return false;
  for (std::size_t I = 0; I < End.size(); ++I)
    if (std::tolower(static_cast<unsigned char>(Text[Text.size() - End.size() + I])) !=
        std::tolower(static_cast<unsigned char>(End[I])))
      return false;
  return true;
}

// "-out.avi" becomes "./-out.avi", and "" stays "".
std::string SafePath(const std::string& Path) { return !Path.empty() && Path[0] == '-' ? "./" + Path : Path; }

long WholeNumber(const std::string& Text, long Default)
{
  // At most nine digits always fit in a long, and a sign is refused, so "-1" and "+1" give
  // Default.
  if (Text.empty() || Text.size() > 9) return Default;
  for (char C : Text)
    if (!std::isdigit(static_cast<unsigned char>(C))) return Default;
  return std::strtol(Text.c_str(), nullptr, 10);
}

double DecimalNumber(const std::string& Text)
{
  char* End = nullptr;
  const double V = std::strtod(Text.c_str(), &End);
  // Only text that strtod consumes to its end counts, so "12x" and "" give NAN, and so does "inf".
  return !Text.empty() && End && *End == '\0' && std::isfinite(V) ? V : NAN;
}

}  // namespace qv::tools
