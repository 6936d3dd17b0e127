/*
 * Keeps one process-wide chain of application message filters and routes Application->OnMessage
 * through a single dispatcher while any filter is in. Install appends a hook's filter and, when
 * the chain was empty, saves the application's own handler first. Dispatch runs only the last
 * entry, and CallNext steps one entry toward the front, ending at the saved handler. Remove erases
 * by owner identity and gives the saved handler back only when the chain becomes empty and the
 * dispatcher is still the current handler.
 */
#include "skin/input/SkinAppMessageHook.h"

#include <algorithm>
#include <vector>

namespace {

struct TEntry {
  const TskAppMessageHook* Owner;
  TMessageEvent Filter;
};

struct TChain {
  std::vector<TEntry> Entries;  // oldest first
  TMessageEvent ApplicationHandler;
};

TChain& Chain()
{
  // The chain is never deleted, so hooks destroyed during static teardown can still find and leave
  // it.
  static TChain* Instance = new TChain();  // hooks in static objects may go after static destructors
  return *Instance;
}

using TDispatch = void (*)(MSG&, bool&);

void Dispatch(MSG& Msg, bool& Handled)
{
  TChain& C = Chain();
  if (C.Entries.empty())
    return;
  // A copy: the filter may take itself out (and free its owner) while it runs.
  const TMessageEvent Filter = C.Entries.back().Filter;
  Filter(Msg, Handled);
}

bool DispatcherInPlace()
{
  // target<TDispatch> yields null unless OnMessage holds a plain function pointer, so a lambda or
  // another handler counts as not in place.
  const TDispatch* Target = Application->OnMessage.target<TDispatch>();
  return Target != nullptr && *Target == &Dispatch;
}

std::vector<TEntry>::iterator Find(const TskAppMessageHook* Hook)
{
  std::vector<TEntry>& E = Chain().Entries;
  return std::find_if(E.begin(), E.end(), [Hook](const TEntry& Entry) { return Entry.Owner == Hook; });
}

}  // namespace

TskAppMessageHook::~TskAppMessageHook() { Remove(); }

void TskAppMessageHook::Install(TMessageEvent Filter)
{
  TChain& C = Chain();
  if (Installed())
    return;
  if (C.Entries.empty()) {
    // Saved only on the first install, so later filters never overwrite the application's handler
    // with the dispatcher.
    C.ApplicationHandler = Application->OnMessage;
    Application->OnMessage = &Dispatch;
  } else if (!DispatcherInPlace()) {
    Application->OnMessage = &Dispatch;  // the filters already in are on top again with this one
  }
  C.Entries.push_back({this, std::move(Filter)});
}

void TskAppMessageHook::Remove()
{
  TChain& C = Chain();
  const auto At = Find(this);
  if (At == C.Entries.end())
    return;
  C.Entries.erase(At);
  if (!C.Entries.empty())
    return;
  TMessageEvent Previous = std::move(C.ApplicationHandler);
  C.ApplicationHandler = nullptr;
  if (Application && DispatcherInPlace())
    Application->OnMessage = std::move(Previous);
}

bool TskAppMessageHook::Installed() const { return Find(this) != Chain().Entries.end(); }

void TskAppMessageHook::CallNext(MSG& Msg, bool& Handled) const
{
  TChain& C = Chain();
  const auto At = Find(this);
  if (At == C.Entries.end())
    return;
  // The oldest filter passes to the application's saved handler; each newer one passes to the
  // entry just before it.
  const TMessageEvent Next = At == C.Entries.begin() ? C.ApplicationHandler : std::prev(At)->Filter;
  if (Next)
    Next(Msg, Handled);
}
