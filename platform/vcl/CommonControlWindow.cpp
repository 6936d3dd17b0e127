// The registration of our common controls' window classes (see CommonControlWindow.h).
#include "platform/vcl/CommonControlWindow.h"

void RegisterCommonControlClass(const char* ClassName, WNDPROC Proc, UINT ExtraStyle) {
  WNDCLASSA Existing{};
  if (GetClassInfoA(nullptr, ClassName, &Existing)) return;
  WNDCLASSA Class{};
  Class.style = CS_DBLCLKS | CS_GLOBALCLASS | ExtraStyle;
  Class.lpfnWndProc = Proc;
  Class.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  Class.lpszClassName = ClassName;
  RegisterClassA(&Class);
}
