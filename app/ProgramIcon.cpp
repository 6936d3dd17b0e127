// Loading the program's built-in icon (see ProgramIcon.h).
#include "app/ProgramIcon.h"

#include "platform/rtl/Streams.h"
#include "platform/vcl/Picture.h"

void LoadProgramIcon(TIcon* Icon)
{
  TMemoryStream Data;
  Data.Write(ProgramIconBytes, static_cast<Int64>(ProgramIconSize));
  Data.SetPosition(0);
  Icon->LoadFromStream(&Data);
}
