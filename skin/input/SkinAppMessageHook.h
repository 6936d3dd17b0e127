// One filter of the application's messages (Application->OnMessage) that a skinned menu puts in
// while it is open. Several may be in at once: the menu modes of two forms, a form's menu mode and
// an images-menu popup. They come out in whatever order their menus close or their owners are
// freed, so no filter saves the handler it replaced: the filters live in one chain, newest on top,
// and taking one out removes exactly that filter and nothing else.
//
// Contract:
// - While at least one filter is in, Application->OnMessage is the chain's dispatcher; it hands
//   each message to the newest filter. A filter passes a message on with CallNext (to the filter
//   put in before it, or, below the oldest, to the handler the application had before the first
//   filter went in); a filter that does not call it keeps the message from everything below.
// - When the last filter comes out, the application's handler is put back, unless something
//   replaced the dispatcher meanwhile (that newer handler is then left in place). A filter going
//   in puts the dispatcher back in place.
// - Install on a hook that is in already, and Remove on one that is not, do nothing. A hook takes
//   itself out when it is destroyed, so a freed owner's filter is never called.
// - A filter may remove itself or other hooks (even free their owners) while it runs.
// GUI thread only. Nothing is reported.
#pragma once

#include "platform/vcl/Forms.h"

class TskAppMessageHook {
public:
  TskAppMessageHook() = default;
  ~TskAppMessageHook();
  TskAppMessageHook(const TskAppMessageHook&) = delete;
  TskAppMessageHook& operator=(const TskAppMessageHook&) = delete;

  // Puts Filter on top of the chain.
  void Install(TMessageEvent Filter);
  void Remove();
  bool Installed() const;
  // Hands the message to what lies below this hook in the chain; nothing when the hook is out.
  void CallNext(MSG& Msg, bool& Handled) const;
};
