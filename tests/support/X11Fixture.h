// The one set-up of the tests on a private X server (Xvfb), for a test that runs windows of its own
// there: everything of X11ServerFixture.h (the server, the probe, XTest input, openbox, the
// processes started there), and the run of the test's body as a child process on the server,
// where its windows get an X11 display backend of their own (see XvfbChildRun.h). In that child
// Server, Probe() and XTest() are those of the run, and WaitUntil handles the windows' messages
// while it waits.
//
//   class TSomethingX11 : public TX11FixtureOf<TProgramHomeTest> {};
//   TEST_F(TSomethingX11, Does)
//   {
//     RunOnServer("QV_SOMETHING_X11", [&](const char* Server, TDisplayBackend* Display) { ... });
//   }
#pragma once

#include <stdlib.h>

#include <functional>
#include <string>

#include "tests/support/TempDirTest.h"
#include "tests/support/X11ServerFixture.h"
#include "tests/support/XvfbChildRun.h"

using TManagedXvfbBody = std::function<void(const char* Server, TDisplayBackend* Display, TX11Probe& Probe)>;

template <class Base = TTempDirTest>
class TX11FixtureOf : public TX11ServerFixtureOf<Base> {
protected:
  // Body run as a child process on the private server (RunOnXvfbChild), the test skipped where
  // Xvfb cannot start here. Variable names the server in the child's environment.
  TXvfbChild RunOnServer(const std::string& Variable, const TXvfbBody& Body, bool QuietStdout = true)
  {
    const TXvfbChild Where = RunOnXvfbChild(Variable.c_str(), [&](const char* ChildServer, TDisplayBackend* Display) {
      this->Server = ChildServer;
      this->FWait = [Display](int Seconds, const std::function<bool()>& Done) { return PumpFor(Display, Seconds, Done); };
      Body(ChildServer, Display);
    }, QuietStdout);
    if (Where == TXvfbChild::NoServer) this->Skip("Xvfb is not available");
    return Where;
  }

  // Body run as RunOnServer runs it, in one of the program's built-in skins (QV_SKIN) on a desktop
  // that openbox owns (its home in WmHome) before Body starts: for the tests of what the program's
  // managed windows do. VariablePrefix + Skin names the server's variable, so each skin's run is
  // a child of its own. Skipped without openbox.
  TXvfbChild RunOnManagedServer(const std::string& VariablePrefix, const std::string& Skin, const std::string& WmHome,
                                const TManagedXvfbBody& Body, bool QuietStdout = true)
  {
    if (!this->Needs({"openbox"})) return TXvfbChild::NoServer;
    return RunOnServer(VariablePrefix + Skin, [&](const char* ChildServer, TDisplayBackend* Display) {
      setenv("QV_SKIN", Skin.c_str(), 1);
      ASSERT_TRUE(this->StartWindowManager(WmHome)) << "openbox did not start";
      Body(ChildServer, Display, this->Probe());
    }, QuietStdout);
  }
};

using TX11Fixture = TX11FixtureOf<>;
