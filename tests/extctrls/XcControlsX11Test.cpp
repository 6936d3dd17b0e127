// The extended panels and speed buttons on a private X server: a player drawing into a panel's
// native window under overlay panels (the preview window's layout), and the gallery of the
// controls' looks. Both save a screenshot in the build folder.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "extctrls/XcPanel.h"
#include "extctrls/XcSpeedButton.h"
#include "platform/display/Screenshot.h"
#include "platform/rtl/Files.h"
#include "platform/vcl/Menus.h"
#include "tests/support/X11Fixture.h"

// Declared here so Start can copy the running process's environment into the child's.
extern char** environ;

namespace {

// Screenshots go to the folder one level above the test binaries, so they can be found after the
// run; QV_TEST_BIN_DIR comes from the build.
const String GalleryDir = String(QV_TEST_BIN_DIR) + "/../";

// Starts a program found on PATH with Args and the extra environment; answers its id (-1 on failure).
pid_t Start(const std::vector<std::string>& Args, const std::vector<std::string>& Env)
{
  // The argv array points into Args' strings, so Args must outlive the spawn call; exec needs the
  // closing nullptr.
  std::vector<char*> Argv;
  for (const auto& A : Args) Argv.push_back(const_cast<char*>(A.c_str()));
  Argv.push_back(nullptr);
  // Env entries come first and each inherited variable follows unless Env already names it, so Env
  // wins. Example: with Env {"DISPLAY=:5"} and a parent holding DISPLAY=:0 and PATH, the child
  // gets DISPLAY=:5 and the parent's PATH.
  std::vector<std::string> EnvCopy = Env;
  for (char** E = environ; *E; ++E) {
    const std::string Entry = *E;
    const std::string Name = Entry.substr(0, Entry.find('='));
    bool Replaced = false;
    // A prefix test on "Name=", so a variable whose name merely starts with Name is not taken as a
    // replacement.
    for (const auto& X : Env) Replaced = Replaced || X.rfind(Name + "=", 0) == 0;
    if (!Replaced) EnvCopy.push_back(Entry);
  }
  std::vector<char*> Envp;
  for (const auto& E : EnvCopy) Envp.push_back(const_cast<char*>(E.c_str()));
  Envp.push_back(nullptr);
  posix_spawn_file_actions_t Actions;
  posix_spawn_file_actions_init(&Actions);
  // All three standard streams of the child read from and write to /dev/null, keeping its output
  // out of the test log and its input off the terminal.
  posix_spawn_file_actions_addopen(&Actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&Actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&Actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t Pid = -1;
  // posix_spawnp looks Argv[0] up on PATH; a nonzero result means no child was made, and the
  // caller gets -1.
  const int Rc = posix_spawnp(&Pid, Argv[0], &Actions, nullptr, Argv.data(), Envp.data());
  posix_spawn_file_actions_destroy(&Actions);
  return Rc == 0 ? Pid : -1;
}

// Answers the exit code, or -1 when the program could not be started or did not end by exiting
// (for example when a signal killed it).
int RunToEnd(const std::vector<std::string>& Args)
{
  const pid_t Pid = Start(Args, {});
  if (Pid < 0) return -1;
  int Status = 0;
  waitpid(Pid, &Status, 0);
  return WIFEXITED(Status) ? WEXITSTATUS(Status) : -1;
}

// A glyph: an arrow in Colour on the transparent fuchsia, Size x Size.
TBitmap* ArrowGlyph(int Size, TColor Colour, int Direction)
{
  // The caller owns the returned bitmap. Q = Size/4 insets the triangle from every edge; for Size
  // 30, M = 15 and Q = 7, so "up" is (15,7), (23,23), (7,23). Directions 0 to 2 are up, down and
  // left, and any other value draws right.
  auto* B = new TBitmap();
  B->SetPixelFormat(pf24bit);
  B->SetSize(Size, Size);
  TCanvas* C = B->GetCanvas();
  C->GetBrush()->SetColor(clFuchsia);
  C->FillRect(TRect{0, 0, Size, Size});
  C->GetBrush()->SetColor(Colour);
  C->GetPen()->SetColor(Colour);
  const int M = Size / 2, Q = Size / 4;
  std::vector<TPoint> P;
  switch (Direction) {
    case 0: P = {Point(M, Q), Point(Size - Q, Size - Q), Point(Q, Size - Q)}; break;   // up
    case 1: P = {Point(Q, Q), Point(Size - Q, Q), Point(M, Size - Q)}; break;           // down
    case 2: P = {Point(Q, M), Point(Size - Q, Q), Point(Size - Q, Size - Q)}; break;   // left
    default: P = {Point(Q, Q), Point(Size - Q, M), Point(Q, Size - Q)}; break;         // right
  }
  C->Polygon(P);
  return B;
}

// Pixels are row-major, so the index is Y*W+X; for W = 360 the point (180,130) is 46980. X and Y
// must lie inside the image. The top byte is forced on so comparisons do not depend on the alpha
// that ReadPixels leaves.
std::uint32_t At(const std::vector<std::uint32_t>& Pixels, int W, int X, int Y)
{
  return Pixels[static_cast<std::size_t>(Y) * static_cast<std::size_t>(W) + static_cast<std::size_t>(X)] | 0xFF000000u;
}

// The preview window's layout: a black video panel with four crop-edge panels above it, and the
// crop buttons below. Everything belongs to Form.
struct TPreviewLayout {
  // The panel whose native window id is given to the player.
  TXcPanel* Video = nullptr;
  // In EdgeRects order: top, bottom, left, right.
  TXcPanel* Edges[4] = {};
  // Holds the glyph bitmaps handed to the buttons, so those pointers stay valid as long as the
  // layout; in PlayIntoPanel the layout ends after the form is deleted.
  std::vector<std::unique_ptr<TBitmap>> Glyphs;

  explicit TPreviewLayout(TForm* Form)
  {
    // Base sits at the form's origin, so its coordinates equal form coordinates. Video covers
    // 20..340 x 10..250, and the four 20- or 24-pixel strips on its edges leave 44..316 x 30..230
    // uncovered.
    auto* Base = new TXcPanel(Form);
    Base->SetParent(Form);
    Base->SetBevelOuter(bvNone);
    Base->SetBounds(0, 0, 360, 260);
    Video = new TXcPanel(Form);
    Video->SetParent(Base);
    Video->SetBevelOuter(bvNone);
    Video->SetColor(clBlack);
    Video->SetBounds(20, 10, 320, 240);
    const TRect EdgeRects[4] = {TRect{20, 10, 340, 30}, TRect{20, 230, 340, 250}, TRect{20, 10, 44, 250},
                                TRect{316, 10, 340, 250}};
    // The edges are made after Video as its siblings; the pixel checks in PlayIntoPanel expect
    // them drawn above the video.
    for (int I = 0; I < 4; ++I) {
      Edges[I] = new TXcPanel(Form);
      Edges[I]->SetParent(Base);
      Edges[I]->SetBevelOuter(bvNone);
      Edges[I]->SetColor(clMedGray);
      Edges[I]->SetFlatBorder(true);
      Edges[I]->SetFlatBorderColor(clRed);
      Edges[I]->SetBorderWidth(1);
      Edges[I]->SetBoundsRect(EdgeRects[I]);
    }
    auto* Buttons = new TXcPanel(Form);
    Buttons->SetParent(Form);
    Buttons->SetBevelOuter(bvNone);
    Buttons->SetBounds(180, 265, 170, 40);
    for (int I = 0; I < 4; ++I) {
      auto* B = new TXcSpeedButton(Form);
      B->SetParent(Buttons);
      B->SetBounds(I * 42, 5, 40, 30);
      Glyphs.emplace_back(ArrowGlyph(30, clNavy, I));
      B->SetGlyph(Glyphs.back().get());
    }
  }
};

void PlayIntoPanel(const char* Server, TDisplayBackend* Display)
{
  // mkdtemp replaces the XXXXXX in place, which is why the string's own writable buffer is passed.
  std::string Dir = testing::TempDir() + "xcpanel-XXXXXX";
  ASSERT_NE(mkdtemp(Dir.data()), nullptr);
  const std::string Clip = Dir + "/clip.avi";
  // ffmpeg's lavfi testsrc makes a 6-second moving test picture at 25 frames a second, the same
  // 320x240 size as the video panel.
  ASSERT_EQ(RunToEnd({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=320x240:rate=25", "-t", "6",
                      "-c:v", "mpeg4", "-q:v", "4", Clip}),
            0);

  auto* Form = new TForm(nullptr);
  Form->SetBorderStyle(bsNone);
  Form->SetCaption("Preview");
  Form->SetBounds(0, 0, 360, 310);
  TPreviewLayout Layout(Form);
  Form->Show();
  // The display is pumped once so the form is mapped before the panel's window id is asked for,
  // and once more so any window created by that request is processed.
  PumpDisplay(Display, 10);
  const std::uint64_t Wid = Layout.Video->NativeWindowId();
  ASSERT_NE(Wid, 0u);
  PumpDisplay(Display, 10);

  const TDisplayWindow Top = GetDisplayWindow(Form->GetHandle());
  std::vector<std::uint32_t> Before, First, Second;
  int W = 0, H = 0;
  // Before is taken while only the black panel is there; ReadPixels also sets W and H, which At
  // needs.
  ASSERT_TRUE(Display->ReadPixels(Top, Before, W, H));
  // The video area (form coordinates 44..316 x 30..230 are not under an overlay).
  const TRect Area{50, 36, 310, 224};
  // Samples every second pixel of Area: 130 columns by 94 rows, 12220 points. Area lies 6 pixels
  // inside the uncovered region, so the overlay borders never count.
  auto Differ = [&](const std::vector<std::uint32_t>& A, const std::vector<std::uint32_t>& B) {
    int Count = 0;
    for (int Y = Area.top; Y < Area.bottom; Y += 2)
      for (int X = Area.left; X < Area.right; X += 2) Count += At(A, W, X, Y) != At(B, W, X, Y);
    return Count;
  };
  // (180,130) is the middle of the video panel.
  EXPECT_EQ(At(Before, W, 180, 130), 0xFF000000u);  // black before the player draws

  // mplayer's -wid draws into the given existing window. -loop 0 repeats the clip until the player
  // is killed, so the picture keeps changing. HOME points at the temporary folder, so anything the
  // player writes under its home is removed with it.
  const pid_t Player =
      Start({"mplayer", "-really-quiet", "-nolirc", "-noconsolecontrols", "-nosound", "-vo", "x11", "-wid",
             std::to_string(Wid), "-loop", "0", Clip},
            {"DISPLAY=" + std::string(Server), "HOME=" + Dir});
  ASSERT_GT(Player, 0);
  bool Playing = false;
  // Up to 100 rounds of pumping; playing is taken to have started once more than 100 of the 12220
  // samples differ from the black frame.
  for (int I = 0; I < 100 && !Playing; ++I) {
    PumpDisplay(Display, 10);
    ASSERT_TRUE(Display->ReadPixels(Top, First, W, H));
    Playing = Differ(Before, First) > 100;
  }
  EXPECT_TRUE(Playing) << "the player drew nothing into the panel's window";
  // Sixty more pumps later, at least 11 samples must differ from First, showing frames keep
  // arriving rather than one still picture.
  PumpDisplay(Display, 60);
  ASSERT_TRUE(Display->ReadPixels(Top, Second, W, H));
  EXPECT_GT(Differ(First, Second), 10) << "the picture does not move";

  // The overlays stay above the video: grey faces with red borders.
  EXPECT_EQ(At(Second, W, 180, 20), 0xFFA0A0A4u);
  // y = 10 is the first row of the top edge panel, so this pixel is its 1-pixel flat border.
  EXPECT_EQ(At(Second, W, 180, 10), 0xFFFF0000u);
  EXPECT_EQ(At(Second, W, 30, 130), 0xFFA0A0A4u);
  EXPECT_EQ(At(Second, W, 330, 130), 0xFFA0A0A4u);
  EXPECT_EQ(At(Second, W, 180, 240), 0xFFA0A0A4u);

  // Hiding an overlay uncovers the video beneath it.
  Layout.Edges[0]->SetVisible(false);
  // After the top edge is hidden, (180,20), which lay on its grey face, must show something else
  // from the video window.
  PumpDisplay(Display, 60);
  std::vector<std::uint32_t> Uncovered;
  ASSERT_TRUE(Display->ReadPixels(Top, Uncovered, W, H));
  EXPECT_NE(At(Uncovered, W, 180, 20), 0xFFA0A0A4u);
  // The edge is shown again so the saved screenshot has the full layout.
  Layout.Edges[0]->SetVisible(true);
  PumpDisplay(Display, 60);

  const String Png = GalleryDir + "extctrls-preview.png";
  // The old file is deleted first so a screenshot left from an earlier run cannot pass for this
  // one.
  DeleteFile(Png);
  EXPECT_TRUE(SaveWindowPng(*Display, Top, Png));

  // The player is stopped and reaped before the form, and with it the window it draws into, is
  // destroyed.
  kill(Player, SIGTERM);
  int Status = 0;
  waitpid(Player, &Status, 0);
  delete Form;
  // Handles the messages the destruction leaves queued before the next test runs.
  Application->ProcessMessages();
  std::filesystem::remove_all(Dir);
}

class XcPanelX11 : public TX11Fixture {};

TEST_F(XcPanelX11, PlayerDrawsIntoThePanelUnderItsOverlays)
{
  // Runs only when Needs answers true for both programs.
  if (Needs({"mplayer", "ffmpeg"})) RunOnServer("QV_XCPANEL_PLAYER_X11", PlayIntoPanel);
}

// A video panel that starts hidden (the title picker's) has its window as soon as its id is
// asked for, so a player can be started before the panel shows; while hidden it covers nothing
// of what lies where it will be, and once shown what the player draws appears.
void HiddenPanelWindow(const char* Server, TDisplayBackend* Display)
{
  // The panel covers 20..180 x 20..140 of a 200x160 form, so (100,80) is its middle and (10,10) is
  // on the form's own face.
  auto* Form = new TForm(nullptr);
  Form->SetBorderStyle(bsNone);
  Form->SetColor(clBtnFace);
  Form->SetBounds(0, 0, 200, 160);
  auto* Video = new TXcPanel(Form);
  Video->SetParent(Form);
  Video->SetBevelOuter(bvNone);
  Video->SetColor(clBlack);
  Video->SetBounds(20, 20, 160, 120);
  Video->SetVisible(false);
  Form->Show();
  PumpDisplay(Display, 10);
  const std::uint64_t Wid = Video->NativeWindowId();
  ASSERT_NE(Wid, 0u) << "a hidden panel gives no window to draw into";
  // A helper program built with the tests; it is given a window id and a colour.
  const std::string Fill = String(QV_TEST_BIN_DIR) + "/qv_x11fill";
  const std::string Env = "DISPLAY=" + std::string(Server);
  // Status starts at -1 so that, when the helper cannot be started, WIFEXITED is false and the
  // lambda answers -1.
  auto FillGreen = [&] {
    const pid_t Pid = Start({Fill, std::to_string(Wid), "00ff00"}, {Env});
    int Status = -1;
    if (Pid > 0) waitpid(Pid, &Status, 0);
    return WIFEXITED(Status) ? WEXITSTATUS(Status) : -1;
  };
  const TDisplayWindow Top = GetDisplayWindow(Form->GetHandle());
  std::vector<std::uint32_t> Pixels;
  int W = 0, H = 0;
  EXPECT_EQ(FillGreen(), 0);
  PumpDisplay(Display, 10);
  ASSERT_TRUE(Display->ReadPixels(Top, Pixels, W, H));
  // While the panel is hidden, the green drawn into its window must not show where the panel will
  // appear.
  EXPECT_NE(At(Pixels, W, 100, 80), 0xFF00FF00u) << "the hidden panel's window shows";
  // Asking again gives the same window, so a player started on the hidden panel keeps drawing into
  // it.
  EXPECT_EQ(Video->NativeWindowId(), Wid);

  Video->SetVisible(true);
  PumpDisplay(Display, 10);
  // Showing the panel must not replace its window.
  EXPECT_EQ(Video->NativeWindowId(), Wid);
  // The window is filled again after showing, and the checks read what the shown window displays.
  EXPECT_EQ(FillGreen(), 0);
  PumpDisplay(Display, 10);
  ASSERT_TRUE(Display->ReadPixels(Top, Pixels, W, H));
  EXPECT_EQ(At(Pixels, W, 100, 80), 0xFF00FF00u);
  // (10,10) is outside the panel, so the fill must stay within the panel's window.
  EXPECT_NE(At(Pixels, W, 10, 10), 0xFF00FF00u);
  delete Form;
  Application->ProcessMessages();
}

TEST_F(XcPanelX11, AHiddenPanelHasItsWindowBeforeItShows)
{
  RunOnServer("QV_XCPANEL_HIDDEN_X11", HiddenPanelWindow);
}

// ---- The gallery ----

void ShowGallery(const char*, TDisplayBackend* Display)
{
  // The gallery's coordinates below assume this 640x420 borderless form.
  auto* Form = new TForm(nullptr);
  Form->SetBorderStyle(bsNone);
  Form->SetCaption("Extended controls");
  Form->SetColor(clBtnFace);
  Form->SetBounds(0, 0, 640, 420);
  // Declared before any button takes a glyph, and it ends after the form is deleted, so every
  // glyph outlives its button.
  std::vector<std::unique_ptr<TBitmap>> Glyphs;
  // Form owns every panel, so deleting it frees them all, while Parent chooses where each one
  // shows (Backdrop and Arranging hold child panels).
  auto Panel = [&](TWinControl* Parent, int X, int Y, int W, int H, const char* Caption) {
    auto* P = new TXcPanel(Form);
    P->SetParent(Parent);
    P->SetBounds(X, Y, W, H);
    P->SetCaption(Caption);
    return P;
  };
  // Row 1: bevels, flat borders, captions.
  Panel(Form, 10, 10, 110, 40, "raised");
  Panel(Form, 130, 10, 110, 40, "lowered")->SetBevelOuter(bvLowered);
  auto* Flat = Panel(Form, 250, 10, 110, 40, "flat border 3");
  Flat->SetFlatBorder(true);
  Flat->SetFlatBorderColor(clRed);
  Flat->SetBorderWidth(3);
  auto* Multi = Panel(Form, 370, 10, 120, 40, "a word-wrapped caption over two lines");
  Multi->SetMultiLine(true);
  auto* Right = Panel(Form, 500, 10, 130, 40, "right caption");
  Right->SetAlignment(taRightJustify);
  // Row 2: hot look, grip, transparency, disabled.
  auto* Hot = Panel(Form, 10, 60, 110, 40, "hot");
  Hot->SetHotTrack(true);
  Hot->GetHotTrackOptions()->SetEnabled(true);
  Hot->GetHotTrackOptions()->SetFrameVisible(true);
  Hot->GetHotTrackOptions()->SetColor(clInfoBk);
  // Sending CM_MOUSEENTER directly gives the hot look without a real pointer over the panel.
  Hot->Perform(CM_MOUSEENTER, 0, 0);
  auto* Grip = Panel(Form, 130, 60, 110, 40, "sizeable");
  Grip->SetSizeable(true);
  auto* Backdrop = Panel(Form, 250, 60, 110, 40, "");
  Backdrop->SetColor(clTeal);
  // A child of the teal Backdrop, so its transparency shows teal beneath it.
  auto* Glass = Panel(Backdrop, 20, 8, 70, 24, "transparent");
  Glass->SetTransparent(true);
  Glass->SetBevelOuter(bvLowered);
  Panel(Form, 370, 60, 120, 40, "disabled")->SetEnabled(false);
  // Row 3: an arranging panel, centred lines.
  auto* Arranging = Panel(Form, 10, 110, 300, 110, "");
  Arranging->SetBevelOuter(bvLowered);
  // Seven children all start at (0,0) with widths cycling 50, 65, 80; the arrange settings below
  // place them. Odd indexes are sky blue and even ones money green.
  for (int I = 0; I < 7; ++I) {
    auto* Kid = Panel(Arranging, 0, 0, 50 + (I % 3) * 15, 25, std::to_string(I + 1).c_str());
    Kid->SetColor(I % 2 ? clSkyBlue : clMoneyGreen);
  }
  TXcArrangeSettings* S = Arranging->GetArrangeSettings();
  S->SetBorderLeft(6);
  S->SetBorderTop(6);
  S->SetDistanceHorizontal(4);
  S->SetDistanceVertical(4);
  S->SetHorizontalAlignLines(true);
  S->SetAutoArrange(true);
  // Row 3, right: speed buttons in their states.
  auto Button = [&](int X, int Y, int W, int H, const char* Caption, int Direction) {
    auto* B = new TXcSpeedButton(Form);
    B->SetParent(Form);
    B->SetBounds(X, Y, W, H);
    B->SetCaption(Caption);
    if (Direction >= 0) {
      Glyphs.emplace_back(ArrowGlyph(16, clGreen, Direction));
      B->SetGlyph(Glyphs.back().get());
    }
    return B;
  };
  Button(330, 110, 60, 40, "Up", 0);
  auto* Down = Button(395, 110, 60, 40, "Down", 1);
  // The button is given a group index before SetDown, the order the gallery uses to show it
  // pressed.
  Down->SetGroupIndex(1);
  Down->SetDown(true);
  Button(460, 110, 60, 40, "Flat", 2)->SetFlat(true);
  auto* FlatHot = Button(525, 110, 60, 40, "Hot", 3);
  FlatHot->SetFlat(true);
  FlatHot->Perform(CM_MOUSEENTER, 0, 0);
  Button(330, 155, 60, 40, "Off", 0)->SetEnabled(false);
  auto* Tracked = Button(395, 155, 60, 40, "Track", 1);
  Tracked->SetHotTrack(true);
  Tracked->GetHotTrackOptions()->SetEnabled(true);
  Tracked->GetHotTrackOptions()->SetFrameVisible(true);
  Tracked->Perform(CM_MOUSEENTER, 0, 0);
  // Owned by Form, so it is freed with the form.
  auto* Menu = new TPopupMenu(Form);
  auto* Drop = Button(460, 155, 60, 40, "Menu", 1);
  Drop->SetDropDownMenu(Menu);
  Drop->SetLayout(blGlyphLeft);
  auto* Old = Button(525, 155, 60, 40, "Win31", 3);
  Old->SetStyle(bsWin31);
  // Row 4: layouts.
  const TButtonLayout Layouts[] = {blGlyphLeft, blGlyphRight, blGlyphTop, blGlyphBottom};
  const char* Names[] = {"Left", "Right", "Top", "Bottom"};
  for (int I = 0; I < 4; ++I) Button(10 + I * 85, 235, 80, 50, Names[I], I)->SetLayout(Layouts[I]);
  auto* Wrapped = Button(350, 235, 90, 50, "a caption that wraps", -1);
  Wrapped->SetWordWrap(true);
  // A caption wider than its 90-pixel button, shown next to a glyph.
  Button(450, 235, 90, 50, "a caption far too long", 0)->SetLayout(blGlyphLeft);
  Form->Show();
  PumpDisplay(Display, 30);
  const String Png = GalleryDir + "extctrls-gallery.png";
  DeleteFile(Png);
  EXPECT_TRUE(SaveWindowPng(*Display, GetDisplayWindow(Form->GetHandle()), Png));
  delete Form;
  Application->ProcessMessages();
}

class XcControlsX11 : public TX11Fixture {};

TEST_F(XcControlsX11, Gallery)
{
  // The file check runs only where RunOnServer answers Parent.
  if (RunOnServer("QV_XCCONTROLS_GALLERY_X11", ShowGallery) == TXvfbChild::Parent) {
    EXPECT_TRUE(FileExists(GalleryDir + "extctrls-gallery.png"));
  }
}

}  // namespace
