/*
 * Builds the context menu for one file-system item and runs its commands. TFileContextMenu inserts
 * four commands and a separator into the caller's menu, then runs the chosen one, named by offset
 * or by verb. Open goes to OpenWithShellOpener, delete to MoveToTrash, and properties to the
 * installed handler. The properties and failure handlers live in function-local statics behind one
 * mutex: setters replace them, and users copy them out under the lock and call the copy after
 * releasing it. CreateFileContextMenu returns the object with one reference, which the caller
 * releases.
 */
#include "platform/os/ShellContextMenu.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>

#include "platform/os/MenuHandles.h"
#include "platform/os/Shell.h"
#include "platform/os/Trash.h"

namespace {

std::mutex HandlerLock;
TShellPropertiesHandler& PropertiesHandler()
{
  static TShellPropertiesHandler handler;
  return handler;
}
TShellFailureHandler& FailureHandler()
{
  static TShellFailureHandler handler;
  return handler;
}

// Nothing is shown when the caller set CMIC_MASK_FLAG_NO_UI. The handler is called after the lock
// is released, so a handler that installs another one does not block on itself. With no handler
// installed, the failure goes unreported.
void TellFailure(const CMINVOKECOMMANDINFO& Info, const String& Path, const String& Caption, const String& Text)
{
  if (Info.fMask & CMIC_MASK_FLAG_NO_UI) return;
  TShellFailureHandler handler;
  {
    std::lock_guard<std::mutex> guard(HandlerLock);
    handler = FailureHandler();
  }
  if (handler) handler(Info.hwnd, Path, Caption, Text);
}

struct TVerb {
  const char* Verb;
  const char* Text;
};
// The commands by offset from the first command id; the separator has none.
constexpr TVerb Verbs[] = {{"open", "&Open"}, {"rename", "Re&name"}, {"delete", "&Delete"}, {"properties", "P&roperties"}};
// VerbCount is 4, so commands take offsets 0 to 3. PropertiesOffset must stay the last entry's
// index, because the separator goes in before it and InvokeCommand's switch names it.
constexpr UINT VerbCount = sizeof Verbs / sizeof Verbs[0];
constexpr UINT PropertiesOffset = 3;

// ASCII-only case-insensitive equality in which both strings must end together: "Open" matches
// "open", but "opened" does not.
bool SameVerb(const char* A, const char* B)
{
  for (; *A && *B; ++A, ++B) {
    char a = *A, b = *B;
    if (a >= 'A' && a <= 'Z') a = static_cast<char>(a + 32);
    if (b >= 'A' && b <= 'Z') b = static_cast<char>(b + 32);
    if (a != b) return false;
  }
  return *A == *B;
}

class TFileContextMenu final : public IContextMenu {
public:
  TFileContextMenu(String APath, ULONG AAttributes) : FPath(std::move(APath)), FAttributes(AAttributes) {}

  // Only IUnknown and IContextMenu are answered, both with the same pointer, and each answer adds
  // a reference the caller releases.
  HRESULT QueryInterface(REFIID Asked, void** Object) override
  {
    if (!Object) return E_POINTER;
    if (!IsEqualGUID(Asked, IID_IUnknown) && !IsEqualGUID(Asked, IID_IContextMenu)) {
      *Object = nullptr;
      return E_NOINTERFACE;
    }
    *Object = static_cast<IContextMenu*>(this);
    AddRef();
    return S_OK;
  }
  ULONG AddRef() override { return ++FCount; }
  // The object deletes itself when the last reference goes. The destructor is private, so nothing
  // else may delete it.
  ULONG Release() override
  {
    const ULONG n = --FCount;
    if (n == 0) delete this;
    return n;
  }

  HRESULT QueryContextMenu(HMENU Menu, UINT IndexMenu, UINT CmdFirst, UINT CmdLast, UINT) override
  {
    if (GetMenuItemCount(Menu) < 0) return E_INVALIDARG;
    // The id range must hold four ids: with CmdFirst 100, CmdLast must be at least 103. The first
    // test keeps the unsigned subtraction from wrapping.
    if (CmdLast < CmdFirst || CmdLast - CmdFirst < VerbCount - 1) return E_INVALIDARG;
    UINT at = IndexMenu;
    for (UINT i = 0; i < VerbCount; ++i) {
      // With IndexMenu 0 the positions are Open 0, Rename 1, Delete 2, separator 3 and Properties
      // 4, holding ids CmdFirst to CmdFirst+3.
      if (i == PropertiesOffset) InsertMenuA(Menu, at++, MF_BYPOSITION | MF_SEPARATOR, 0, nullptr);
      UINT flags = MF_BYPOSITION | MF_STRING;
      // Rename and delete follow the attributes given at creation. Properties is grayed when no
      // handler is installed at the time the menu is built.
      if ((i == 1 && !(FAttributes & SFGAO_CANRENAME)) || (i == 2 && !(FAttributes & SFGAO_CANDELETE)) ||
          (i == PropertiesOffset && !HasShellPropertiesHandler()))
        flags |= MF_GRAYED;
      InsertMenuA(Menu, at++, flags, CmdFirst + i, Verbs[i].Text);
    }
    // The shell's answer: the largest offset used, plus one.
    return static_cast<HRESULT>(VerbCount);
  }

  HRESULT InvokeCommand(CMINVOKECOMMANDINFO* Info) override
  {
    if (!Info) return E_INVALIDARG;
    UINT offset = VerbCount;
    const auto raw = reinterpret_cast<std::uintptr_t>(Info->lpVerb);
    // A verb pointer whose value fits in the low 16 bits is a command offset. Anything else is
    // read as a verb string; an unknown string leaves offset at VerbCount, which the default case
    // rejects.
    if ((raw >> 16) == 0) {  // a command offset (0 included)
      offset = static_cast<UINT>(raw);
    } else {
      for (UINT i = 0; i < VerbCount; ++i)
        if (SameVerb(Info->lpVerb, Verbs[i].Verb)) offset = i;
    }
    switch (offset) {
      case 0:
        // The caller's directory, or the current folder when it gives none, becomes the opener's
        // working folder. A result above 32 means the opener started.
        return OpenWithShellOpener(FPath, Info->lpDirectory ? Info->lpDirectory : "") > 32 ? S_OK : E_FAIL;
      case 1:
        return E_NOTIMPL;
      case 2: {
        // This is checked again here because a verb string reaches this point even when the menu
        // item is grayed.
        if (!(FAttributes & SFGAO_CANDELETE)) return E_ACCESSDENIED;
        int error = 0;
        String why;
        if (MoveToTrash(FPath, error, why)) return S_OK;
        // The message names only the part after the last slash: "/home/u/a.txt" gives "a.txt".
        TellFailure(*Info, FPath, "Delete",
                    "\"" + FPath.substr(FPath.rfind('/') + 1) + "\" was not moved to the trash: " + why +
                        ".\n\nIt stays where it was.");
        // ENOENT becomes Win32 error 2 (file not found); every other failure becomes 5 (access
        // denied).
        return HRESULT_FROM_WIN32(error == ENOENT ? 2 : 5);
      }
      case PropertiesOffset: {
        TShellPropertiesHandler handler;
        {
          std::lock_guard<std::mutex> guard(HandlerLock);
          handler = PropertiesHandler();
        }
        // The handler may have been removed after the menu was built, so its absence is checked
        // again when the command is invoked.
        if (!handler) return E_NOTIMPL;
        return handler(Info->hwnd, FPath) ? S_OK : E_FAIL;
      }
      default:
        return E_INVALIDARG;
    }
  }

  HRESULT GetCommandString(UINT_PTR Command, UINT Type, UINT*, LPSTR Name, UINT Max) override
  {
    // Only ANSI verb names for offsets 0 to 3 are answered.
    if (Command >= VerbCount || Type != GCS_VERBA || !Name || Max == 0) return E_INVALIDARG;
    const char* verb = Verbs[Command].Verb;
    // The name is cut to fit with its terminator: Max 4 turns "properties" into "pro".
    const std::size_t n = std::min<std::size_t>(std::strlen(verb), Max - 1);
    std::memcpy(Name, verb, n);
    Name[n] = 0;
    return S_OK;
  }

private:
  ~TFileContextMenu() = default;
  String FPath;
  ULONG FAttributes;
  // The count starts at one, which is the reference handed to CreateFileContextMenu's caller.
  std::atomic<ULONG> FCount{1};
};

}  // namespace

// The setters replace a handler under the same lock the readers use; an empty function removes it.
void SetShellPropertiesHandler(TShellPropertiesHandler Handler)
{
  std::lock_guard<std::mutex> guard(HandlerLock);
  PropertiesHandler() = std::move(Handler);
}

bool HasShellPropertiesHandler()
{
  std::lock_guard<std::mutex> guard(HandlerLock);
  return static_cast<bool>(PropertiesHandler());
}

void SetShellFailureHandler(TShellFailureHandler Handler)
{
  std::lock_guard<std::mutex> guard(HandlerLock);
  FailureHandler() = std::move(Handler);
}

bool HasShellFailureHandler()
{
  std::lock_guard<std::mutex> guard(HandlerLock);
  return static_cast<bool>(FailureHandler());
}

IContextMenu* CreateFileContextMenu(const String& Path, ULONG Attributes)
{
  return new TFileContextMenu(Path, Attributes);
}
