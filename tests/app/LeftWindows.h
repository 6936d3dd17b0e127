// What a test of the program's windows leaves behind: every app test ends with the forms and the
// number of windows it found at its start, so that a later test of the same process starts
// clean (a window left over keeps, among others, the display from being set up).
#pragma once

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "app/ProgramMain.h"
#include "platform/vcl/Forms.h"
#include "platform/win/WinUser.h"

// The forms the screen lists now, each as its class and name ("TForm2 Form2").
inline std::vector<std::string> ListedForms()
{
  std::vector<std::string> Out;
  if (!Screen) return Out;
  for (int I = 0; I < Screen->GetCustomFormCount(); ++I) {
    TCustomForm* F = Screen->GetCustomForms(I);
    Out.push_back(std::string(F->ClassName()) + " " + F->GetName());
  }
  return Out;
}

// The forms as above, the classes of the top-level windows and the number of windows of every
// kind (hidden and child windows included), sorted: what is left counts, not the order the screen
// and the window list hold it in, which activation and a busy machine's timing change.
inline std::vector<std::string> LeftWindows()
{
  std::vector<std::string> Out = ListedForms();
  EnumWindows(
      [](HWND Wnd, LPARAM Param) -> BOOL {
        char Class[128] = {};
        GetClassNameA(Wnd, Class, sizeof Class);
        reinterpret_cast<std::vector<std::string>*>(Param)->push_back(std::string("window ") + Class);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&Out));
  Out.push_back("windows: " + std::to_string(GetWindowCount()));
  std::sort(Out.begin(), Out.end());
  return Out;
}

// The program keeps a few windows for the whole process once it has made them (the application's
// window, the timer of a process-wide object). They are made here once, by one start and end of
// the program's windows in the home Scratch of their own, so that a count taken afterwards sees
// only what a test makes. Call it with the display a test uses already in place.
inline void MakeProcessWindowsOnce(const std::string& Scratch)
{
  static bool Made = false;
  if (Made) return;
  Made = true;
  struct TSaved {
    const char* Name;
    std::string Value;
    bool Present;
  };
  std::vector<TSaved> Saved;
  for (const char* Name : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME"}) {
    const char* Old = getenv(Name);
    Saved.push_back({Name, Old ? Old : "", Old != nullptr});
  }
  std::filesystem::create_directories(Scratch + "/.config");
  setenv("HOME", Scratch.c_str(), 1);
  setenv("XDG_DATA_HOME", (Scratch + "/.local/share").c_str(), 1);
  setenv("XDG_CONFIG_HOME", (Scratch + "/.config").c_str(), 1);
  String Failure;
  if (CreateProgramWindows({}, Failure)) DestroyProgramWindows();
  for (const auto& S : Saved)
    if (S.Present)
      setenv(S.Name, S.Value.c_str(), 1);
    else
      unsetenv(S.Name);
}
