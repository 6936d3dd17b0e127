// The editing panel and the option pages of the program's main window on a private Xvfb, used
// with the pointer and the keys (XTest): a queued row clicked and its output name edited (a "/"
// typed is cleaned), a batch rename with a letter refused by the number box, the settings shown
// and a page chosen by its tab, an option ticked with the pointer. Every settings page and the
// editing panel join the gallery as screenshots of the window.
#include <gtest/gtest.h>

#include "app/QueueEditPanel.h"
#include "core/SourceRow.h"
#include "platform/display/Screenshot.h"
#include "platform/rtl/Convert.h"
#include "skin/frame/SkinnedForm.h"
#include "skin/input/SkinMenu.h"
#include "skin/input/SkinMenuItem.h"
#include "skin/input/SkinPopupWindow.h"
#include "tests/app/ProgramHomeTest.h"
#include "tests/support/X11Fixture.h"

namespace {

constexpr const char* ServerVariable = "QV_QUEUE_EDIT_X11";

void ClickAt(TXTestInput& Input, TControl* C, const TPoint& Client)
{
  const TPoint P = C->ClientToScreen(Client);
  Input.Click(P.x, P.y, 1);
}

void ClickCentre(TXTestInput& Input, TControl* C)
{
  ClickAt(Input, C, Point(C->GetWidth() / 2, C->GetHeight() / 2));
}

TPoint Panel3Origin(TMainWindow* M) { return M->Panel3->ClientToScreen(Point(0, 0)); }

class TQueueEditX11 : public TX11FixtureOf<TProgramHomeTest> {};

TEST_F(TQueueEditX11, ARowEditedRenamedAndAnOptionTickedWithThePointerAndKeys)
{
  RunOnServer(ServerVariable, [&](const char*, TDisplayBackend* Display) {
    TXTestInput& Input = XTest();
    ASSERT_TRUE(Start()) << Failure;
    TMainWindow* M = W();
    TQueueEditPanel* P = M->QueueEdit.get();
    TskSkinStringGrid* G = M->StringGrid1;
    std::vector<String> Told;
    P->Report = [&](const String& Text) { Told.push_back(Text); };
    G->SetRowCount(4);
    for (int R = 1; R < 4; ++R) {
      G->SetCells(scNumber, R, IntToStr(R));
      G->SetCells(scType, R, "VIDEO");
      G->SetCells(scOutputName, R, "clip" + IntToStr(R));
      G->SetCells(scConvert, R, R == 2 ? "No" : "Yes");
      G->SetCells(scChapters, R, "6");
    }
    M->SetBounds(0, 0, M->GetWidth(), M->GetHeight());
    M->Show();
    PumpDisplay(Display, 30);

    // A click on row 2 loads it into the panel, which comes to the front.
    const TRect Cell = G->CellRect(scOutputName, 2);
    ClickAt(Input, G, Point((Cell.left + Cell.right) / 2, (Cell.top + Cell.bottom) / 2));
    ASSERT_TRUE(PumpDisplayUntil(Display, [&] { return P->edit2->GetText() == "clip2"; })) << P->edit2->GetText();
    EXPECT_FALSE(P->checkbox3->GetChecked());
    EXPECT_TRUE(P->scenes->GetVisible());
    const String Gallery = String(QV_TEST_BIN_DIR) + "/../app-queue-edit-panel.png";
    PumpDisplay(Display, 10);
    EXPECT_TRUE(SaveWindowPng(*Display, GetDisplayWindow(M->GetHandle()), Gallery));

    // The name typed at its end; a "/" becomes a blank with a message.
    ClickCentre(Input, P->edit2);
    ASSERT_TRUE(PumpDisplayUntil(Display, [&] { return P->edit2->Focused(); }));
    Input.Key("End");
    Input.Key("x");
    ASSERT_TRUE(PumpDisplayUntil(Display, [&] { return G->GetCells(scOutputName, 2) == "clip2x"; }))
        << G->GetCells(scOutputName, 2);
    Input.Key("slash");
    Input.Key("y");
    ASSERT_TRUE(PumpDisplayUntil(Display, [&] { return G->GetCells(scOutputName, 2) == "clip2x y"; }))
        << G->GetCells(scOutputName, 2);
    EXPECT_FALSE(Told.empty());
    // The convert flag ticked with the pointer.
    ClickAt(Input, P->checkbox3, Point(8, P->checkbox3->GetHeight() / 2));
    ASSERT_TRUE(PumpDisplayUntil(Display, [&] { return G->GetCells(scConvert, 2) == "Yes"; }));
    // The chapter spin's up button writes the chapter and ticks "Start scene:".
    TskSkinSpinEdit* Spin = P->skSkinSpinEdit2;
    const TRect Up = Spin->GetButtonRect(0);
    ClickAt(Input, Spin, Point((Up.left + Up.right) / 2, (Up.top + Up.bottom) / 2));
    ASSERT_TRUE(PumpDisplayUntil(Display, [&] { return G->GetCells(scStartAtChapter, 2) == "Yes"; }));
    EXPECT_NE(G->GetCells(scLastChapter, 2), "");

    // Batch rename: a letter typed in the number box is refused; "Rename" numbers every row.
    ClickCentre(Input, P->skSkinEdit2);
    ASSERT_TRUE(PumpDisplayUntil(Display, [&] { return P->skSkinEdit2->Focused(); }));
    Input.Key("End");
    Input.Key("a");
    Input.Key("5");
    ASSERT_TRUE(PumpDisplayUntil(Display, [&] { return P->skSkinEdit2->GetText() == "015"; }))
        << P->skSkinEdit2->GetText();
    ClickCentre(Input, P->skSkinSpeedButton19);
    ASSERT_TRUE(PumpDisplayUntil(Display, [&] { return G->GetCells(scOutputName, 3) == "tvshow s01e017"; }))
        << G->GetCells(scOutputName, 3);
    EXPECT_EQ(G->GetCells(scOutputName, 1), "tvshow s01e015");
    EXPECT_EQ(G->GetCells(scOutputName, 2), "tvshow s01e016");

    // "Global settings", then each page by its tab; every page joins the gallery.
    ClickCentre(Input, M->skSkinSpeedButton8);
    ASSERT_TRUE(PumpDisplayUntil(Display, [&] { return M->Panel13->GetVisible(); }));
    TskSkinPageControl* Pages = M->skSkinPageControl1;
    const char* const Names[] = {"general", "language", "dvd", "conversion", "automation",
                                 "version", "devices", "hastekit", "advanced"};
    for (int I = 8; I >= 0; --I) {
      const TRect Tab = Pages->TabRect(I);
      ClickAt(Input, Pages, Point((Tab.left + Tab.right) / 2, (Tab.top + Tab.bottom) / 2));
      ASSERT_TRUE(PumpDisplayUntil(Display, [&] { return Pages->GetActivePageIndex() == I; })) << Names[I];
      PumpDisplay(Display, 10);
      EXPECT_TRUE(SaveWindowPng(*Display, GetDisplayWindow(M->GetHandle()),
                                String(QV_TEST_BIN_DIR) + "/../app-settings-" + Names[I] + ".png"))
          << Names[I];
    }
    // On "General" (in front now): "Eject DVD when done" unticked with the pointer.
    ASSERT_TRUE(M->checkbox11->GetChecked());
    ClickAt(Input, M->checkbox11, Point(8, M->checkbox11->GetHeight() / 2));
    ASSERT_TRUE(PumpDisplayUntil(Display, [&] { return !M->checkbox11->GetChecked(); }));
    M->ExitApp();
    DestroyProgramWindows();
    const std::string Settings = ReadBytes(Home + ".local/share/Quelvo3/settings.txt");
    EXPECT_NE(Settings.find("DontEject\r\n"), std::string::npos) << Settings;
  }, false);
}

// The status line ends where the progress gauge starts: a long message does not run under the
// gauge, ends in "...", and its whole text is the hint over the line; a preset's "_" shows (the
// gallery keeps the bar as "app-status-line.png").
TEST_F(TQueueEditX11, ALongStatusMessageEndsBeforeTheGaugeWithItsWholeTextAsHint)
{
  RunOnServer(ServerVariable, [&](const char* Server, TDisplayBackend* Display) {
    TX11Probe& Probe = this->Probe();
    ASSERT_TRUE(Start()) << Failure;
    TMainWindow* M = W();
    M->SetBounds(0, 0, M->GetWidth(), M->GetHeight());
    M->Show();
    PumpDisplay(Display, 30);
    TControl* Gauge = M->progressbar1;
    auto Pixels = [&](TControl* C) {
      M->Repaint();
      PumpDisplay(Display, 10);
      std::vector<std::uint32_t> All, Out;
      int Wd = 0, Ht = 0;
      EXPECT_TRUE(Display->ReadPixels(GetDisplayWindow(M->GetHandle()), All, Wd, Ht));
      const TPoint S = C->ClientToScreen(Point(0, 0));
      for (int Y = S.y - M->GetTop(); Y < S.y - M->GetTop() + C->GetHeight(); ++Y)
        for (int X = S.x - M->GetLeft(); X < S.x - M->GetLeft() + C->GetWidth(); ++X)
          Out.push_back(All[static_cast<std::size_t>(Y) * static_cast<std::size_t>(Wd) + static_cast<std::size_t>(X)]);
      return Out;
    };
    M->status->SetCaption("");
    const auto Clear = Pixels(Gauge);
    const String Long =
        "Left out of the folder scan: 2 files of 1,024,000 bytes or less (perhaps samples or pictures); "
        "\"Add file(s)\" adds them one by one";
    M->status->SetCaption(Long);
    EXPECT_EQ(Pixels(Gauge), Clear) << "the message runs under the gauge";
    EXPECT_LE(M->status->ClientToScreen(Point(M->status->GetWidth(), 0)).x, Gauge->ClientToScreen(Point(0, 0)).x)
        << "the status line reaches under the gauge";
    // The line's last characters are an ellipsis: the same picture as a text cut short by hand
    // with "..." at the same place would be, so only check that the line is written to its end.
    const auto Line = Pixels(M->status);
    int RightInk = 0;
    const int LineW = M->status->GetWidth(), LineH = M->status->GetHeight();
    for (int Y = 0; Y < LineH; ++Y)
      for (int X = LineW - 24; X < LineW; ++X)
        RightInk += Line[static_cast<std::size_t>(Y * LineW + X)] != Line[static_cast<std::size_t>(LineW - 1)];
    EXPECT_GT(RightInk, 0) << "the long line shows nothing at its end";
    EXPECT_EQ(M->status->GetCaption(), Long);

    // The hint over the line is the whole message.
    String Hinted;
    Application->OnShowHint = [&](String& HintStr, bool&, THintInfo&) { Hinted = HintStr; };
    const TPoint Over = M->status->ClientToScreen(Point(40, M->status->GetHeight() / 2));
    Probe.MoveTo(Over.x, Over.y);
    EXPECT_TRUE(PumpDisplayUntil(Display, [&] { return Hinted == Long; })) << "hint: " << Hinted;
    Application->OnShowHint = nullptr;

    // A "_" shows: the text with one at its end looks different from the text without it (the
    // characters before it stay where they are).
    M->status->SetCaption("Preset 3gp1");
    const auto Blank = Pixels(M->status);
    M->status->SetCaption("Preset 3gp1_");
    const auto Underscore = Pixels(M->status);
    EXPECT_NE(Blank, Underscore) << "the \"_\" does not show";
    M->status->SetCaption(Long);
    PumpDisplay(Display, 10);
    const TPoint Bar = Panel3Origin(M);
    EXPECT_EQ(0, system(("import -display " + std::string(Server) + " -window root -crop " +
                         std::to_string(M->Panel3->GetWidth()) + "x" + std::to_string(M->Panel3->GetHeight()) + "+" +
                         std::to_string(Bar.x) + "+" + std::to_string(Bar.y) + " +repage '" +
                         std::string(QV_TEST_BIN_DIR) + "/../app-status-line.png' 2>/dev/null")
                            .c_str()));
    DestroyProgramWindows();
  }, false);
}

// The right button acts on the row under the pointer: with row 1 selected, a right click on row 2
// of the source queue selects row 2, and "Remove from queue" of the menu it opens removes row 2;
// in the job list the right click selects its row the same way. A right click inside a selection
// of several rows keeps them all.
TEST_F(TQueueEditX11, ARightClickSelectsTheRowUnderThePointerBeforeItsMenuActs)
{
  RunOnServer(ServerVariable, [&](const char*, TDisplayBackend* Display) {
    TXTestInput& Input = XTest();
    ASSERT_TRUE(Start()) << Failure;
    TMainWindow* M = W();
    TskSkinStringGrid* G = M->StringGrid1;
    G->SetRowCount(4);
    for (int R = 1; R < 4; ++R) {
      G->SetCells(scNumber, R, IntToStr(R));
      G->SetCells(scType, R, "VIDEO");
      G->SetCells(scOutputName, R, "clip" + IntToStr(R));
      G->SetCells(scConvert, R, "Yes");
    }
    M->SetBounds(0, 0, M->GetWidth(), M->GetHeight());
    M->Show();
    PumpDisplay(Display, 30);
    auto CellCentre = [](TskSkinStringGrid* Grid, int Col, int Row) {
      const TRect R = Grid->CellRect(Col, Row);
      return Grid->ClientToScreen(Point((R.left + R.right) / 2, (R.top + R.bottom) / 2));
    };
    TskSkinMenu* Menu = GetSkinnedForm(M)->GetSkinMenu();
    auto OpenLevel = [&]() -> TskSkinPopupWindow* {
      TskSkinPopupWindow* Level = Menu->LastLevel();
      return Level && Level->GetVisible() ? Level : nullptr;
    };

    TPoint P = CellCentre(G, scOutputName, 1);
    Input.Click(P.x, P.y, 1);
    ASSERT_TRUE(PumpDisplayUntil(Display, [&] { return G->GetRow() == 1; }));
    P = CellCentre(G, scOutputName, 2);
    Input.Click(P.x, P.y, 3);
    ASSERT_TRUE(PumpDisplayUntil(Display, [&] { return OpenLevel() != nullptr; })) << "no context menu";
    EXPECT_EQ(G->GetSelection().Top, 2);
    EXPECT_EQ(G->GetSelection().Bottom, 2);
    TskSkinPopupWindow* Level = OpenLevel();
    TskSkinMenuItem* Remove = nullptr;
    for (int I = 0; I < Level->ItemCount(); ++I)
      if (Level->Item(I)->MenuItem->GetCaption() == "Remove from queue") Remove = Level->Item(I);
    ASSERT_NE(Remove, nullptr);
    const TRect R = Remove->ObjectRect;
    const TPoint At = Level->ClientToScreen(Point((R.left + R.right) / 2, (R.top + R.bottom) / 2));
    Input.Click(At.x, At.y, 1);
    ASSERT_TRUE(PumpDisplayUntil(Display, [&] { return G->GetRowCount() == 3; })) << "nothing was removed";
    EXPECT_EQ(G->GetCells(scOutputName, 1), "clip1");
    EXPECT_EQ(G->GetCells(scOutputName, 2), "clip3") << "another row than the one clicked went";
    PumpDisplayUntil(Display, [&] { return OpenLevel() == nullptr; });

    // Both rows selected: a right click on one of them keeps the two.
    P = CellCentre(G, scOutputName, 1);
    Input.Click(P.x, P.y, 1);
    ASSERT_TRUE(PumpDisplayUntil(Display, [&] { return G->GetRow() == 1; }));
    P = CellCentre(G, scOutputName, 2);
    Input.Click(P.x, P.y, 1, TXTestInput::Shift);
    ASSERT_TRUE(PumpDisplayUntil(Display, [&] { return G->GetSelection().Bottom == 2; }));
    ASSERT_EQ(G->GetSelection().Top, 1);
    Input.Click(P.x, P.y, 3);
    ASSERT_TRUE(PumpDisplayUntil(Display, [&] { return OpenLevel() != nullptr; }));
    EXPECT_EQ(G->GetSelection().Top, 1);
    EXPECT_EQ(G->GetSelection().Bottom, 2);
    Input.Key("Escape");
    PumpDisplayUntil(Display, [&] { return OpenLevel() == nullptr; });

    // The job list.
    TskSkinStringGrid* J = M->convertgrid;
    J->SetRowCount(3);
    J->SetCells(0, 1, "00001");
    J->SetCells(0, 2, "00002");
    M->g2->BringToFront();
    PumpDisplay(Display, 10);
    P = CellCentre(J, 0, 1);
    Input.Click(P.x, P.y, 1);
    ASSERT_TRUE(PumpDisplayUntil(Display, [&] { return J->GetRow() == 1; }));
    P = CellCentre(J, 0, 2);
    Input.Click(P.x, P.y, 3);
    EXPECT_TRUE(PumpDisplayUntil(Display, [&] { return J->GetRow() == 2; })) << "the job list kept row 1";
    Input.Key("Escape");
    PumpDisplay(Display, 10);
    DestroyProgramWindows();
  }, false);
}

}  // namespace
