// A test body on a private Xvfb under openbox, in one of the program's built-in skins: for the
// tests of what the program's managed windows do (maximised and restored, their menus, their
// hints). RunOnManagedXvfbChild runs the test again as a child on its own server, as
// RunOnXvfbChild does; in the child the skin is chosen (QV_SKIN), a probe is connected and openbox
// owns the screen before Body runs, so every such test starts from the same desktop.
//
//   TEST_P(TSomethingX11, Does)
//   {
//     if (!TOpenbox::Installed()) GTEST_SKIP() << "openbox is not installed";
//     const TXvfbChild Where = RunOnManagedXvfbChild("QV_SOMETHING_X11_", GetParam(), Dir + "wm",
//         [&](const char* Server, TDisplayBackend* Display, TX11Probe& Probe) { ... });
//     if (Where == TXvfbChild::NoServer) GTEST_SKIP() << "Xvfb is not available";
//   }
#pragma once

#include <stdlib.h>

#include <functional>
#include <string>

#include "tests/support/Openbox.h"
#include "tests/support/X11Probe.h"
#include "tests/support/XvfbChildRun.h"

using TManagedXvfbBody = std::function<void(const char* Server, TDisplayBackend* Display, TX11Probe& Probe)>;

// VariablePrefix + Skin names the server's variable, so each skin's run is a child of its own.
// WmHome is openbox's home (its configuration); it ends with the body.
inline TXvfbChild RunOnManagedXvfbChild(const std::string& VariablePrefix, const std::string& Skin,
                                        const std::string& WmHome, const TManagedXvfbBody& Body,
                                        bool QuietStdout = true)
{
  const std::string Variable = VariablePrefix + Skin;
  return RunOnXvfbChild(Variable.c_str(), [&](const char* Server, TDisplayBackend* Display) {
    setenv("QV_SKIN", Skin.c_str(), 1);
    TX11Probe Probe(Server);
    ASSERT_TRUE(Probe.Connected());
    TOpenbox Wm(Server, WmHome);
    ASSERT_TRUE(PumpDisplayUntil(Display, [&] { return Probe.SelectionOwned("WM_S0"); })) << "openbox did not start";
    Body(Server, Display, Probe);
  }, QuietStdout);
}
