// The set-up of a test on a private X server (Xvfb) that looks at the server from outside: the
// server itself, a second connection that looks at the screen (TX11Probe), XTest input, a real
// window manager (openbox) and the processes a test starts there (the program as its own
// process); the test is skipped where Xvfb or a program it needs is missing. Free of the class
// library's headers, so that a test of the X11 backend may include Xlib beside it; X11Fixture.h
// adds the runs of a test's own windows on the server.
//
//   class TSomethingX11 : public TX11ServerFixtureOf<TTempDirTest> {};
//   TEST_F(TSomethingX11, Does)
//   {
//     if (!Needs({"openbox"}) || !UseServer()) return;
//     ASSERT_TRUE(StartWindowManager(Dir + "wm")) << "openbox did not start";
//     auto Program = StartOnServer(ProgramEnvironment(Home, Dir + "run"), {QV_PROGRAM});
//     ...
//   }
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "tests/platform/display/XvfbServer.h"
#include "tests/support/Openbox.h"
#include "tests/support/ShellCommands.h"
#include "tests/support/X11Probe.h"
#include "tests/support/X11TestChild.h"
#include "tests/support/XTestInput.h"

template <class Base>
class TX11ServerFixtureOf : public Base {
protected:
  // Whether every one of Programs is installed; where one is not, the test is skipped.
  bool Needs(std::initializer_list<const char*> Programs)
  {
    for (const char* Program : Programs)
      if (!qvtest::IsInstalled(Program)) {
        Skip(std::string(Program) + " is not installed");
        return false;
      }
    return true;
  }

  // The private server (Server): false, with the test skipped, where Xvfb cannot start here.
  bool UseServer()
  {
    Server = TXvfbServer::Display();
    if (Server.empty()) Skip("Xvfb is not available");
    return !Server.empty();
  }

  // The connection that looks at the screen (made on first use; the test fails without it).
  TX11Probe& Probe()
  {
    if (!FProbe) {
      FProbe = std::make_unique<TX11Probe>(Server.c_str());
      EXPECT_TRUE(FProbe->Connected()) << "no connection to " << Server;
    }
    return *FProbe;
  }
  // Keys and clicks played on the server (made on first use; the test fails without it).
  TXTestInput& XTest()
  {
    if (!FInput) {
      FInput = std::make_unique<TXTestInput>(Server.c_str());
      EXPECT_TRUE(FInput->Ok()) << "no XTest on " << Server;
    }
    return *FInput;
  }

  // openbox on the server with its home (its configuration) in Home, waited for until it owns
  // the screen; false when it did not in time. With FocusNew false it gives no new window the
  // focus by itself (see Openbox.h). It ends with the test, or with StopWindowManager.
  bool StartWindowManager(const std::string& Home, bool FocusNew = true)
  {
    FWindowManager = std::make_unique<TOpenbox>(Server, Home, FocusNew);
    return WaitUntil(30, [&] { return Probe().SelectionOwned("WM_S0"); });
  }
  void StopWindowManager() { FWindowManager.reset(); }

  // A process started on the server with Env on top of this one's environment, its output to the
  // file Output where given (see X11TestChild.h); killed by its id at the end unless it has ended.
  std::unique_ptr<qvtest::TChild> StartOnServer(const std::vector<std::string>& Env, const std::vector<std::string>& Argv,
                                                const std::string& Output = {})
  {
    return std::make_unique<qvtest::TChild>(Server, Env, Argv, Output);
  }
  // The environment of the program started with a home of its own: HOME and the XDG data and
  // config folders under Home (ending in "/"), its runtime folder Runtime, the X11 display.
  static std::vector<std::string> ProgramEnvironment(const std::string& Home, const std::string& Runtime)
  {
    return {"HOME=" + Home, "XDG_DATA_HOME=" + Home + ".local/share", "XDG_CONFIG_HOME=" + Home + ".config",
            "XDG_RUNTIME_DIR=" + Runtime, "QV_DISPLAY=x11"};
  }
  // The largest of the windows that the process Pid shows on the screen (a program's main
  // window), 0 when it shows none; the others go to Others when given.
  std::uint64_t LargestWindowOf(long Pid, std::vector<std::uint64_t>* Others = nullptr)
  {
    std::uint64_t Largest = 0;
    int Area = 0;
    if (Others) Others->clear();
    for (std::uint64_t W : Probe().WindowsOfProcess(Pid)) {
      int L = 0, T = 0, R = 0, B = 0;
      if (!Probe().Bounds(W, L, T, R, B)) continue;
      if ((R - L) * (B - T) > Area) {
        if (Largest && Others) Others->push_back(Largest);
        Largest = W;
        Area = (R - L) * (B - T);
      } else if (Others) {
        Others->push_back(W);
      }
    }
    return Largest;
  }

  // Waits up to Seconds until Done holds (in a run of the test's own windows on the server,
  // handling their messages meanwhile); answers whether it did.
  bool WaitUntil(int Seconds, const std::function<bool()>& Done)
  {
    return FWait ? FWait(Seconds, Done) : qvtest::WaitFor(Seconds, Done);
  }

  // ":N" of the server.
  std::string Server;
  // How WaitUntil waits, where not by looking every 20 ms (X11Fixture.h's runs set it).
  std::function<bool(int Seconds, const std::function<bool()>& Done)> FWait;

  static void Skip(const std::string& Why) { GTEST_SKIP() << Why; }

private:

  // The window manager ends before the connections that watch it.
  std::unique_ptr<TX11Probe> FProbe;
  std::unique_ptr<TXTestInput> FInput;
  std::unique_ptr<TOpenbox> FWindowManager;
};
