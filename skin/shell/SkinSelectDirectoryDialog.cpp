// The skinned select-folder window: building TskSelDirDlgForm for each Execute with its path
// box, new-folder button and folder tree, and returning the chosen folder (contract in
// SkinSelectDirectoryDialog.h).
#include "skin/shell/SkinSelectDirectoryDialog.h"

#include <algorithm>

#include "platform/rtl/Files.h"
#include "platform/vcl/Bitmap.h"
#include "platform/vcl/ExtCtrls.h"
#include "skin/controls/SkinBevel.h"
#include "skin/controls/SkinButton.h"
#include "skin/controls/SkinPanel.h"
#include "skin/controls/SkinScrollBar.h"
#include "skin/controls/SkinSpeedButton.h"
#include "skin/foundation/SkinData.h"
#include "skin/foundation/SkinDrawUtils.h"
#include "skin/foundation/SkinStrings.h"
#include "skin/frame/SkinFrameCaption.h"
#include "skin/frame/SkinnedForm.h"
#include "skin/input/SkinMenuItem.h"
#include "skin/input/SkinEdit.h"
#include "skin/shell/SkinShellImages.h"

namespace {

// An empty path is rejected before asking the file system, so "no path" never counts as a folder.
bool IsExistingFolder(const String& Path) { return !Path.empty() && DirectoryExists(Path); }

}  // namespace

// Returns how many pixels the form's caption text is wider than the room the frame gives it, or 0
// when it fits or the caption is empty. Text is measured on a 1×1 scratch bitmap. The first
// caption object among the frame's objects decides: a null TextRect gives 0, otherwise its font is
// applied and its TextArea width is the room.
int CaptionTextShortfall(TskSkinnedForm* Frame, TForm* Form)
{
  const String text = Form->GetText();
  if (text.empty()) return 0;
  TBitmap measure;
  measure.SetSize(1, 1);
  TCanvas* canvas = measure.GetCanvas();
  // FrameWidth is used when positive, else the form's width; it only matters for the default
  // caption row below.
  const int frameWidth = Frame->FrameWidth > 0 ? Frame->FrameWidth : Form->GetWidth();
  for (TskActiveSkinObject* obj : Frame->Objects()) {
    auto* caption = dynamic_cast<TskSkinCaptionObject*>(obj);
    if (!caption) continue;
    if (IsNullRect(caption->TextRect)) return 0;
    TFont* font = canvas->GetFont();
    font->SetName(caption->FontName);
    font->SetStyle(caption->FontStyle);
    font->SetHeight(caption->FontHeight);
    return std::max(0, TextWidthW(canvas, MenuTextToWide(text)) - RectWidth(caption->TextArea()));
  }
  // The default caption row: the edges, the icon and the close button take their room, and the
  // centred text keeps a few pixels more.
  canvas->GetFont()->Assign(Frame->GetDefCaptionFont());
  // Worked example: frameWidth 280 and a button size of 17 give room 280 − 6 − 51 − 8 = 215; a
  // 250-pixel title then lacks 35 pixels.
  const int room = frameWidth - 6 - 3 * Frame->GetDefaultButtonSize() - 8;
  return std::max(0, canvas->TextWidth(text) - room);
}

namespace {

}  // namespace

// ---- The window ----------------------------------------------------------------------------

TskSelDirDlgForm::TskSelDirDlgForm(TComponent* AOwner, bool ToolButtonsTransparent, bool ShowToolBar,
                                   TskSkinData* CtrlSkinData)
    : TForm(AOwner), FCtrlSkinData(CtrlSkinData), FShowToolBar(ShowToolBar)
{
  // KeyPreview lets the form see key presses before the focused control; the window opens centred
  // on the screen.
  SetKeyPreview(true);
  SetPosition(poScreenCenter);
  // The skinned frame that Execute reaches as FForm->DSF to set skin data, border icons, alpha
  // blending and minimum sizes.
  DSF = new TskSkinnedForm(this);

  // The path box and new-folder button exist only with the tool bar; TreeChange checks
  // FShowToolBar before it touches PathEdit.
  if (ShowToolBar) {
    ToolPanel = new TskSkinPanel(this);
    ToolPanel->SetParent(this);
    ToolPanel->SetAlign(alTop);
    ToolPanel->SetBorderStyle(TskSkinBorderStyle::bvNone);
    ToolPanel->SetDefaultHeight(25);
    ToolPanel->SetSkinDataName("toolpanel");

    // Button and spacer are both right-aligned, and PathEdit, aligned to the client, fills
    // whatever width they leave.
    NewFolderButton = new TskSkinSpeedButton(this);
    NewFolderButton->SetParent(ToolPanel);
    NewFolderButton->SetAlign(alRight);
    NewFolderButton->SetDefaultWidth(27);
    NewFolderButton->SetDefaultHeight(25);
    NewFolderButton->SetSkinDataName("toolbutton");
    // The form owns the glyph, so it lives as long as the button. It is filled with the
    // button-face colour first, so the folder image is drawn over that face colour.
    FNewFolderGlyph = std::make_unique<TBitmap>(16, 16, pf32bit);
    FNewFolderGlyph->GetCanvas()->GetBrush()->SetColor(clBtnFace);
    FNewFolderGlyph->GetCanvas()->FillRect(TRect{0, 0, 16, 16});
    ShellSmallImages()->Draw(FNewFolderGlyph->GetCanvas(), 0, 0, siFolder);
    NewFolderButton->SetGlyph(FNewFolderGlyph.get());
    NewFolderButton->SetHint(Text("MSG_BTN_NEWFOLDER_HINT", "Create New Folder"));
    NewFolderButton->SetShowHint(true);
    NewFolderButton->SetFlat(ToolButtonsTransparent);
    NewFolderButton->OnClick = [this](TObject* Sender) { NewFolderClick(Sender); };

    auto* spacer = new TskSkinBevel(this);
    spacer->SetParent(ToolPanel);
    spacer->SetAlign(alRight);
    spacer->SetWidth(5);
    spacer->SetShape(bsSpacer);

    PathEdit = new TskSkinEdit(this);
    PathEdit->SetParent(ToolPanel);
    PathEdit->SetAlign(alClient);
    PathEdit->SetHeight(25);
    PathEdit->SetSkinDataName("tooledit");
    // Enter in the path box jumps the tree to the typed folder (see PathKeyDown).
    PathEdit->OnKeyDown = [this](TObject* Sender, Word& Key, TShiftState Shift) { PathKeyDown(Sender, Key, Shift); };
  }

  TreePanel = new TskSkinPanel(this);
  TreePanel->SetParent(this);
  TreePanel->SetAlign(alClient);
  TreePanel->SetBorderStyle(TskSkinBorderStyle::bvFrame);
  TreePanel->SetHeight(200);

  VScrollBar = new TskSkinScrollBar(this);
  VScrollBar->SetParent(TreePanel);
  VScrollBar->SetKind(sbVertical);
  VScrollBar->SetAlign(alRight);
  VScrollBar->SetDefaultWidth(19);
  // Both scroll bars start disabled; the tree gets them through SetVScrollBar and SetHScrollBar
  // below.
  VScrollBar->SetEnabled(false);
  VScrollBar->SetSkinDataName("vscrollbar");

  HScrollBar = new TskSkinScrollBar(this);
  HScrollBar->SetParent(TreePanel);
  HScrollBar->SetKind(sbHorizontal);
  HScrollBar->SetAlign(alBottom);
  HScrollBar->SetDefaultHeight(19);
  HScrollBar->SetBothMarkerWidth(19);
  HScrollBar->SetEnabled(false);
  HScrollBar->SetSkinDataName("hscrollbar");

  TreeView = new TskSkinDirTreeView(this);
  TreeView->SetParent(TreePanel);
  TreeView->SetAlign(alClient);
  TreeView->SetVScrollBar(VScrollBar);
  TreeView->SetHScrollBar(HScrollBar);
  // Adds the hidden-object bit to the tree's object types, so hidden folders are listed too.
  TreeView->SetObjectTypes(TreeView->GetObjectTypes() | ShellObjectTypeBit(otHidden));
  // Keeps the selected node highlighted while focus is in the path box or on a button.
  TreeView->SetHideSelection(false);
  TreeView->OnChange = [this](TObject* Sender, TTreeNode* Node) { TreeChange(Sender, Node); };

  ButtonPanel = new TskSkinPanel(this);
  ButtonPanel->SetParent(this);
  ButtonPanel->SetAlign(alBottom);
  ButtonPanel->SetBorderStyle(TskSkinBorderStyle::bvNone);
  ButtonPanel->SetHeight(50);

  // OK is the default button and ends ShowModal with mrOk; Cancel ends it with mrCancel and, as
  // the cancel button, also answers Escape.
  OKButton = new TskSkinButton(this);
  OKButton->SetParent(ButtonPanel);
  OKButton->SetDefault(true);
  OKButton->SetCaption(Text("MSG_BTN_OK", "OK"));
  OKButton->SetTabStop(true);
  OKButton->SetBounds(20, 15, 70, 25);
  OKButton->SetDefaultHeight(25);
  OKButton->SetModalResult(mrOk);

  CancelButton = new TskSkinButton(this);
  CancelButton->SetParent(ButtonPanel);
  CancelButton->SetCaption(Text("MSG_BTN_CANCEL", "Cancel"));
  CancelButton->SetTabStop(true);
  CancelButton->SetBounds(100, 15, 70, 25);
  CancelButton->SetDefaultHeight(25);
  CancelButton->SetModalResult(mrCancel);
  CancelButton->SetCancel(true);
}

// Looks Key up in the control skin data's resource strings. The built-in text is used when there
// is no skin data, no resource data, or the lookup gives an empty string.
String TskSelDirDlgForm::Text(const String& Key, const String& BuiltIn) const
{
  if (FCtrlSkinData && FCtrlSkinData->GetResourceStrData()) {
    const String text = FCtrlSkinData->GetResourceStrData()->GetResStr(Key);
    if (!text.empty()) return text;
  }
  return BuiltIn;
}

// OK is enabled only for a folder item with an existing file-system path; an item without a path,
// such as the computer root, disables it.
void TskSelDirDlgForm::UpdateOK()
{
  TskShellFolder* selected = TreeView->SelectedFolder();
  const bool real = selected && selected->IsFolder() && IsExistingFolder(selected->GetFileSystemPath());
  OKButton->SetEnabled(real);
}

void TskSelDirDlgForm::TreeChange(TObject*, TTreeNode*)
{
  // Mirrors the tree's selected path in the path box, then updates OK for the new node.
  if (FShowToolBar && PathEdit) PathEdit->SetText(TreeView->GetSelectedPath());
  UpdateOK();
}

// Only Enter is handled. A typed existing folder is selected in the tree, and the tree's change
// event then refreshes the box and OK. Key is cleared for every Enter, whether or not the path was
// valid, so the keystroke ends here.
void TskSelDirDlgForm::PathKeyDown(TObject*, Word& Key, TShiftState)
{
  if (Key != VK_RETURN) return;
  const String path = PathEdit->GetText();
  if (IsExistingFolder(path)) TreeView->SetPath(path);
  Key = 0;
}

// Needs a selected node whose path starts with '/'. A separator is added unless the base already
// ends in one: "/home/u" gives "/home/u/New Folder", and "/" gives "/New Folder". If that name
// already exists, nothing happens.
void TskSelDirDlgForm::NewFolderClick(TObject*)
{
  TTreeNode* node = TreeView->GetSelected();
  if (!node) return;
  const String base = TreeView->GetSelectedPath();
  // Only below a folder of the file system (a path), never below Computer.
  if (base.empty() || base[0] != '/') return;
  const String path = base + (base.back() == '/' ? "" : "/") + Text("MSG_NEWFOLDER", "New Folder");
  if (DirectoryExists(path)) return;
  // A failed CreateDir raises EInOutError carrying the system error code. On success the parent
  // node is refreshed so the new folder shows.
  if (!CreateDir(path)) {
    EInOutError error(Format("Unable to create folder \"%s\"", {path}));
    error.ErrorCode = static_cast<int>(GetLastError());
    throw error;
  }
  TreeView->RefreshNode(node);
}

// ---- The component -------------------------------------------------------------------------

TskSkinSelectDirectoryDialog::TskSkinSelectDirectoryDialog(TComponent* AOwner)
    : TComponent(AOwner), FDefaultFont(std::make_unique<TFont>())
{
  // The default font (Arial, height 14) is handed to the tree and both buttons in Execute;
  // SetDefaultFont copies a caller's font into it.
  FDefaultFont->SetName("Arial");
  FDefaultFont->SetStyle(0);
  FDefaultFont->SetHeight(14);
}

TskSkinSelectDirectoryDialog::~TskSkinSelectDirectoryDialog() = default;

// FreeNotification makes Notification run when this skin data is freed, so the pointer is cleared
// rather than left dangling.
void TskSkinSelectDirectoryDialog::SetSkinData(TskSkinData* Value)
{
  FSkinData = Value;
  if (Value) FreeNotification(Value);
}

void TskSkinSelectDirectoryDialog::SetCtrlSkinData(TskSkinData* Value)
{
  FCtrlSkinData = Value;
  if (Value) FreeNotification(Value);
}

void TskSkinSelectDirectoryDialog::SetDefaultFont(TFont* Value) { FDefaultFont->Assign(Value); }

// Both pointers are checked on their own, so one skin data object used for both gets both cleared.
void TskSkinSelectDirectoryDialog::Notification(TComponent* AComponent, TOperation Operation)
{
  TComponent::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  if (AComponent == FSkinData) FSkinData = nullptr;
  if (AComponent == FCtrlSkinData) FCtrlSkinData = nullptr;
}

// OnShow fires before the window exists. Each call builds a new window, configures it, and runs it
// modally. OnClose fires and the window is freed on both the normal and the exception path, and an
// exception is rethrown after that cleanup.
bool TskSkinSelectDirectoryDialog::Execute()
{
  if (OnShow) OnShow(this);
  bool accepted = false;
  try {
    FForm = new TskSelDirDlgForm(Application, ToolButtonsTransparent, ShowToolBar, FCtrlSkinData);
    FForm->SetCaption(FTitle);
    TskSkinnedForm* frame = FForm->DSF;
    frame->SetBorderIcons(0);
    frame->SetSkinData(FSkinData);
    frame->SetMenusSkinData(FCtrlSkinData);
    frame->SetAlphaBlend(AlphaBlend);
    frame->AlphaBlendAnimation = AlphaBlendAnimation;
    frame->SetAlphaBlendValue(AlphaBlendValue);
    frame->MinWidth = DialogMinWidth;
    frame->MinHeight = DialogMinHeight;

    FForm->TreePanel->SetSkinData(FCtrlSkinData);
    FForm->TreeView->SetDefaultFont(FDefaultFont.get());
    FForm->TreeView->SetSkinData(FCtrlSkinData);
    // Forces the tree's window handle to exist before SetPath or SelectMyComputer select a node in
    // it.
    FForm->TreeView->HandleNeeded();
    // An existing FDirectory opens there; an empty or missing one starts at the computer root.
    if (IsExistingFolder(FDirectory))
      FForm->TreeView->SetPath(FDirectory);
    else
      FForm->TreeView->SelectMyComputer();
    // Sets OK for the starting selection before the window shows.
    FForm->UpdateOK();

    for (TskSkinScrollBar* bar : {FForm->VScrollBar, FForm->HScrollBar}) bar->SetSkinData(FCtrlSkinData);
    for (TskSkinButton* button : {FForm->OKButton, FForm->CancelButton}) {
      button->SetSkinData(FCtrlSkinData);
      button->SetDefaultFont(FDefaultFont.get());
    }
    FForm->ButtonPanel->SetSkinData(FCtrlSkinData);

    // The size defaults to 280×280. A loaded, non-empty skin raises it to the frame's minimums:
    // DialogWidth 0 with a minimum of 320 gives 320.
    int width = DialogWidth > 0 ? DialogWidth : 280;
    int height = DialogHeight > 0 ? DialogHeight : 280;
    if (FSkinData && !FSkinData->Empty) {
      width = std::max(width, frame->GetEffectiveMinWidth());
      height = std::max(height, frame->GetEffectiveMinHeight());
    }
    FForm->SetClientWidth(width);
    FForm->SetClientHeight(height);
    // The frame knows its caption's room once it is laid out for the window: a title longer than
    // that room widens the window so the title shows whole.
    FForm->OnShow = [this, frame](TObject*) {
      const int lack = CaptionTextShortfall(frame, FForm);
      if (lack > 0) FForm->SetClientWidth(FForm->GetClientWidth() + lack);
    };

    const int result = FForm->ShowModal();
    // The size is stored back whatever the result, so the next Execute reopens at the size the
    // user left.
    DialogWidth = FForm->GetClientWidth();
    DialogHeight = FForm->GetClientHeight();
    if (result == mrOk) {
      // Only a folder of the file system is an answer (OK is disabled otherwise).
      const String chosen = FForm->TreeView->SelectedFolder() ? FForm->TreeView->SelectedFolder()->GetFileSystemPath() : String();
      if (IsExistingFolder(chosen)) {
        FDirectory = chosen;
        accepted = true;
        if (OnAccept) OnAccept(this);
      }
    }
  } catch (...) {
    if (OnClose) OnClose(this);
    // std::exchange sets FForm to null before the window is deleted, so FForm is null outside
    // Execute.
    delete std::exchange(FForm, nullptr);
    throw;
  }
  if (OnClose) OnClose(this);
  delete std::exchange(FForm, nullptr);
  return accepted;
}
