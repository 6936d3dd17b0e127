// "Manual Destination Entry" of the main window's context menu on a private Xvfb, used with the
// keys and the pointer (XTest) as a user types a folder: the box comes with the folder shown
// selected, so a typed path replaces it; Ctrl+A selects all, Shift+Home selects to the start,
// Ctrl+V pastes over the selection, a click places the caret, a double click selects a word, a
// drag selects, Shift with an arrow selects, a middle click pastes what was selected (the primary
// selection); Enter makes what is typed the output folder.
// Skipped when Xvfb is missing.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/vcl/EditCtrls.h"
#include "platform/vcl/Timer.h"
#include "skin/frame/SkinnedForm.h"
#include "skin/input/SkinMenu.h"
#include "skin/input/SkinMenuItem.h"
#include "skin/input/SkinPopupWindow.h"
#include "tests/app/ProgramHomeTest.h"
#include "tests/support/X11Fixture.h"

namespace {

constexpr const char* ServerVariable = "QV_MANUAL_FOLDER_X11";

constexpr const char* BoxCaption = "Manual Folder Input";

// The open input box, or null.
TCustomForm* InputBoxForm()
{
  for (int I = 0; I < Screen->GetCustomFormCount(); ++I) {
    TCustomForm* F = Screen->GetCustomForms(I);
    if (F && F->GetVisible() && F->GetCaption() == BoxCaption) return F;
  }
  return nullptr;
}

// The class library's edit of the open input box, or null.
TCustomEdit* InputBoxEdit()
{
  if (TCustomForm* F = InputBoxForm())
    for (int C = 0; C < F->GetControlCount(); ++C)
      if (auto* E = dynamic_cast<TCustomEdit*>(F->GetControl(C))) return E;
  return nullptr;
}

void PutClipboardText(const String& Text)
{
  ASSERT_TRUE(OpenClipboard(nullptr));
  EmptyClipboard();
  HGLOBAL H = GlobalAlloc(GMEM_MOVEABLE, Text.size() + 1);
  std::memcpy(GlobalLock(H), Text.c_str(), Text.size() + 1);
  GlobalUnlock(H);
  SetClipboardData(CF_TEXT, H);
  CloseClipboard();
}

class TManualFolderEntryX11 : public TX11FixtureOf<TProgramHomeTest> {};

// The shown form other than Main and the input box (the notice), or null.
TCustomForm* OtherForm(TCustomForm* Main)
{
  for (int I = 0; I < Screen->GetCustomFormCount(); ++I) {
    TCustomForm* F = Screen->GetCustomForms(I);
    if (F && F != Main && F->GetVisible() && F->GetCaption() != BoxCaption) return F;
  }
  return nullptr;
}

// Every text the controls of Parent show, one after another.
String ShownTexts(TWinControl* Parent)
{
  String All;
  for (int C = 0; C < Parent->GetControlCount(); ++C) {
    TControl* Control = Parent->GetControl(C);
    All += Control->GetText() + "\n";
    if (auto* W = dynamic_cast<TWinControl*>(Control)) All += ShownTexts(W);
  }
  return All;
}

// Opens "Manual Destination Entry" from the main window's context menu as a user does.
void OpenEntryFromTheMenu(TMainWindow* M, TXTestInput& Input, TDisplayBackend* Display)
{
  TskSkinMenu* Menu = GetSkinnedForm(M)->GetSkinMenu();
  auto OpenLevel = [&]() -> TskSkinPopupWindow* {
    TskSkinPopupWindow* Level = Menu->LastLevel();
    return Level && Level->GetVisible() ? Level : nullptr;
  };
  const TPoint Grid = M->StringGrid1->ClientToScreen(Point(60, 60));
  Input.Click(Grid.x, Grid.y, 3);
  ASSERT_TRUE(PumpDisplayUntil(Display, [&] { return OpenLevel() != nullptr; })) << "no context menu";
  TskSkinPopupWindow* Level = OpenLevel();
  TskSkinMenuItem* Entry = nullptr;
  for (int I = 0; I < Level->ItemCount(); ++I)
    if (Level->Item(I)->MenuItem->GetCaption() == "Manual Destination Entry") Entry = Level->Item(I);
  ASSERT_NE(Entry, nullptr);
  const TRect R = Entry->ObjectRect;
  const TPoint Item = Level->ClientToScreen(Point((R.left + R.right) / 2, (R.top + R.bottom) / 2));
  Input.Click(Item.x, Item.y, 1);
}

// A folder typed as a user means it, in each built-in skin: "~/" is the home folder; a relative
// path is refused with a notice and the folder stays.
class TManualFolderPathsX11 : public TManualFolderEntryX11, public testing::WithParamInterface<const char*> {};

TEST_P(TManualFolderPathsX11, AHomePathIsTheHomeFolderAndARelativePathIsRefused)
{
  const std::string Skin = GetParam();
  const std::string Variable = std::string(ServerVariable) + "_PATHS_" + Skin;
  RunOnServer(Variable.c_str(), [&](const char*, TDisplayBackend* Display) {
    setenv("QV_SKIN", Skin.c_str(), 1);
    TXTestInput& Input = XTest();
    ASSERT_TRUE(Start()) << Failure;
    SetDialogHandler(nullptr);  // the boxes themselves, not an answer of the test
    TMainWindow* M = W();
    const String Videos = Home + "Videos/";
    M->xcedit2->SetCaption(Videos);
    M->SetBounds(0, 0, M->GetWidth(), M->GetHeight());
    M->Show();
    PumpDisplay(Display, 30);
    const struct {
      const char* Typed;
      String Folder;      // the output folder afterwards
      const char* Told;   // what the notice says, "" for no notice
    } Cases[] = {
        {"~/tilde", Home + "tilde/", ""},
        {"relout", Home + "tilde/", "\"relout\" is no full path"},
        {"~/~", Home + "~/", ""},
    };
    for (const auto& C : Cases) {
      SCOPED_TRACE(C.Typed);
      // The user's hands, from a timer of the boxes' own loops: the typed path and Enter in the
      // input box, then Enter in the notice.
      bool Typed = false, Noticed = false;
      String Notice;
      const DWORD Began = GetTickCount();
      TTimer Player(nullptr);
      Player.SetInterval(50);
      Player.SetOnTimer([&](TObject*) {
        TCustomEdit* Edit = InputBoxEdit();
        if (!Typed && Edit && Edit->Focused() && Edit->GetSelText() == Edit->GetText()) {
          for (const char* K = C.Typed; *K; ++K) {
            if (*K == '~')
              Input.Key("asciitilde", TXTestInput::Shift);
            else
              Input.Key(*K == '/' ? "slash" : std::string(1, *K).c_str());
          }
          Input.Key("Return");
          Typed = true;
        } else if (Typed && !Noticed && !InputBoxForm()) {
          if (TCustomForm* Box = OtherForm(M)) {
            Notice = ShownTexts(Box);
            Input.Key("Return");
            Noticed = true;
          }
        } else if (GetTickCount() - Began > 60000) {
          Player.SetEnabled(false);
          if (TCustomForm* Box = InputBoxForm()) Box->SetModalResult(mrCancel);
          if (TCustomForm* Box = OtherForm(M)) Box->SetModalResult(mrCancel);
        }
      });
      OpenEntryFromTheMenu(M, Input, Display);
      EXPECT_TRUE(PumpDisplayUntil(Display, [&] { return Typed && !InputBoxForm() && !OtherForm(M); }))
          << "the box did not come or did not go";
      PumpDisplay(Display, 10);
      Player.SetEnabled(false);
      EXPECT_TRUE(Typed);
      EXPECT_EQ(Noticed, *C.Told != '\0') << Notice;
      if (*C.Told) {
        EXPECT_NE(Notice.find(C.Told), String::npos) << Notice;
        EXPECT_NE(Notice.find("stays \"" + C.Folder + "\""), String::npos) << Notice;
      }
      EXPECT_EQ(M->xcedit2->GetCaption(), C.Folder);
      EXPECT_EQ(M->dq->GetCells(12, M->dq->GetRow()), C.Folder);
    }
    DestroyProgramWindows();
  }, false);
}

INSTANTIATE_TEST_SUITE_P(Skins, TManualFolderPathsX11, testing::Values("controls", "frame"));

TEST_F(TManualFolderEntryX11, TheFolderIsEditedWithTheKeysThePointerAndTheClipboard)
{
  RunOnServer(ServerVariable, [&](const char*, TDisplayBackend* Display) {
    TXTestInput& Input = XTest();
    TX11Probe& Probe = this->Probe();
    ASSERT_TRUE(Start()) << Failure;
    SetDialogHandler(nullptr);  // the box itself, not an answer of the test
    TMainWindow* M = W();
    M->xcedit2->SetCaption("/home/user/Videos/");
    M->SetBounds(0, 0, M->GetWidth(), M->GetHeight());
    M->Show();
    PumpDisplay(Display, 30);
    PutClipboardText("/mnt/usb/Films");

    // The user's steps while the box is up, each once what it waits for holds, played from a
    // timer of the box's own loop; what each step sees is kept for the checks afterwards.
    TCustomEdit* Edit = nullptr;  // looked up at every tick: the box's edit while it is up
    String LastText, LastSelected;
    auto Text = [&] { return Edit ? Edit->GetText() : String(); };
    auto Selected = [&] { return Edit ? Edit->GetSelText() : String(); };
    auto Type = [&](const std::string& Keys) {
      for (char C : Keys) Input.Key(C == '/' ? "slash" : std::string(1, C).c_str());
    };
    auto At = [&](int X) { return Edit->ClientToScreen(Point(X, Edit->GetClientHeight() / 2)); };
    struct TStep {
      const char* What;
      std::function<bool()> Ready;
      std::function<void()> Act;
    };
    std::vector<String> Seen;
    const std::vector<TStep> Steps = {
        {"the box comes with the folder selected",
         [&] { return Edit->Focused() && Selected() == "/home/user/Videos/"; },
         [&] { Type("/data/films"); }},
        {"a typed path replaces the selected folder", [&] { return Text() == "/data/films"; },
         [&] {
           Input.Key("a", TXTestInput::Control);
           Type("/tv");
         }},
        {"Ctrl+A selects all", [&] { return Text() == "/tv"; }, [&] { Input.Key("Home", TXTestInput::Shift); }},
        {"Shift+Home selects to the start", [&] { return Selected() == "/tv"; },
         [&] { Input.Key("v", TXTestInput::Control); }},
        {"Ctrl+V pastes over the selection", [&] { return Text() == "/mnt/usb/Films"; },
         [&] {
           Input.Key("Home");
           const TPoint P = At(Edit->GetClientWidth() - 3);
           Input.Click(P.x, P.y, 1);
           Type("2");
         }},
        {"a click places the caret at the end", [&] { return Text() == "/mnt/usb/Films2"; },
         [&] {
           const TPoint P = At(6);
           Input.Click(P.x, P.y, 1);
           Input.Click(P.x, P.y, 1);
         }},
        {"a double click selects the word", [&] { return Selected() == "/mnt/usb/Films2"; },
         [&] {
           Input.Key("End");
           Input.Key("Left", TXTestInput::Shift);
           Input.Key("Left", TXTestInput::Shift);
         }},
        {"Shift+Left selects", [&] { return Selected() == "s2"; },
         [&] { Type("m"); }},
        {"typing replaces the selection", [&] { return Text() == "/mnt/usb/Filmm"; },
         [&] {
           const TPoint From = At(Edit->GetClientWidth() - 3), To = At(-6);  // past the start
           Probe.MoveTo(From.x, From.y);
           Probe.Press(1);
           Probe.MoveTo((From.x + To.x) / 2, To.y);
           Probe.MoveTo(To.x, To.y);
           Probe.Release(1);
         }},
        {"a drag selects", [&] { return Text() == "/mnt/usb/Filmm" && Selected() == Text(); },
         [&] { Type("/srv"); }},
        {"typing replaces the dragged selection", [&] { return Text() == "/srv"; },
         [&] {
           const TPoint P = At(Edit->GetClientWidth() - 3);
           Input.Click(P.x, P.y, 2);
         }},
        {"a middle click pastes what was selected", [&] { return Text() == "/srv/mnt/usb/Filmm"; },
         [&] { Input.Key("Return"); }},
    };
    std::size_t Next = 0;
    const DWORD Began = GetTickCount();
    TTimer Player(nullptr);
    Player.SetInterval(50);
    Player.SetOnTimer([&](TObject*) {
      TCustomForm* Box = InputBoxForm();
      if (!Box) return;
      Edit = InputBoxEdit();
      LastText = Text();
      LastSelected = Selected();
      if (Edit && Next < Steps.size() && Steps[Next].Ready()) {
        Steps[Next].Act();
        ++Next;
      } else if (GetTickCount() - Began > 60000) {
        // Given up: the box goes, so that the checks below say which step never came.
        Player.SetEnabled(false);
        Box->SetModalResult(mrCancel);
      }
    });

    // The box is opened from the main window's context menu.
    TskSkinMenu* Menu = GetSkinnedForm(M)->GetSkinMenu();
    auto OpenLevel = [&]() -> TskSkinPopupWindow* {
      TskSkinPopupWindow* Level = Menu->LastLevel();
      return Level && Level->GetVisible() ? Level : nullptr;
    };
    const TPoint Grid = M->StringGrid1->ClientToScreen(Point(60, 60));
    Input.Click(Grid.x, Grid.y, 3);
    ASSERT_TRUE(PumpDisplayUntil(Display, [&] { return OpenLevel() != nullptr; })) << "no context menu";
    TskSkinPopupWindow* Level = OpenLevel();
    TskSkinMenuItem* Entry = nullptr;
    for (int I = 0; I < Level->ItemCount(); ++I)
      if (Level->Item(I)->MenuItem->GetCaption() == "Manual Destination Entry") Entry = Level->Item(I);
    ASSERT_NE(Entry, nullptr);
    const TRect R = Entry->ObjectRect;
    const TPoint Item = Level->ClientToScreen(Point((R.left + R.right) / 2, (R.top + R.bottom) / 2));
    Input.Click(Item.x, Item.y, 1);
    // The box's loop runs inside this pump until Enter (or the give-up) ends it.
    EXPECT_TRUE(PumpDisplayUntil(Display, [&] { return Next > 0 && !InputBoxForm(); }))
        << "the box did not come or did not go";
    Player.SetEnabled(false);
    EXPECT_EQ(Next, Steps.size()) << "this step did not come: " << (Next < Steps.size() ? Steps[Next].What : "")
                                  << "; the text was \"" << LastText << "\", selected \"" << LastSelected << "\"";
    EXPECT_EQ(M->xcedit2->GetCaption(), "/srv/mnt/usb/Filmm/");
    DestroyProgramWindows();
  }, false);
}

}  // namespace
