// Messages, notifications, styles and records of the common-control window classes of this
// system (tab control, tree view, list view, header, rich edit), with the numbers Windows
// gives them.
#pragma once

#include <cstdint>

#include "platform/vcl/ListCtrlsConsts.h"
#include "platform/win/WinUser.h"

// Gives the message numbers, notification codes, style bits and record layouts used to drive the
// tab control, tree view, rich edit, header and list view windows and to read what they report
// back. Messages count up from a per-control base, while notification codes count down from a
// per-control base below zero in unsigned arithmetic, so the shown codes of each control keep to
// their own range. Every notification record starts with NMHDR, so a handler reads the code from
// the header first and then views the same pointer as the fuller record. Most constants are single
// bits that are ORed into mask, style or state fields. Those with a mask constant (view type,
// justification, overlay, state image) hold small numbers that must be masked and compared rather
// than tested bit by bit.
class TCustomImageList;

// An image list handle of the common controls is the class library's image list itself.
#ifndef QV_HIMAGELIST_DEFINED
#define QV_HIMAGELIST_DEFINED
using HIMAGELIST = TCustomImageList*;
#endif

// The header every WM_NOTIFY record starts with.
#ifndef QV_NMHDR_DEFINED
#define QV_NMHDR_DEFINED
// Because this header is the first member of every notification record below, it sits at offset
// zero, so a WM_NOTIFY lParam read as NMHDR* can be cast to the full record once code is known.
struct NMHDR {
  // The control window that sent the notification; with idFrom it tells which of several controls
  // of the same class is speaking.
  HWND hwndFrom = nullptr;
  // The child-window identifier of the sender.
  UINT_PTR idFrom = 0;
  // One of the NM_, TCN_, TVN_, HDN_, LVN_ or EN_ codes below; it decides which record the pointer
  // really points to.
  UINT code = 0;
};
using LPNMHDR = NMHDR*;
using TNMHdr = NMHDR;
#endif

// Common notification codes.
constexpr UINT NM_FIRST = 0u;
// Codes are built by subtracting from zero in unsigned arithmetic, so they wrap to the top of
// UINT; with a 32-bit UINT, NM_CLICK is 0xFFFFFFFE, which reads as -2 when taken as int. Compare
// codes as UINT so both sides wrap alike.
constexpr UINT NM_OUTOFMEMORY = NM_FIRST - 1;
constexpr UINT NM_CLICK = NM_FIRST - 2;
constexpr UINT NM_DBLCLK = NM_FIRST - 3;
constexpr UINT NM_RETURN = NM_FIRST - 4;
constexpr UINT NM_RCLICK = NM_FIRST - 5;
constexpr UINT NM_RDBLCLK = NM_FIRST - 6;
constexpr UINT NM_SETFOCUS = NM_FIRST - 7;
constexpr UINT NM_KILLFOCUS = NM_FIRST - 8;

// Messages from CCM_FIRST up are understood by several common-control classes rather than one.
constexpr UINT CCM_FIRST = 0x2000;
// Sets the control's background colour.
constexpr UINT CCM_SETBKCOLOR = CCM_FIRST + 1;

// ---------------------------------------------------------------------------------------------
// Tab control ("SysTabControl32")

constexpr const char* WC_TABCONTROLA = "SysTabControl32";

// Styles of value 0x0000 below only name the default: ORing them adds nothing, and testing style &
// TCS_TABS is always zero, so test for the absence of the opposite bit instead.
constexpr DWORD TCS_SCROLLOPPOSITE = 0x0001;
constexpr DWORD TCS_BOTTOM = 0x0002;
// Shares its bit with TCS_BOTTOM; the bit reads as right rather than bottom when TCS_VERTICAL is
// also set.
constexpr DWORD TCS_RIGHT = 0x0002;
constexpr DWORD TCS_MULTISELECT = 0x0004;
constexpr DWORD TCS_FLATBUTTONS = 0x0008;
constexpr DWORD TCS_FORCEICONLEFT = 0x0010;
constexpr DWORD TCS_FORCELABELLEFT = 0x0020;
constexpr DWORD TCS_HOTTRACK = 0x0040;
constexpr DWORD TCS_VERTICAL = 0x0080;
constexpr DWORD TCS_TABS = 0x0000;
constexpr DWORD TCS_BUTTONS = 0x0100;
constexpr DWORD TCS_SINGLELINE = 0x0000;
constexpr DWORD TCS_MULTILINE = 0x0200;
constexpr DWORD TCS_RIGHTJUSTIFY = 0x0000;
constexpr DWORD TCS_FIXEDWIDTH = 0x0400;
constexpr DWORD TCS_RAGGEDRIGHT = 0x0800;
constexpr DWORD TCS_FOCUSONBUTTONDOWN = 0x1000;
constexpr DWORD TCS_OWNERDRAWFIXED = 0x2000;
constexpr DWORD TCS_TOOLTIPS = 0x4000;
constexpr DWORD TCS_FOCUSNEVER = 0x8000;

// Tab messages count up from this base; they mean something only to a window of the tab class.
constexpr UINT TCM_FIRST = 0x1300;
constexpr UINT TCM_GETIMAGELIST = TCM_FIRST + 2;
constexpr UINT TCM_SETIMAGELIST = TCM_FIRST + 3;
constexpr UINT TCM_GETITEMCOUNT = TCM_FIRST + 4;
constexpr UINT TCM_GETITEMA = TCM_FIRST + 5;
constexpr UINT TCM_SETITEMA = TCM_FIRST + 6;
constexpr UINT TCM_INSERTITEMA = TCM_FIRST + 7;
constexpr UINT TCM_DELETEITEM = TCM_FIRST + 8;
constexpr UINT TCM_DELETEALLITEMS = TCM_FIRST + 9;
constexpr UINT TCM_GETITEMRECT = TCM_FIRST + 10;
// Answers -1 when no tab is selected.
constexpr UINT TCM_GETCURSEL = TCM_FIRST + 11;
constexpr UINT TCM_SETCURSEL = TCM_FIRST + 12;
constexpr UINT TCM_HITTEST = TCM_FIRST + 13;
// Sets how many bytes of per-tab data each item carries; the control accepts this only while it
// holds no tabs.
constexpr UINT TCM_SETITEMEXTRA = TCM_FIRST + 14;
// wParam TRUE turns a display rectangle into the window rectangle that fits it; FALSE shrinks a
// window rectangle to its display area.
constexpr UINT TCM_ADJUSTRECT = TCM_FIRST + 40;
constexpr UINT TCM_SETITEMSIZE = TCM_FIRST + 41;
constexpr UINT TCM_REMOVEIMAGE = TCM_FIRST + 42;
constexpr UINT TCM_SETPADDING = TCM_FIRST + 43;
constexpr UINT TCM_GETROWCOUNT = TCM_FIRST + 44;
constexpr UINT TCM_GETTOOLTIPS = TCM_FIRST + 45;
constexpr UINT TCM_SETTOOLTIPS = TCM_FIRST + 46;
constexpr UINT TCM_GETCURFOCUS = TCM_FIRST + 47;
constexpr UINT TCM_SETCURFOCUS = TCM_FIRST + 48;
constexpr UINT TCM_SETMINTABWIDTH = TCM_FIRST + 49;
constexpr UINT TCM_DESELECTALL = TCM_FIRST + 50;
constexpr UINT TCM_HIGHLIGHTITEM = TCM_FIRST + 51;
constexpr UINT TCM_SETEXTENDEDSTYLE = TCM_FIRST + 52;
constexpr UINT TCM_GETEXTENDEDSTYLE = TCM_FIRST + 53;

// Tab notification codes run from -550 downwards; TCN_SELCHANGING is sent before TCN_SELCHANGE,
// and a nonzero answer to it keeps the old tab.
constexpr UINT TCN_FIRST = 0u - 550u;
constexpr UINT TCN_KEYDOWN = TCN_FIRST - 0;
constexpr UINT TCN_SELCHANGE = TCN_FIRST - 1;
constexpr UINT TCN_SELCHANGING = TCN_FIRST - 2;
constexpr UINT TCN_GETOBJECT = TCN_FIRST - 3;
constexpr UINT TCN_FOCUSCHANGE = TCN_FIRST - 4;

// Bits of TCITEMA::mask; only the fields named in the mask are read or written.
constexpr UINT TCIF_TEXT = 0x0001;
constexpr UINT TCIF_IMAGE = 0x0002;
constexpr UINT TCIF_RTLREADING = 0x0004;
constexpr UINT TCIF_PARAM = 0x0008;
constexpr UINT TCIF_STATE = 0x0010;

// dwStateMask picks which of these bits a TCM_SETITEMA call changes.
constexpr DWORD TCIS_BUTTONPRESSED = 0x0001;
constexpr DWORD TCIS_HIGHLIGHTED = 0x0002;

// Fields of one tab as passed to TCM_INSERTITEMA, TCM_GETITEMA and TCM_SETITEMA.
struct TCITEMA {
  UINT mask = 0;
  DWORD dwState = 0;
  DWORD dwStateMask = 0;
  LPSTR pszText = nullptr;
  int cchTextMax = 0;
  // Index into the tab image list; -1, the default here, shows no image.
  int iImage = -1;
  LPARAM lParam = 0;
};
using TTCItem = TCITEMA;

// TCHT_ONITEM is 0x0006, so a nonzero test against it is true when the point is on either the icon
// or the label.
constexpr UINT TCHT_NOWHERE = 0x0001;
constexpr UINT TCHT_ONITEMICON = 0x0002;
constexpr UINT TCHT_ONITEMLABEL = 0x0004;
constexpr UINT TCHT_ONITEM = TCHT_ONITEMICON | TCHT_ONITEMLABEL;

// pt is in client coordinates; TCM_HITTEST answers the tab index, or -1, and fills flags with
// TCHT_ bits.
struct TCHITTESTINFO {
  POINT pt{};
  UINT flags = 0;
};
using TTCHitTestInfo = TCHITTESTINFO;

// wVKey is the virtual key pressed.
struct NMTCKEYDOWN {
  NMHDR hdr;
  WORD wVKey = 0;
  UINT flags = 0;
};

// Control types for owner drawing, telling a draw handler which kind of control asks to be
// painted.
constexpr UINT ODT_TAB = 101;
constexpr UINT ODT_LISTVIEW = 102;

// Where a point lies relative to the items of a tab control, tree view or list view (a set).
using THitTests = std::uint32_t;
// Each flag is its own bit, so a set is built with | and tested with &. The bits do not line up
// with the TCHT_, TVHT_ or LVHT_ values, so mapping a control's answer into this set must go flag
// by flag.
enum : THitTests {
  htAbove = 1u << 0,
  htBelow = 1u << 1,
  htNowhere = 1u << 2,
  htOnItem = 1u << 3,
  htOnButton = 1u << 4,
  htOnIcon = 1u << 5,
  htOnIndent = 1u << 6,
  htOnLabel = 1u << 7,
  htOnRight = 1u << 8,
  htOnStateIcon = 1u << 9,
  htToLeft = 1u << 10,
  htToRight = 1u << 11,
};

// ---------------------------------------------------------------------------------------------
// Tree view ("SysTreeView32")

constexpr const char* WC_TREEVIEWA = "SysTreeView32";

// Tree view styles; several of them combine, such as TVS_HASBUTTONS with TVS_HASLINES and
// TVS_LINESATROOT for expand buttons on top-level items.
constexpr DWORD TVS_HASBUTTONS = 0x0001;
constexpr DWORD TVS_HASLINES = 0x0002;
constexpr DWORD TVS_LINESATROOT = 0x0004;
constexpr DWORD TVS_EDITLABELS = 0x0008;
constexpr DWORD TVS_DISABLEDRAGDROP = 0x0010;
constexpr DWORD TVS_SHOWSELALWAYS = 0x0020;
constexpr DWORD TVS_RTLREADING = 0x0040;
constexpr DWORD TVS_NOTOOLTIPS = 0x0080;
constexpr DWORD TVS_CHECKBOXES = 0x0100;
constexpr DWORD TVS_TRACKSELECT = 0x0200;
constexpr DWORD TVS_SINGLEEXPAND = 0x0400;
constexpr DWORD TVS_INFOTIP = 0x0800;
constexpr DWORD TVS_FULLROWSELECT = 0x1000;
constexpr DWORD TVS_NOSCROLL = 0x2000;
constexpr DWORD TVS_NONEVENHEIGHT = 0x4000;

struct _TREEITEM;
using HTREEITEM = _TREEITEM*;
// These handles mark positions, not items: the negative number converts to unsigned pointer-sized
// bits at the top of the address range. TVI_ROOT goes in hParent, the other three in hInsertAfter.
inline HTREEITEM const TVI_ROOT = reinterpret_cast<HTREEITEM>(static_cast<ULONG_PTR>(-0x10000));
inline HTREEITEM const TVI_FIRST = reinterpret_cast<HTREEITEM>(static_cast<ULONG_PTR>(-0x0FFFF));
inline HTREEITEM const TVI_LAST = reinterpret_cast<HTREEITEM>(static_cast<ULONG_PTR>(-0x0FFFE));
inline HTREEITEM const TVI_SORT = reinterpret_cast<HTREEITEM>(static_cast<ULONG_PTR>(-0x0FFFD));
// Put in pszText so that the control asks for the text through a get-display-info notification
// each time it needs it, instead of storing it.
inline LPSTR const LPSTR_TEXTCALLBACKA = reinterpret_cast<LPSTR>(static_cast<LONG_PTR>(-1));
// Put in cChildren so the control asks whether an item has children; I_IMAGECALLBACK does the same
// for image indices, and I_IMAGENONE asks for no image at all.
constexpr int I_CHILDRENCALLBACK = -1;
constexpr int I_IMAGECALLBACK = -1;
constexpr int I_IMAGENONE = -2;

// Bits of TVITEMA::mask; TVIF_HANDLE says hItem names the item the call works on.
constexpr UINT TVIF_TEXT = 0x0001;
constexpr UINT TVIF_IMAGE = 0x0002;
constexpr UINT TVIF_PARAM = 0x0004;
constexpr UINT TVIF_STATE = 0x0008;
constexpr UINT TVIF_HANDLE = 0x0010;
constexpr UINT TVIF_SELECTEDIMAGE = 0x0020;
constexpr UINT TVIF_CHILDREN = 0x0040;

// Only the bits named in stateMask are read or changed; a state not in the mask is left as it was.
constexpr UINT TVIS_SELECTED = 0x0002;
constexpr UINT TVIS_CUT = 0x0004;
constexpr UINT TVIS_DROPHILITED = 0x0008;
constexpr UINT TVIS_BOLD = 0x0010;
constexpr UINT TVIS_EXPANDED = 0x0020;
constexpr UINT TVIS_EXPANDEDONCE = 0x0040;
constexpr UINT TVIS_EXPANDPARTIAL = 0x0080;
// Overlay index is kept in bits 8 to 11: overlay 2 is stored as 2 << 8 = 0x0200, with
// TVIS_OVERLAYMASK in stateMask.
constexpr UINT TVIS_OVERLAYMASK = 0x0F00;
// State image index is kept in bits 12 to 15: index 2 is stored as 2 << 12 = 0x2000. TVIS_USERMASK
// is the same four bits.
constexpr UINT TVIS_STATEIMAGEMASK = 0xF000;
constexpr UINT TVIS_USERMASK = 0xF000;

// Fields of one tree item; which are valid is decided by mask.
struct TVITEMA {
  UINT mask = 0;
  HTREEITEM hItem = nullptr;
  UINT state = 0;
  UINT stateMask = 0;
  LPSTR pszText = nullptr;
  // Size of the pszText buffer in chars, including the terminator, when text is read back.
  int cchTextMax = 0;
  int iImage = 0;
  // Image shown while the item is selected; iImage is used otherwise.
  int iSelectedImage = 0;
  // Zero or one to say whether to draw an expand button, or I_CHILDRENCALLBACK.
  int cChildren = 0;
  LPARAM lParam = 0;
};
using TTVItem = TVITEMA;

// Record of TVM_INSERTITEMA, which answers the new item's handle, or null when insertion fails.
struct TVINSERTSTRUCTA {
  // TVI_ROOT or null puts the item at top level.
  HTREEITEM hParent = nullptr;
  // An existing sibling, or TVI_FIRST, TVI_LAST or TVI_SORT.
  HTREEITEM hInsertAfter = nullptr;
  TVITEMA item;
};
using TTVInsertStruct = TVINSERTSTRUCTA;

// Tree view messages count up from this base.
constexpr UINT TV_FIRST = 0x1100;
constexpr UINT TVM_INSERTITEMA = TV_FIRST + 0;
constexpr UINT TVM_DELETEITEM = TV_FIRST + 1;
// wParam is a TVE_ value, lParam the item handle.
constexpr UINT TVM_EXPAND = TV_FIRST + 2;
// Before the call the item handle is placed at the start of the RECT; wParam TRUE asks for the
// text area only.
constexpr UINT TVM_GETITEMRECT = TV_FIRST + 4;
constexpr UINT TVM_GETCOUNT = TV_FIRST + 5;
constexpr UINT TVM_GETINDENT = TV_FIRST + 6;
constexpr UINT TVM_SETINDENT = TV_FIRST + 7;
constexpr UINT TVM_GETIMAGELIST = TV_FIRST + 8;
constexpr UINT TVM_SETIMAGELIST = TV_FIRST + 9;
// wParam is a TVGN_ value and lParam the item to start from; the answer is null when there is no
// such item.
constexpr UINT TVM_GETNEXTITEM = TV_FIRST + 10;
constexpr UINT TVM_SELECTITEM = TV_FIRST + 11;
constexpr UINT TVM_GETITEMA = TV_FIRST + 12;
constexpr UINT TVM_SETITEMA = TV_FIRST + 13;
constexpr UINT TVM_EDITLABELA = TV_FIRST + 14;
constexpr UINT TVM_GETEDITCONTROL = TV_FIRST + 15;
constexpr UINT TVM_GETVISIBLECOUNT = TV_FIRST + 16;
constexpr UINT TVM_HITTEST = TV_FIRST + 17;
constexpr UINT TVM_CREATEDRAGIMAGE = TV_FIRST + 18;
constexpr UINT TVM_SORTCHILDREN = TV_FIRST + 19;
constexpr UINT TVM_ENSUREVISIBLE = TV_FIRST + 20;
constexpr UINT TVM_SORTCHILDRENCB = TV_FIRST + 21;
// wParam TRUE drops the edited text instead of keeping it.
constexpr UINT TVM_ENDEDITLABELNOW = TV_FIRST + 22;
// -1 sets the item height back to the default.
constexpr UINT TVM_SETITEMHEIGHT = TV_FIRST + 27;
constexpr UINT TVM_GETITEMHEIGHT = TV_FIRST + 28;
constexpr UINT TVM_SETBKCOLOR = TV_FIRST + 29;
constexpr UINT TVM_SETTEXTCOLOR = TV_FIRST + 30;
constexpr UINT TVM_GETBKCOLOR = TV_FIRST + 31;
constexpr UINT TVM_GETTEXTCOLOR = TV_FIRST + 32;

constexpr UINT TVE_COLLAPSE = 0x0001;
constexpr UINT TVE_EXPAND = 0x0002;
// TVE_TOGGLE is TVE_COLLAPSE | TVE_EXPAND; the last two values are ORed onto one of these rather
// than used alone.
constexpr UINT TVE_TOGGLE = 0x0003;
constexpr UINT TVE_EXPANDPARTIAL = 0x4000;
constexpr UINT TVE_COLLAPSERESET = 0x8000;

// Unlike most constants here these are not bits: TVM_GETNEXTITEM takes exactly one. TVGN_ROOT
// ignores the item argument.
constexpr UINT TVGN_ROOT = 0x0000;
constexpr UINT TVGN_NEXT = 0x0001;
constexpr UINT TVGN_PREVIOUS = 0x0002;
constexpr UINT TVGN_PARENT = 0x0003;
constexpr UINT TVGN_CHILD = 0x0004;
constexpr UINT TVGN_FIRSTVISIBLE = 0x0005;
constexpr UINT TVGN_NEXTVISIBLE = 0x0006;
constexpr UINT TVGN_PREVIOUSVISIBLE = 0x0007;
constexpr UINT TVGN_DROPHILITE = 0x0008;
constexpr UINT TVGN_CARET = 0x0009;
constexpr UINT TVGN_LASTVISIBLE = 0x000A;

// wParam of TVM_SETIMAGELIST, picking which of the two image lists is replaced.
constexpr WPARAM TVSIL_NORMAL = 0;
constexpr WPARAM TVSIL_STATE = 2;

constexpr UINT TVHT_NOWHERE = 0x0001;
constexpr UINT TVHT_ONITEMICON = 0x0002;
constexpr UINT TVHT_ONITEMLABEL = 0x0004;
constexpr UINT TVHT_ONITEMINDENT = 0x0008;
constexpr UINT TVHT_ONITEMBUTTON = 0x0010;
constexpr UINT TVHT_ONITEMRIGHT = 0x0020;
constexpr UINT TVHT_ONITEMSTATEICON = 0x0040;
// TVHT_ONITEM is 0x0046; the indent, button and right-of-label areas are not part of it.
constexpr UINT TVHT_ONITEM = TVHT_ONITEMICON | TVHT_ONITEMLABEL | TVHT_ONITEMSTATEICON;
constexpr UINT TVHT_ABOVE = 0x0100;
constexpr UINT TVHT_BELOW = 0x0200;
constexpr UINT TVHT_TORIGHT = 0x0400;
constexpr UINT TVHT_TOLEFT = 0x0800;

// pt in client coordinates goes in; flags and the item under the point, or null, come back.
struct TVHITTESTINFO {
  POINT pt{};
  UINT flags = 0;
  HTREEITEM hItem = nullptr;
};
using TTVHitTestInfo = TVHITTESTINFO;

using PFNTVCOMPARE = int (*)(LPARAM lParam1, LPARAM lParam2, LPARAM lParamSort);
// Record of TVM_SORTCHILDRENCB: the children of hParent are ordered by lpfnCompare, which gets the
// two items' lParam values and lParam from this record and answers negative, zero or positive.
struct TVSORTCB {
  HTREEITEM hParent = nullptr;
  PFNTVCOMPARE lpfnCompare = nullptr;
  LPARAM lParam = 0;
};

// Tree notification codes run from -401 downwards.
constexpr UINT TVN_FIRST = 0u - 400u;
// A nonzero answer to the -ING notifications and to TVN_BEGINLABELEDITA stops the change.
constexpr UINT TVN_SELCHANGINGA = TVN_FIRST - 1;
constexpr UINT TVN_SELCHANGEDA = TVN_FIRST - 2;
constexpr UINT TVN_GETDISPINFOA = TVN_FIRST - 3;
constexpr UINT TVN_SETDISPINFOA = TVN_FIRST - 4;
constexpr UINT TVN_ITEMEXPANDINGA = TVN_FIRST - 5;
constexpr UINT TVN_ITEMEXPANDEDA = TVN_FIRST - 6;
constexpr UINT TVN_BEGINDRAGA = TVN_FIRST - 7;
constexpr UINT TVN_BEGINRDRAGA = TVN_FIRST - 8;
// itemOld carries the handle and lParam of the item being deleted, the last point to release data
// held in lParam.
constexpr UINT TVN_DELETEITEMA = TVN_FIRST - 9;
constexpr UINT TVN_BEGINLABELEDITA = TVN_FIRST - 10;
constexpr UINT TVN_ENDLABELEDITA = TVN_FIRST - 11;
constexpr UINT TVN_KEYDOWN = TVN_FIRST - 12;

// Values of NMTREEVIEWA::action for selection changes, telling how the change was made.
constexpr UINT TVC_UNKNOWN = 0x0000;
constexpr UINT TVC_BYMOUSE = 0x0001;
constexpr UINT TVC_BYKEYBOARD = 0x0002;

// One record for many tree notifications: action holds TVE_ flags for expanding or TVC_ causes for
// selection, and ptDrag the client point where a drag began.
struct NMTREEVIEWA {
  NMHDR hdr;
  UINT action = 0;
  TVITEMA itemOld;
  TVITEMA itemNew;
  POINT ptDrag{};
};
using TNMTreeView = NMTREEVIEWA;

// For TVN_GETDISPINFOA, item.mask says which fields the control wants filled; text goes into the
// pszText buffer of cchTextMax chars.
struct NMTVDISPINFOA {
  NMHDR hdr;
  TVITEMA item;
};
using TTVDispInfo = NMTVDISPINFOA;

// ---------------------------------------------------------------------------------------------
// Rich edit ("RICHEDIT20A")

constexpr const char* RICHEDIT_CLASSA = "RICHEDIT20A";

// Rich edit messages count up from WM_USER; EM_EXLIMITTEXT takes the maximum number of characters
// in lParam.
constexpr UINT EM_EXLIMITTEXT = WM_USER + 53;
constexpr UINT EM_SETBKGNDCOLOR = WM_USER + 67;
// wParam is SF_TEXT or SF_RTF and lParam points to an EDITSTREAM.
constexpr UINT EM_STREAMIN = WM_USER + 73;
constexpr UINT EM_STREAMOUT = WM_USER + 74;
constexpr UINT EM_GETTEXTRANGE = WM_USER + 75;
// lParam is the new set of ENM_ bits; the control answers the old set.
constexpr UINT EM_SETEVENTMASK = WM_USER + 69;
constexpr UINT EM_GETEVENTMASK = WM_USER + 59;
// Makes the control send EN_REQUESTRESIZE now, which arrives only when ENM_REQUESTRESIZE is in the
// event mask.
constexpr UINT EM_REQUESTRESIZE = WM_USER + 65;

// The notifications the event mask lets through, and their WM_NOTIFY codes.
constexpr LPARAM ENM_CHANGE = 0x00000001;
// Typed LPARAM because these bits travel in the lParam of EM_SETEVENTMASK.
constexpr LPARAM ENM_REQUESTRESIZE = 0x00040000;
constexpr LPARAM ENM_SELCHANGE = 0x00080000;
constexpr LPARAM ENM_PROTECTED = 0x00200000;
// These codes arrive in NMHDR::code of WM_NOTIFY and, unlike the others here, are positive.
constexpr UINT EN_REQUESTRESIZE = 0x0701;
constexpr UINT EN_SELCHANGE = 0x0702;
constexpr UINT EN_PROTECTED = 0x0704;
constexpr UINT EN_SAVECLIPBOARD = 0x0708;

// EN_REQUESTRESIZE: the size the content needs.
struct REQRESIZE {
  NMHDR nmhdr;
  // Client rectangle the content needs; its height is what grows or shrinks.
  RECT rc{};
};
// EN_SELCHANGE: the new selection.
struct SELCHANGE {
  NMHDR nmhdr;
  // The selection runs from character position cpMin to cpMax; equal values mean an insertion
  // point.
  LONG cpMin = 0, cpMax = 0;
  WORD seltyp = 0;
};
// EN_PROTECTED: a change of protected text, refused when the answer is not 0.
struct ENPROTECTED {
  NMHDR nmhdr;
  // The message that would change the protected text, with its own wParam and lParam.
  UINT msg = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
  LONG cpMin = 0, cpMax = 0;
};
// EN_SAVECLIPBOARD: the edit goes while its data is on the clipboard; not 0 drops it.
struct ENSAVECLIPBOARD {
  NMHDR nmhdr;
  // Number of objects and characters held on the clipboard.
  LONG cObjectCount = 0;
  LONG cch = 0;
};

constexpr WPARAM SF_TEXT = 0x0001;
constexpr WPARAM SF_RTF = 0x0002;

using EDITSTREAMCALLBACK = DWORD (*)(DWORD_PTR dwCookie, BYTE* pbBuff, LONG cb, LONG* pcb);
// The control calls pfnCallback repeatedly with dwCookie, a buffer and its size; the callback
// stores the bytes moved through the last argument. A nonzero answer stops the stream and is kept
// in dwError.
struct EDITSTREAM {
  DWORD_PTR dwCookie = 0;
  DWORD dwError = 0;
  EDITSTREAMCALLBACK pfnCallback = nullptr;
};
// wParam picks the range: SCF_DEFAULT is 0, so with no other flag the default format is set.
constexpr UINT EM_SETCHARFORMAT = WM_USER + 68;
constexpr WPARAM SCF_DEFAULT = 0x0000;
constexpr WPARAM SCF_SELECTION = 0x0001;
constexpr WPARAM SCF_ALL = 0x0004;
// CFM_ bits say which fields of CHARFORMATA to apply, CFE_ bits the value of each effect: bold on
// is dwMask CFM_BOLD with dwEffects CFE_BOLD, bold off is the same mask with dwEffects 0.
constexpr DWORD CFM_BOLD = 0x00000001;
constexpr DWORD CFM_ITALIC = 0x00000002;
constexpr DWORD CFM_UNDERLINE = 0x00000004;
constexpr DWORD CFM_SIZE = 0x80000000;
constexpr DWORD CFM_COLOR = 0x40000000;
constexpr DWORD CFM_FACE = 0x20000000;
constexpr DWORD CFE_BOLD = 0x00000001;
constexpr DWORD CFE_ITALIC = 0x00000002;
constexpr DWORD CFE_UNDERLINE = 0x00000004;
// Shares its value with CFM_COLOR but lives in dwEffects, where it asks for the system text colour
// instead of crTextColor.
constexpr DWORD CFE_AUTOCOLOR = 0x40000000;

struct CHARFORMATA {
  // Preset to the record's own size so the control can tell which layout it was given.
  UINT cbSize = sizeof(CHARFORMATA);
  DWORD dwMask = 0;
  DWORD dwEffects = 0;
  LONG yHeight = 0;
  LONG yOffset = 0;
  COLORREF crTextColor = 0;
  BYTE bCharSet = 0;
  BYTE bPitchAndFamily = 0;
  char szFaceName[32] = {};
};

// ---------------------------------------------------------------------------------------------
// Header ("SysHeader32")

constexpr const char* WC_HEADERA = "SysHeader32";

// Header styles; HDS_HORZ is 0 and only names the default.
constexpr DWORD HDS_HORZ = 0x0000;
constexpr DWORD HDS_BUTTONS = 0x0002;
constexpr DWORD HDS_HOTTRACK = 0x0004;
constexpr DWORD HDS_HIDDEN = 0x0008;
constexpr DWORD HDS_DRAGDROP = 0x0040;
constexpr DWORD HDS_FULLDRAG = 0x0080;

constexpr UINT HDI_WIDTH = 0x0001;
// Same bit as HDI_WIDTH, since HDITEMA::cxy holds the width or the height.
constexpr UINT HDI_HEIGHT = HDI_WIDTH;
constexpr UINT HDI_TEXT = 0x0002;
constexpr UINT HDI_FORMAT = 0x0004;
constexpr UINT HDI_LPARAM = 0x0008;
constexpr UINT HDI_BITMAP = 0x0010;
constexpr UINT HDI_IMAGE = 0x0020;
constexpr UINT HDI_ORDER = 0x0080;

// The justify values share two bits, so read them as fmt & HDF_JUSTIFYMASK and compare: fmt 0x4002
// gives 2, HDF_CENTER. A bit test for HDF_LEFT is always false.
constexpr int HDF_LEFT = 0x0000;
constexpr int HDF_RIGHT = 0x0001;
constexpr int HDF_CENTER = 0x0002;
constexpr int HDF_JUSTIFYMASK = 0x0003;
constexpr int HDF_IMAGE = 0x0800;
constexpr int HDF_STRING = 0x4000;

// Fields of one header item; only those named in mask are used.
struct HDITEMA {
  UINT mask = 0;
  int cxy = 0;
  LPSTR pszText = nullptr;
  HBITMAP hbm = nullptr;
  int cchTextMax = 0;
  int fmt = 0;
  LPARAM lParam = 0;
  int iImage = 0;
  // Position of the item in display order, which may differ from its index once items are dragged.
  int iOrder = 0;
};
using THDItem = HDITEMA;

// Record of HDM_LAYOUT: prc gives the space available and comes back minus the header, and pwpos
// receives the header's position and size.
struct HDLAYOUT {
  RECT* prc = nullptr;
  WINDOWPOS* pwpos = nullptr;
};

// Header messages count up from this base.
constexpr UINT HDM_FIRST = 0x1200;
constexpr UINT HDM_GETITEMCOUNT = HDM_FIRST + 0;
constexpr UINT HDM_INSERTITEMA = HDM_FIRST + 1;
constexpr UINT HDM_DELETEITEM = HDM_FIRST + 2;
constexpr UINT HDM_GETITEMA = HDM_FIRST + 3;
constexpr UINT HDM_SETITEMA = HDM_FIRST + 4;
constexpr UINT HDM_LAYOUT = HDM_FIRST + 5;
constexpr UINT HDM_HITTEST = HDM_FIRST + 6;
constexpr UINT HDM_GETITEMRECT = HDM_FIRST + 7;
constexpr UINT HDM_SETIMAGELIST = HDM_FIRST + 8;
constexpr UINT HDM_GETIMAGELIST = HDM_FIRST + 9;
// Converts a display position into an item index.
constexpr UINT HDM_ORDERTOINDEX = HDM_FIRST + 15;
// wParam is the element count and lParam an int array of item indices in display order.
constexpr UINT HDM_GETORDERARRAY = HDM_FIRST + 17;
constexpr UINT HDM_SETORDERARRAY = HDM_FIRST + 18;

// HHT_ONDIVOPEN marks the divider of an item whose width is zero.
constexpr UINT HHT_NOWHERE = 0x0001;
constexpr UINT HHT_ONHEADER = 0x0002;
constexpr UINT HHT_ONDIVIDER = 0x0004;
constexpr UINT HHT_ONDIVOPEN = 0x0008;
constexpr UINT HHT_ABOVE = 0x0100;
constexpr UINT HHT_BELOW = 0x0200;
constexpr UINT HHT_TORIGHT = 0x0400;
constexpr UINT HHT_TOLEFT = 0x0800;

// pt in client coordinates goes in; flags and the item index, or -1, come back.
struct HDHITTESTINFO {
  POINT pt{};
  UINT flags = 0;
  int iItem = -1;
};

// Header notification codes run from -300 downwards.
constexpr UINT HDN_FIRST = 0u - 300u;
constexpr UINT HDN_ITEMCHANGINGA = HDN_FIRST - 0;
constexpr UINT HDN_ITEMCHANGEDA = HDN_FIRST - 1;
constexpr UINT HDN_ITEMCLICKA = HDN_FIRST - 2;
constexpr UINT HDN_ITEMDBLCLICKA = HDN_FIRST - 3;
constexpr UINT HDN_DIVIDERDBLCLICKA = HDN_FIRST - 5;
constexpr UINT HDN_BEGINTRACKA = HDN_FIRST - 6;
constexpr UINT HDN_ENDTRACKA = HDN_FIRST - 7;
constexpr UINT HDN_TRACKA = HDN_FIRST - 8;
constexpr UINT HDN_BEGINDRAG = HDN_FIRST - 10;
constexpr UINT HDN_ENDDRAG = HDN_FIRST - 11;

// iButton tells which mouse button was used; pitem describes the item when the notification
// carries one.
struct NMHEADERA {
  NMHDR hdr;
  int iItem = -1;
  int iButton = 0;
  HDITEMA* pitem = nullptr;
};

// ---------------------------------------------------------------------------------------------
// List view ("SysListView32")

constexpr const char* WC_LISTVIEWA = "SysListView32";

// The first four values form a two-bit view type, not separate bits.
constexpr DWORD LVS_ICON = 0x0000;
constexpr DWORD LVS_REPORT = 0x0001;
constexpr DWORD LVS_SMALLICON = 0x0002;
constexpr DWORD LVS_LIST = 0x0003;
// Read the view as style & LVS_TYPEMASK and compare: for LVS_LIST the result is 3, so a bit test
// for LVS_REPORT would also succeed.
constexpr DWORD LVS_TYPEMASK = 0x0003;
constexpr DWORD LVS_SINGLESEL = 0x0004;
constexpr DWORD LVS_SHOWSELALWAYS = 0x0008;
constexpr DWORD LVS_SORTASCENDING = 0x0010;
constexpr DWORD LVS_SORTDESCENDING = 0x0020;
constexpr DWORD LVS_SHAREIMAGELISTS = 0x0040;
constexpr DWORD LVS_NOLABELWRAP = 0x0080;
constexpr DWORD LVS_AUTOARRANGE = 0x0100;
constexpr DWORD LVS_EDITLABELS = 0x0200;
// The control keeps no item data: it asks for each item through LVN_GETDISPINFOA, and its count
// comes from LVM_SETITEMCOUNT.
constexpr DWORD LVS_OWNERDATA = 0x1000;
constexpr DWORD LVS_NOSCROLL = 0x2000;
constexpr DWORD LVS_NOCOLUMNHEADER = 0x4000;
constexpr DWORD LVS_NOSORTHEADER = 0x8000;

constexpr UINT LVIF_TEXT = 0x0001;
constexpr UINT LVIF_IMAGE = 0x0002;
constexpr UINT LVIF_PARAM = 0x0004;
constexpr UINT LVIF_STATE = 0x0008;
constexpr UINT LVIF_INDENT = 0x0010;
// With LVM_GETITEMA, keeps the control from asking for callback text and returns the callback
// marker instead.
constexpr UINT LVIF_NORECOMPUTE = 0x0800;

// Only the bits in stateMask are read or changed.
constexpr UINT LVIS_FOCUSED = 0x0001;
constexpr UINT LVIS_SELECTED = 0x0002;
constexpr UINT LVIS_CUT = 0x0004;
constexpr UINT LVIS_DROPHILITED = 0x0008;

// Fields of one list item; iSubItem 0 is the item itself and higher values its column cells.
struct LVITEMA {
  UINT mask = 0;
  int iItem = 0;
  int iSubItem = 0;
  UINT state = 0;
  UINT stateMask = 0;
  LPSTR pszText = nullptr;
  int cchTextMax = 0;
  int iImage = 0;
  LPARAM lParam = 0;
  int iIndent = 0;
};
using TLVItem = LVITEMA;

// Bits of LVCOLUMNA::mask; justification is read as in the header, masking fmt with
// LVCFMT_JUSTIFYMASK.
constexpr UINT LVCF_FMT = 0x0001;
constexpr UINT LVCF_WIDTH = 0x0002;
constexpr UINT LVCF_TEXT = 0x0004;
constexpr UINT LVCF_SUBITEM = 0x0008;
constexpr UINT LVCF_IMAGE = 0x0010;
constexpr UINT LVCF_ORDER = 0x0020;
constexpr int LVCFMT_LEFT = 0x0000;
constexpr int LVCFMT_RIGHT = 0x0001;
constexpr int LVCFMT_CENTER = 0x0002;
constexpr int LVCFMT_JUSTIFYMASK = 0x0003;

// iSubItem is the item cell the column shows; cx is its width.
struct LVCOLUMNA {
  UINT mask = 0;
  int fmt = 0;
  int cx = 0;
  LPSTR pszText = nullptr;
  int cchTextMax = 0;
  int iSubItem = 0;
  int iImage = 0;
  int iOrder = 0;
};
using TLVColumn = LVCOLUMNA;

// wParam of LVM_SETIMAGELIST.
constexpr int LVSIL_NORMAL = 0;
constexpr int LVSIL_SMALL = 1;
constexpr int LVSIL_STATE = 2;

// Flags of LVM_GETNEXTITEM, whose wParam is the index to start after; -1 starts before the first
// item, so -1 with LVNI_SELECTED finds the first selected item, and the answer is -1 when none is
// left.
constexpr UINT LVNI_ALL = 0x0000;
constexpr UINT LVNI_FOCUSED = 0x0001;
constexpr UINT LVNI_SELECTED = 0x0002;
constexpr UINT LVNI_ABOVE = 0x0100;
constexpr UINT LVNI_BELOW = 0x0200;
constexpr UINT LVNI_TOLEFT = 0x0400;
constexpr UINT LVNI_TORIGHT = 0x0800;

constexpr UINT LVHT_NOWHERE = 0x0001;
constexpr UINT LVHT_ONITEMICON = 0x0002;
constexpr UINT LVHT_ONITEMLABEL = 0x0004;
constexpr UINT LVHT_ONITEMSTATEICON = 0x0008;
// LVHT_ONITEM is 0x000E, the icon, label and state icon together.
constexpr UINT LVHT_ONITEM = LVHT_ONITEMICON | LVHT_ONITEMLABEL | LVHT_ONITEMSTATEICON;
constexpr UINT LVHT_ABOVE = 0x0010;
constexpr UINT LVHT_BELOW = 0x0020;
constexpr UINT LVHT_TORIGHT = 0x0040;
constexpr UINT LVHT_TOLEFT = 0x0080;

// pt in client coordinates goes in; flags, item index or -1, and for sub-item tests the column,
// come back.
struct LVHITTESTINFO {
  POINT pt{};
  UINT flags = 0;
  int iItem = -1;
  int iSubItem = 0;
};

// Placed in the RECT's left field before LVM_GETITEMRECT to choose which part of the item is
// measured.
constexpr int LVIR_BOUNDS = 0;
constexpr int LVIR_ICON = 1;
constexpr int LVIR_LABEL = 2;
constexpr int LVIR_SELECTBOUNDS = 3;

// Which LVFINDINFOA field is matched: psz for the string flags, lParam for LVFI_PARAM, pt and
// vkDirection for LVFI_NEARESTXY. LVFI_WRAP carries the search on from the top.
constexpr UINT LVFI_PARAM = 0x0001;
constexpr UINT LVFI_STRING = 0x0002;
constexpr UINT LVFI_PARTIAL = 0x0008;
constexpr UINT LVFI_WRAP = 0x0020;
constexpr UINT LVFI_NEARESTXY = 0x0040;

struct LVFINDINFOA {
  UINT flags = 0;
  LPCSTR psz = nullptr;
  LPARAM lParam = 0;
  POINT pt{};
  UINT vkDirection = 0;
};

using PFNLVCOMPARE = int (*)(LPARAM lParam1, LPARAM lParam2, LPARAM lParamSort);

// List view messages count up from this base.
constexpr UINT LVM_FIRST = 0x1000;
constexpr UINT LVM_GETBKCOLOR = LVM_FIRST + 0;
constexpr UINT LVM_SETBKCOLOR = LVM_FIRST + 1;
constexpr UINT LVM_GETIMAGELIST = LVM_FIRST + 2;
constexpr UINT LVM_SETIMAGELIST = LVM_FIRST + 3;
constexpr UINT LVM_GETITEMCOUNT = LVM_FIRST + 4;
constexpr UINT LVM_GETITEMA = LVM_FIRST + 5;
constexpr UINT LVM_SETITEMA = LVM_FIRST + 6;
constexpr UINT LVM_INSERTITEMA = LVM_FIRST + 7;
constexpr UINT LVM_DELETEITEM = LVM_FIRST + 8;
constexpr UINT LVM_DELETEALLITEMS = LVM_FIRST + 9;
constexpr UINT LVM_GETNEXTITEM = LVM_FIRST + 12;
// wParam is the index to start after, -1 for the whole list.
constexpr UINT LVM_FINDITEMA = LVM_FIRST + 13;
constexpr UINT LVM_GETITEMRECT = LVM_FIRST + 14;
constexpr UINT LVM_HITTEST = LVM_FIRST + 18;
constexpr UINT LVM_ENSUREVISIBLE = LVM_FIRST + 19;
constexpr UINT LVM_SCROLL = LVM_FIRST + 20;
constexpr UINT LVM_REDRAWITEMS = LVM_FIRST + 21;
constexpr UINT LVM_ARRANGE = LVM_FIRST + 22;
constexpr UINT LVM_EDITLABELA = LVM_FIRST + 23;
constexpr UINT LVM_GETEDITCONTROL = LVM_FIRST + 24;
constexpr UINT LVM_GETCOLUMNA = LVM_FIRST + 25;
constexpr UINT LVM_SETCOLUMNA = LVM_FIRST + 26;
constexpr UINT LVM_INSERTCOLUMNA = LVM_FIRST + 27;
constexpr UINT LVM_DELETECOLUMN = LVM_FIRST + 28;
constexpr UINT LVM_GETCOLUMNWIDTH = LVM_FIRST + 29;
constexpr UINT LVM_SETCOLUMNWIDTH = LVM_FIRST + 30;
constexpr UINT LVM_GETHEADER = LVM_FIRST + 31;
constexpr UINT LVM_GETTEXTCOLOR = LVM_FIRST + 35;
constexpr UINT LVM_SETTEXTCOLOR = LVM_FIRST + 36;
constexpr UINT LVM_GETTEXTBKCOLOR = LVM_FIRST + 37;
constexpr UINT LVM_SETTEXTBKCOLOR = LVM_FIRST + 38;
constexpr UINT LVM_GETTOPINDEX = LVM_FIRST + 39;
constexpr UINT LVM_GETCOUNTPERPAGE = LVM_FIRST + 40;
constexpr UINT LVM_UPDATE = LVM_FIRST + 42;
// wParam is the item index; -1 applies the state to every item.
constexpr UINT LVM_SETITEMSTATE = LVM_FIRST + 43;
constexpr UINT LVM_GETITEMSTATE = LVM_FIRST + 44;
constexpr UINT LVM_GETITEMTEXTA = LVM_FIRST + 45;
constexpr UINT LVM_SETITEMTEXTA = LVM_FIRST + 46;
// Sets the item count, as needed for a list with LVS_OWNERDATA.
constexpr UINT LVM_SETITEMCOUNT = LVM_FIRST + 47;
// Orders items with a PFNLVCOMPARE that gets the two items' lParam values and the message's
// wParam.
constexpr UINT LVM_SORTITEMS = LVM_FIRST + 48;
constexpr UINT LVM_GETSELECTEDCOUNT = LVM_FIRST + 50;
// wParam says which LVS_EX_ bits to change and lParam their new values; wParam 0 changes them all.
constexpr UINT LVM_SETEXTENDEDLISTVIEWSTYLE = LVM_FIRST + 54;
constexpr UINT LVM_GETEXTENDEDLISTVIEWSTYLE = LVM_FIRST + 55;
constexpr UINT LVM_GETSELECTIONMARK = LVM_FIRST + 66;
constexpr UINT LVM_SETSELECTIONMARK = LVM_FIRST + 67;
constexpr UINT LVM_CANCELEDITLABEL = LVM_FIRST + 179;

// List notification codes run from -100 downwards.
constexpr UINT LVN_FIRST = 0u - 100u;
// A nonzero answer to LVN_ITEMCHANGING refuses the change.
constexpr UINT LVN_ITEMCHANGING = LVN_FIRST - 0;
constexpr UINT LVN_ITEMCHANGED = LVN_FIRST - 1;
constexpr UINT LVN_INSERTITEM = LVN_FIRST - 2;
constexpr UINT LVN_DELETEITEM = LVN_FIRST - 3;
constexpr UINT LVN_DELETEALLITEMS = LVN_FIRST - 4;
constexpr UINT LVN_BEGINLABELEDITA = LVN_FIRST - 5;
constexpr UINT LVN_ENDLABELEDITA = LVN_FIRST - 6;
constexpr UINT LVN_COLUMNCLICK = LVN_FIRST - 8;
constexpr UINT LVN_BEGINDRAG = LVN_FIRST - 9;
constexpr UINT LVN_BEGINRDRAG = LVN_FIRST - 11;
// LVN_ODCACHEHINT, LVN_ODSTATECHANGED and LVN_ODFINDITEMA come only from a list with
// LVS_OWNERDATA.
constexpr UINT LVN_ODCACHEHINT = LVN_FIRST - 13;
constexpr UINT LVN_ITEMACTIVATE = LVN_FIRST - 14;
constexpr UINT LVN_ODSTATECHANGED = LVN_FIRST - 15;
constexpr UINT LVN_GETDISPINFOA = LVN_FIRST - 50;
constexpr UINT LVN_SETDISPINFOA = LVN_FIRST - 51;
constexpr UINT LVN_ODFINDITEMA = LVN_FIRST - 52;
constexpr UINT LVN_KEYDOWN = LVN_FIRST - 55;

constexpr DWORD LVS_EX_GRIDLINES = 0x00000001;
constexpr DWORD LVS_EX_TRACKSELECT = 0x00000008;
constexpr DWORD LVS_EX_HEADERDRAGDROP = 0x00000010;
constexpr DWORD LVS_EX_FULLROWSELECT = 0x00000020;

// One record for most list notifications; iItem -1 in LVN_ITEMCHANGED means the change reached
// every item.
struct NMLISTVIEW {
  NMHDR hdr;
  int iItem = -1;
  int iSubItem = 0;
  UINT uNewState = 0;
  UINT uOldState = 0;
  // LVIF_ bits naming what changed; with LVIF_STATE, an item newly selected has LVIS_SELECTED in
  // uNewState and not in uOldState.
  UINT uChanged = 0;
  POINT ptAction{};
  LPARAM lParam = 0;
};
using TNMListView = NMLISTVIEW;

// For LVN_GETDISPINFOA, item.mask says which fields the handler must fill, and text goes into the
// pszText buffer of cchTextMax chars.
struct NMLVDISPINFOA {
  NMHDR hdr;
  LVITEMA item;
};
using TLVDispInfo = NMLVDISPINFOA;

// The handler searches its own data from iStart using lvfi, and answers the index it found or -1.
struct NMLVFINDITEMA {
  NMHDR hdr;
  int iStart = 0;
  LVFINDINFOA lvfi;
};
