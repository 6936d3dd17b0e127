// TClipboard: the class library's view of the system clipboard. A bitmap or picture assigned to
// it is put there as a device-independent bitmap (which the display offers to other programs as
// a PNG picture), and a bitmap or picture assigned from it takes the clipboard's picture.
#pragma once

#include "platform/rtl/Persistent.h"
#include "platform/win/WinUser.h"

class TClipboard : public TPersistent {
public:
  // Opens the clipboard for several operations in a row; calls nest, the last Close closes it.
  void Open();
  void Close();
  // Takes everything off the clipboard.
  void Clear();
  bool HasFormat(UINT Format) const;
  // A TBitmap or TPicture (its bitmap) is put on the clipboard in place of what it held.
  void Assign(TPersistent* Source) override;

protected:
  // Gives a TBitmap or TPicture the clipboard's picture; EInvalidGraphic when the clipboard
  // holds none.
  void AssignTo(TPersistent* Dest) override;

private:
  int FOpenRefCount = 0;
};

// The program's one clipboard object.
TClipboard* Clipboard();
