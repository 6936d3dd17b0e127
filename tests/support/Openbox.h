// openbox, a real window manager, on a test's X server: for the tests of what a managed window
// does (minimised at start, iconic and restored, activated). It runs with a home of its own (its
// default configuration, or one that gives new windows no focus) and ends with the object, or with
// the test program.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

class TOpenbox {
public:
  // With FocusNew false openbox gives no new window the focus by itself: a window gets it only
  // when its program asks (_NET_ACTIVE_WINDOW), as under a desktop that prevents focus stealing.
  TOpenbox(const std::string& Server, const std::string& Home, bool FocusNew = true)
  {
    std::filesystem::create_directories(Home + "/.config/openbox");
    if (!FocusNew)
      std::ofstream(Home + "/.config/openbox/rc.xml")
          << "<?xml version=\"1.0\"?>\n<openbox_config xmlns=\"http://openbox.org/3.4/rc\">\n"
             "<focus><focusNew>no</focusNew></focus>\n</openbox_config>\n";
    FPid = fork();
    if (FPid == 0) {
      prctl(PR_SET_PDEATHSIG, SIGKILL);
      setenv("DISPLAY", Server.c_str(), 1);
      setenv("HOME", Home.c_str(), 1);
      setenv("XDG_CONFIG_HOME", (Home + "/.config").c_str(), 1);
      const int DevNull = open("/dev/null", O_WRONLY);
      if (DevNull >= 0) {
        dup2(DevNull, 1);
        dup2(DevNull, 2);
      }
      execlp("openbox", "openbox", "--sm-disable", static_cast<char*>(nullptr));
      _exit(127);
    }
  }
  ~TOpenbox()
  {
    if (FPid > 0) {
      kill(FPid, SIGTERM);
      waitpid(FPid, nullptr, 0);
    }
  }
  TOpenbox(const TOpenbox&) = delete;
  TOpenbox& operator=(const TOpenbox&) = delete;

  static bool Installed() { return system("command -v openbox >/dev/null 2>&1") == 0; }

private:
  pid_t FPid = -1;
};
