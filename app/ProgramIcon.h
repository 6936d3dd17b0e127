// The program's icon: the picture of app/ProgramIcon.ico (32 x 32, a play sign on a rounded
// square), built into the program. It is the application's icon, so the tray icon and every
// window that falls back to the application's icon show it.
//
// Contract: LoadProgramIcon fills Icon with the picture (never throws for the built-in data).
#pragma once

#include <cstddef>

class TIcon;

extern const unsigned char ProgramIconBytes[];
extern const std::size_t ProgramIconSize;

void LoadProgramIcon(TIcon* Icon);
