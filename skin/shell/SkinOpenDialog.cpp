// The skinned file-open window: building TskOpenDlgForm for each Execute, its tool bar, list,
// name and type boxes, and turning the user's choice into FileName and Files (contract in SkinOpenDialog.h).
#include "skin/shell/SkinOpenDialog.h"

#include "platform/rtl/Convert.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Paths.h"
#include "platform/rtl/StrUtils.h"
#include "platform/vcl/Menus.h"
#include "platform/win/WinUser.h"
#include "skin/controls/GraphicSkinControl.h"
#include "skin/controls/SkinBevel.h"
#include "skin/controls/SkinButton.h"
#include "skin/controls/SkinPanel.h"
#include "skin/controls/SkinScrollBar.h"
#include "skin/controls/SkinSpeedButton.h"
#include "skin/controls/SkinStdLabels.h"
#include "skin/foundation/SkinData.h"
#include "skin/frame/SkinMessages.h"
#include "skin/frame/SkinnedForm.h"
#include "skin/input/SkinEdit.h"
#include "skin/input/SkinEditCommands.h"
#include "skin/input/SkinMenu.h"
#include "skin/input/SkinMenuSpeedButton.h"
#include "skin/input/SkinToolBar.h"
#include "skin/shell/SkinFilterComboBox.h"
#include "skin/shell/SkinProgramGlyphs.h"
#include "skin/shell/SkinShellComboBox.h"
#include "skin/shell/SkinShellListView.h"

namespace {

// The extension of a file mask, or of its first pattern: "*.avi;*.mkv" -> ".avi"; "" when the
// mask allows any extension (".*").
String MaskExtension(const String& Mask)
{
  // Any ".*" anywhere in the mask, even in a later pattern, forces no extension: "*.txt;*.*" gives
  // "".
  if (Mask.find(".*") != String::npos)
    return String();
  // With no ';', find gives npos and substr keeps the whole mask, so "*.avi" stays "*.avi". For
  // "*.avi;*.mkv" only "*.avi" is kept.
  const String first = Mask.substr(0, Mask.find(';'));
  return ExtractFileExt(NativeFileName(first));
}

// Callers test "has no extension" by whether this result is empty.
String ExtOf(const String& Path) { return ExtractFileExt(NativeFileName(Path)); }

// A name to save under, completed as Execute completes it: the chosen filter's extension when
// the mask names one and the name has none, else "." + DefaultExt when that is set.
String CompleteSaveName(String Name, const String& Mask, const String& DefaultExt)
{
  // The filter's extension is tried first and DefaultExt only if the name still has none. "notes"
  // with mask "*.txt" and DefaultExt "md" gives "notes.txt". With mask "*.*" it gives "notes.md".
  // "a.txt" is left as it is.
  if (Mask.find(".*") == String::npos && ExtOf(Name).empty())
    Name += MaskExtension(Mask);
  if (ExtOf(Name).empty() && !DefaultExt.empty())
    Name += "." + DefaultExt;
  return Name;
}

// Splits at the last '/': "/home/a.txt" gives "/home", and "/a.txt" gives "/" so the root is not
// lost. "a.txt" gives "", which callers read as no folder.
String FolderOf(const String& Path)
{
  const auto p = Path.rfind('/');
  if (p == String::npos)
    return String();
  return p == 0 ? String("/") : Path.substr(0, p);
}

// Owner frees the control along with itself, while Parent only shows it. Tool-bar pieces are owned
// by the form but shown in the bar.
template <typename T>
T* Make(TWinControl* Parent, TComponent* Owner)
{
  auto* c = new T(Owner);
  c->SetParent(Parent);
  return c;
}

}  // namespace

// ---- the window ----

TskOpenDlgForm::TskOpenDlgForm(TComponent* AOwner, bool ToolButtonsTransparent, TskSkinData* ACtrlSkinData,
                               bool SaveMode)
    : TForm(AOwner), CtrlSkinData(ACtrlSkinData), FSaveMode(SaveMode)
{
  // Key preview lets KeyDown see Enter before the focused name box or list does, which is how
  // Enter becomes a choice there.
  SetKeyPreview(true);
  SetPosition(poScreenCenter);
  SetBorderStyle(bsSizeable);
  // Execute later sets this frame's skin, size limits and alpha blending through the SkinnedForm
  // member.
  SkinnedForm = new TskSkinnedForm(this);
  // strings is null when no control skin data was given. text() passes the key, the fallback and
  // that pointer to EditMenuCaption for every caption.
  TskResourceStrData* strings = CtrlSkinData ? CtrlSkinData->GetResourceStrData() : nullptr;
  auto text = [&](const char* Key, const char* Fallback) { return EditMenuCaption(strings, Key, Fallback); };
  // This is only the starting size. Execute resizes from DialogWidth and DialogHeight and the
  // skin's minimums.
  SetClientWidth(450);
  SetClientHeight(290);

  // Tool bar.
  auto* bar = Make<TskSkinToolBar>(this, this);
  bar->SetAlign(alTop);
  bar->SetBorderStyle(TskSkinBorderStyle::bvNone);
  bar->SetDefaultHeight(25);
  bar->SetHeight(25);
  bar->SetSkinDataName("toolpanel");
  auto* spacer = Make<TskSkinBevel>(bar, this);
  spacer->SetShape(bsSpacer);
  spacer->SetWidth(10);
  spacer->SetAlign(alLeft);
  auto* lookIn = Make<TskSkinStdLabel>(bar, this);
  lookIn->SetAlign(alLeft);
  lookIn->SetLayout(tlCenter);
  lookIn->SetAutoSize(true);
  lookIn->SetCaption(text("FLV_LOOKIN", "Look in: "));
  auto speed = [&](const char* Glyph, const char* HintKey, const char* Hint) {
    auto* b = Make<TskSkinSpeedButton>(bar, this);
    // Setting Left to the form's width before aligning right places each new right-aligned piece
    // to the right of those added earlier. The bar then reads Back, Up, New folder, spacer, View.
    b->SetLeft(GetWidth());
    b->SetAlign(alRight);
    b->SetDefaultWidth(27);
    b->SetDefaultHeight(25);
    b->SetWidth(27);
    b->SetSkinDataName("toolbutton");
    auto g = LoadProgramGlyph(Glyph);
    b->SetGlyph(g.get());
    b->SetHint(text(HintKey, Hint));
    b->SetShowHint(true);
    b->SetFlat(ToolButtonsTransparent);
    return b;
  };
  BackButton = speed("SK_BACK", "MSG_BTN_BACK_HINT", "Go To Last Folder Visited");
  UpButton = speed("SK_UP", "MSG_BTN_UP_HINT", "Up One Level");
  NewFolderButton = speed("SK_NEWFOLDER", "MSG_BTN_NEWFOLDER_HINT", "Create New Folder");
  auto* spacer2 = Make<TskSkinBevel>(bar, this);
  spacer2->SetShape(bsSpacer);
  spacer2->SetLeft(GetWidth());
  spacer2->SetWidth(10);
  spacer2->SetAlign(alRight);
  ViewButton = Make<TskSkinMenuSpeedButton>(bar, this);
  ViewButton->SetLeft(GetWidth());
  ViewButton->SetAlign(alRight);
  ViewButton->SetDefaultWidth(37);
  ViewButton->SetWidth(37);
  ViewButton->SetSkinDataName("toolmenubutton");
  {
    auto g = LoadProgramGlyph("SK_LVSTYLE");
    ViewButton->SetGlyph(g.get());
  }
  ViewButton->SetHint(text("MSG_BTN_VIEWMENU_HINT", "View Menu"));
  ViewButton->SetShowHint(true);
  ViewButton->SetFlat(ToolButtonsTransparent);
  ViewMenu = new TskSkinPopupMenu(this);
  // The row index is cast straight to TViewStyle by SetViewStyleItem, so these rows must follow
  // the order of the style values.
  const char* viewKeys[4][2] = {{"MSG_LV_ICON", "Large icons"},
                                {"MSG_LV_SMALLICON", "Small icons"},
                                {"MSG_LV_LIST", "List"},
                                {"MSG_LV_DETAILS", "Details"}};
  for (int i = 0; i < 4; ++i) {
    auto* item = new TMenuItem(ViewMenu);
    item->SetCaption(text(viewKeys[i][0], viewKeys[i][1]));
    item->SetRadioItem(true);
    // i is captured by value, so each item keeps its own index after the loop ends.
    item->OnClick = [this, i](TObject*) { SetViewStyleItem(i); };
    ViewMenu->GetItems()->Add(item);
    ViewItems[i] = item;
  }
  ViewButton->SetSkinPopupMenu(ViewMenu);
  // Aligned to fill the space left in the bar between the label and the right-hand buttons. It is
  // tied to FileList once the list exists.
  LookInBox = Make<TskSkinShellComboBox>(bar, this);
  LookInBox->SetAlign(alClient);
  LookInBox->SetWidth(190);
  LookInBox->SetDropDownCount(10);

  // Bottom panel.
  auto* bottom = Make<TskSkinPanel>(this, this);
  bottom->SetAlign(alBottom);
  bottom->SetBorderStyle(TskSkinBorderStyle::bvNone);
  bottom->SetHeight(80);
  // cw is the 450 set above. The boxes start 290 wide (cw - 160) and the buttons at x = 370 (cw -
  // 80), and the anchors keep these gaps as the window is resized.
  const int cw = GetClientWidth();
  FileNameEdit = Make<TskSkinEdit>(bottom, this);
  FileNameEdit->SetBounds(70, 10, cw - 160, 21);
  FileNameEdit->SetAnchors(akLeft | akTop | akRight);
  FileTypeBox = Make<TskSkinFilterComboBox>(bottom, this);
  FileTypeBox->SetBounds(70, 45, cw - 160, 21);
  FileTypeBox->SetAnchors(akLeft | akTop | akRight);
  OpenButton = Make<TskSkinButton>(bottom, this);
  OpenButton->SetCaption(FSaveMode ? text("MSG_BTN_SAVE", "&Save") : text("MSG_BTN_OPEN", "&Open"));
  OpenButton->SetTabStop(true);
  OpenButton->SetBounds(cw - 80, 10, 70, 25);
  OpenButton->SetAnchors(akTop | akRight);
  CancelButton = Make<TskSkinButton>(bottom, this);
  CancelButton->SetCaption(text("MSG_BTN_CANCEL", "Cancel"));
  CancelButton->SetTabStop(true);
  CancelButton->SetBounds(cw - 80, 45, 70, 25);
  CancelButton->SetAnchors(akTop | akRight);
  // Cancel closes the window with mrCancel and also answers Esc. Open has no modal result of its
  // own; Accept decides whether the window closes.
  CancelButton->SetModalResult(mrCancel);
  CancelButton->SetCancel(true);
  auto* nameLabel = Make<TskSkinStdLabel>(bottom, this);
  nameLabel->SetAutoSize(true);
  nameLabel->SetCaption(text("MSG_FILENAME", "File name:"));
  nameLabel->SetLeft(10);
  nameLabel->SetTop(10);
  auto* typeLabel = Make<TskSkinStdLabel>(bottom, this);
  typeLabel->SetAutoSize(true);
  typeLabel->SetCaption(text("MSG_FILETYPE", "File type:"));
  typeLabel->SetLeft(10);
  typeLabel->SetTop(45);

  // List panel.
  auto* listPanel = Make<TskSkinPanel>(this, this);
  listPanel->SetAlign(alClient);
  listPanel->SetBorderStyle(TskSkinBorderStyle::bvFrame);
  // Both scroll bars start disabled and are handed to FileList below.
  auto* hbar = Make<TskSkinScrollBar>(listPanel, this);
  hbar->SetKind(sbHorizontal);
  hbar->SetAlign(alBottom);
  hbar->SetDefaultHeight(19);
  hbar->SetHeight(19);
  hbar->SetBothMarkerWidth(19);
  hbar->SetEnabled(false);
  hbar->SetSkinDataName("hscrollbar");
  auto* vbar = Make<TskSkinScrollBar>(listPanel, this);
  vbar->SetKind(sbVertical);
  vbar->SetAlign(alRight);
  vbar->SetDefaultWidth(19);
  vbar->SetWidth(19);
  vbar->SetEnabled(false);
  vbar->SetSkinDataName("vscrollbar");
  FileList = Make<TskSkinFileListView>(listPanel, this);
  FileList->SetAlign(alClient);
  FileList->SetViewStyle(vsList);
  FileList->SetShowColumnHeaders(true);
  FileList->SetHideSelection(false);
  FileList->SetHScrollBar(hbar);
  FileList->SetVScrollBar(vbar);
  // Links the look-in box to the list it shows the folder of.
  LookInBox->SetShellListView(FileList);

  // Events.
  OpenButton->OnClick = [this](TObject*) { Accept(); };
  BackButton->OnClick = [this](TObject*) { GoBack(); };
  UpButton->OnClick = [this](TObject*) { GoUpClick(); };
  NewFolderButton->OnClick = [this](TObject*) { NewFolderClick(); };
  FileTypeBox->OnChange = [this](TObject*) { FileTypeChange(); };
  FileList->OnNavigated = [this](TObject*) { FileListNavigated(); };
  FileList->OnChange = [this](TObject*, TListItem*, TItemChange) { FileListChange(); };
  FileList->OnDblClick = [this](TObject*) { FileListDblClick(); };
}

TskOpenDlgForm::~TskOpenDlgForm() = default;

// The trailing delimiter lets a typed name be appended directly: "/home/u" becomes "/home/u/", and
// adding "a.txt" gives "/home/u/a.txt".
String TskOpenDlgForm::CurrentFolder() const
{
  return IncludeTrailingPathDelimiter(FileList->GetFolderPath());
}

// Here DefaultExt comes before the filter's extension, the reverse of CompleteSaveName's order. It
// is used only for open-mode candidates in Accept.
String TskOpenDlgForm::DefaultExtension() const
{
  if (!DefaultExt.empty())
    return "." + DefaultExt;
  return MaskExtension(FileTypeBox->GetMask());
}

// True when the write may go ahead: the prompt is off, nothing is at the completed name, or the
// user pressed OK.
bool TskOpenDlgForm::MayOverwrite(const String& Result)
{
  if (!OverwritePrompt)
    return true;
  const String target = CompleteSaveName(Result, FileTypeBox->GetMask(), DefaultExt);
  // Anything at the name is asked about, not only a file: a FIFO, a device or a link (one that
  // leads nowhere too) would be written through or replaced.
  if (!NameExists(target))
    return true;
  // The box is freed on return and takes its skins from the form's frame and control data.
  std::unique_ptr<TskSkinMessage> box(new TskSkinMessage(this));
  box->SetSkinData(SkinnedForm->GetSkinData());
  box->SetCtrlSkinData(CtrlSkinData);
  TskResourceStrData* strings = CtrlSkinData ? CtrlSkinData->GetResourceStrData() : nullptr;
  const String question = EditMenuCaption(strings, "MSG_OVERWRITE", "Do you want to overwrite old file?");
  return box->MessageDlg(question, skmtWarning, skmbOK | skmbCancel, 0) == mrOk;
}

// Execute reads ResultFileName once the modal loop ends with mrOk.
void TskOpenDlgForm::AcceptCandidate(const String& Candidate, bool Close)
{
  ResultFileName = Candidate;
  if (Close)
    SetModalResult(mrOk);
}

String TskOpenDlgForm::SelectedFile() const
{
  // The first selected row that is a file: a folder selected with files does not hide them.
  TStringList files;
  FileList->GetSelectedFiles(&files);
  return files.GetCount() > 0 ? files.Get(0) : String();
}

// Enter and the Open button both lead here. The window closes only through AcceptCandidate; every
// other return leaves it open.
void TskOpenDlgForm::Accept()
{
  const String selected = SelectedFile();
  const String typed = FileNameEdit->GetText();
  // A typed name is taken in the shown folder; an absolute path as it is. A name without
  // extension that is no file gets the filter's extension.
  auto candidateOf = [&] {
    // "a.txt" typed in "/home/u/" gives "/home/u/a.txt". "report", with no such file and filter
    // "*.doc", gives "/home/u/report.doc".
    String c = (!typed.empty() && typed[0] == '/') ? typed : CurrentFolder() + typed;
    if (ExtOf(c).empty() && !FileExists(c))
      c += DefaultExtension();
    return c;
  };
  // In open mode with CheckFileExists, a typed name whose candidate is not a file keeps the window
  // open without a message.
  if (!FSaveMode && CheckFileExists && selected.empty() && !typed.empty() && !FileExists(candidateOf()))
    return;
  // Nothing typed and nothing selected leaves nothing to accept.
  if (typed.empty() && selected.empty())
    return;
  if (FSaveMode) {
    // In save mode only the typed text counts, and text with '*' is a mask rather than a file
    // name.
    if (typed.empty() || typed.find('*') != String::npos)
      return;
    // The raw name is stored without extension completion. MayOverwrite and Execute both complete
    // it with CompleteSaveName, so they agree on the file.
    const String result = (!typed.empty() && typed[0] == '/') ? typed : CurrentFolder() + typed;
    // The question is asked about the file Execute will name (the name completed as there);
    // Cancel keeps the window open.
    if (MayOverwrite(result))
      AcceptCandidate(result, true);
    return;
  }
  // A selected file wins over typed text in open mode.
  const String result = selected.empty() ? candidateOf() : selected;
  // When the check fails, ResultFileName is cleared so no stale name is left, and the window stays
  // open.
  if (CheckFileExists) {
    if (FileExists(result))
      AcceptCandidate(result, true);
    else
      ResultFileName.clear();
    return;
  }
  AcceptCandidate(result, true);
}

// A mask filters the list, and a path to an existing folder navigates there. Anything else is
// treated as a choice.
void TskOpenDlgForm::FileNameEnter()
{
  const String typed = FileNameEdit->GetText();
  if (typed.find('*') != String::npos) {
    FileList->SetMask(typed);
    return;
  }
  // Only text holding '/' is tried as a folder, so a bare word is always taken as a file name.
  if (typed.find('/') != String::npos && DirectoryExists(typed)) {
    FileList->SetFolderPath(typed);
    return;
  }
  Accept();
}

void TskOpenDlgForm::KeyDown(Word& Key, TShiftState Shift)
{
  // Setting Key to 0 swallows the Enter so the inherited handling does not act on it a second
  // time.
  if (Key == VK_RETURN && GetActiveControl() == FileNameEdit) {
    Key = 0;
    FileNameEnter();
    return;
  }
  // Enter that ends a rename in the list is the rename's, not a choice.
  if (Key == VK_RETURN && GetActiveControl() == FileList && !(Shift & ssAlt) && !FileList->IsEditing() &&
      !SelectedFile().empty()) {
    Key = 0;
    Accept();
    return;
  }
  // Other keys, and Enter in any other control, get the form's usual handling.
  TForm::KeyDown(Key, Shift);
}

// Appends a clone of the shown folder's absolute id list. Nothing is added when the list has no
// root folder.
void TskOpenDlgForm::PushHistory()
{
  if (TskShellFolder* f = FileList->GetRootFolder())
    FHistory.emplace_back(CloneItemIdList(f->GetAbsoluteID()));
}

// Every navigation records the new folder except during GoBack, whose FGoingBack flag stops the
// return trip from adding an entry.
void TskOpenDlgForm::FileListNavigated()
{
  if (!FGoingBack)
    PushHistory();
  // Focuses the first row after each navigation, but only when the folder has subfolders.
  if (FileList->FolderCount() > 0)
    FileList->GetItems()->GetItem(0)->SetFocused(true);
  if (FolderChange)
    FolderChange(this);
}

// Only a file's path is copied into the name box, so selecting a folder keeps whatever was typed.
void TskOpenDlgForm::FileListChange()
{
  TskShellFolder* item = FileList->SelectedFolder();
  if (item && !item->IsFolder())
    FileNameEdit->SetText(NativeFileName(item->GetFileSystemPath()));
  if (FolderChange)
    FolderChange(this);
}

// An empty GetSelectedFile result does nothing. Otherwise the double-clicked file is accepted at
// once, without Accept's checks.
void TskOpenDlgForm::FileListDblClick()
{
  const String selected = FileList->GetSelectedFile();
  if (selected.empty())
    return;
  // In save mode the question is asked about the selected name as it is, without CompleteSaveName.
  if (FSaveMode && !MayOverwrite(selected))
    return;
  AcceptCandidate(selected, true);
}

// The last history entry is the folder on show, so Back targets the one before it. Fewer than two
// entries means there is nowhere to go back to.
void TskOpenDlgForm::GoBack()
{
  if (FHistory.size() < 2)
    return;
  FGoingBack = true;
  // This pointer into FHistory stays valid during NavigateTo, because FileListNavigated pushes
  // nothing while FGoingBack is set. The erase comes only after navigation has finished.
  LPITEMIDLIST target = FHistory[FHistory.size() - 2].Get();
  try {
    FileList->NavigateTo(target);
  } catch (...) {
    FGoingBack = false;
    throw;
  }
  FGoingBack = false;
  FHistory.erase(FHistory.end() - 2);
}

void TskOpenDlgForm::GoUpClick() { FileList->GoUp(); }

// A folder path without '/' gets no new folder.
void TskOpenDlgForm::NewFolderClick()
{
  const String folder = FileList->GetFolderPath();
  if (folder.find('/') == String::npos)
    return;
  // The count rises on each click, even when the name is then found taken. The first click tries
  // "New Folder", the second "New Folder(2)", and a taken name makes the next click try the next
  // number.
  ++NewFolderCount;
  TskResourceStrData* strings = CtrlSkinData ? CtrlSkinData->GetResourceStrData() : nullptr;
  String name = EditMenuCaption(strings, "MSG_NEWFOLDER", "New Folder");
  if (NewFolderCount > 1)
    name += "(" + IntToStr(NewFolderCount) + ")";
  const String path = IncludeTrailingPathDelimiter(folder) + name;
  if (FileExists(path) || DirectoryExists(path))
    return;
  // A failed create throws EInOutError carrying the system's last error code.
  if (!CreateDir(path)) {
    EInOutError e(Format("Unable to create directory"));
    e.ErrorCode = static_cast<int>(GetLastError());
    throw e;
  }
  // The list is refreshed and pending messages handled so the new row exists before the name
  // search. The matching row is then selected and put into caption editing.
  FileList->RefreshContents();
  Application->ProcessMessages();
  for (int i = 0; i < FileList->FolderCount(); ++i)
    if (FileList->Folders(i)->GetDisplayName() == name) {
      FileList->SetItemIndex(i);
      FileList->GetItems()->GetItem(i)->EditCaption();
      break;
    }
}

// Style is 0 to 3, and exactly that menu item ends up checked.
void TskOpenDlgForm::SetViewStyleItem(int Style)
{
  FileList->SetViewStyle(static_cast<TViewStyle>(Style));
  for (int i = 0; i < 4; ++i)
    ViewItems[i]->SetChecked(i == Style);
}

// In save mode the typed extension is swapped for the filter's, so "a.txt" with "*.doc" becomes
// "a.doc". A "*.*" filter or an empty name leaves the text alone.
void TskOpenDlgForm::FileTypeChange()
{
  FileList->SetMask(FileTypeBox->GetMask());
  if (!FSaveMode)
    return;
  const String ext = MaskExtension(FileTypeBox->GetMask());
  String typed = FileNameEdit->GetText();
  if (ext.empty() || typed.empty())
    return;
  const String old = ExtOf(typed);
  if (!old.empty())
    typed.erase(typed.find(old), old.size());
  FileNameEdit->SetText(typed + ext);
}

// ---- the component ----

TskSkinOpenDialog::TskSkinOpenDialog(TComponent* AOwner) : TComponent(AOwner), FDefaultFont(std::make_unique<TFont>())
{
  FDefaultFont->SetName("Arial");
  FDefaultFont->SetHeight(14);
}

TskSkinOpenDialog::~TskSkinOpenDialog() = default;

// FreeNotification makes the skin data call Notification when it is destroyed, which clears the
// pointer kept here.
void TskSkinOpenDialog::SetSkinData(TskSkinData* Value)
{
  FSkinData = Value;
  if (Value)
    Value->FreeNotification(this);
}

void TskSkinOpenDialog::SetCtrlSkinData(TskSkinData* Value)
{
  FCtrlSkinData = Value;
  if (Value)
    Value->FreeNotification(this);
}

void TskSkinOpenDialog::SetDefaultFont(TFont* Value) { FDefaultFont->Assign(Value); }

// While Execute runs, FForm is set and the name box is updated too.
void TskSkinOpenDialog::SetFileName(const String& Value)
{
  FFileName = Value;
  if (FForm)
    FForm->FileNameEdit->SetText(Value);
}

void TskSkinOpenDialog::Notification(TComponent* AComponent, TOperation Operation)
{
  TComponent::Notification(AComponent, Operation);
  if (Operation != opRemove)
    return;
  if (AComponent == FSkinData)
    FSkinData = nullptr;
  if (AComponent == FCtrlSkinData)
    FCtrlSkinData = nullptr;
}

// Builds a new window on each call, configures it from the properties, runs it modally and copies
// the size, view, filter and result back. Returns true only on mrOk.
bool TskSkinOpenDialog::Execute()
{
  if (OnShow)
    OnShow(this);
  bool accepted = false;
  try {
    // The form is freed by unique_ptr on every exit. FForm is a plain view of it and is cleared on
    // both exits.
    std::unique_ptr<TskOpenDlgForm> form(new TskOpenDlgForm(Application, ToolButtonsTransparent, FCtrlSkinData, FSaveMode));
    FForm = form.get();
    // OnFolderChange receives FForm rather than the sender the form passes.
    form->FolderChange = OnFolderChange ? TNotifyEvent([this](TObject*) { OnFolderChange(FForm); }) : TNotifyEvent();
    form->CheckFileExists = CheckFileExists;
    form->OverwritePrompt = OverwritePromt;
    form->DefaultExt = DefaultExt;

    form->SetCaption(Title);
    TskSkinnedForm* frame = form->SkinnedForm;
    frame->SetBorderIcons(0);
    frame->MinWidth = DialogMinWidth;
    frame->MinHeight = DialogMinHeight;
    frame->SetAlphaBlend(AlphaBlend);
    frame->SetAlphaBlendValue(AlphaBlendValue);
    frame->AlphaBlendAnimation = AlphaBlendAnimation;
    frame->SetMenusSkinData(FCtrlSkinData);
    frame->SetMenusAlphaBlend(CtrlAlphaBlend);
    frame->SetMenusAlphaBlendValue(CtrlAlphaBlendValue);
    frame->SetMenusAlphaBlendAnimation(CtrlAlphaBlendAnimation);
    frame->SetSkinData(FSkinData);
    // Both combo boxes get the same list alpha-blend settings as the menus.
    for (TskSkinCustomComboBox* box : {static_cast<TskSkinCustomComboBox*>(form->LookInBox), static_cast<TskSkinCustomComboBox*>(form->FileTypeBox)}) {
      box->SetListBoxAlphaBlend(CtrlAlphaBlend);
      box->SetListBoxAlphaBlendValue(CtrlAlphaBlendValue);
      box->SetListBoxAlphaBlendAnimation(CtrlAlphaBlendAnimation);
    }
    form->OpenButton->SetDefaultFont(FDefaultFont.get());
    form->CancelButton->SetDefaultFont(FDefaultFont.get());
    form->LookInBox->SetDefaultFont(FDefaultFont.get());
    form->FileList->SetDefaultFont(FDefaultFont.get());

    // A stored view style above 3 falls back to 2, the List row.
    const int style = ViewStyle <= 3 ? ViewStyle : 2;
    form->SetViewStyleItem(style);

    // Start folder: the one FileName names, else InitialDir when it exists, else the program's.
    const String programDir = FolderOf(Application->GetExeName());
    // "/data/x.txt" starts in "/data". "x.txt" with a missing or empty InitialDir starts in the
    // program's folder. An empty result falls back to the current directory.
    String start;
    if (FFileName.find('/') != String::npos)
      start = FolderOf(FFileName);
    else if (InitialDir.empty() || !DirectoryExists(InitialDir))
      start = programDir;
    else
      start = InitialDir;
    if (start.empty())
      start = GetCurrentDir();
    form->FileList->SetMultiSelect(MultiSelection);
    if (ShowHiddenFiles)
      form->FileList->SetObjectTypes(form->FileList->GetObjectTypes() | ShellObjectTypeBit(otHidden));
    form->FileList->SetHeaderSkinDataName(LVHeaderSkinDataName);
    form->FileTypeBox->SetFilter(Filter);
    form->FileTypeBox->HandleNeeded();
    form->FileTypeBox->SetItemIndex(FilterIndex - 1);
    form->FileList->SetMask(form->FileTypeBox->GetMask());
    form->FileList->SetRoot(start);

    // Skins of the controls.
    for (int i = 0; i < form->GetComponentCount(); ++i) {
      // Only the first matching control type receives the control skin data.
      TComponent* c = form->GetComponent(i);
      if (auto* w = dynamic_cast<TskSkinControl*>(c))
        w->SetSkinData(FCtrlSkinData);
      else if (auto* g = dynamic_cast<TskGraphicSkinControl*>(c))
        g->SetSkinData(FCtrlSkinData);
      else if (auto* l = dynamic_cast<TskSkinStdLabel*>(c))
        l->SetSkinData(FCtrlSkinData);
      else if (auto* b = dynamic_cast<TskSkinBevel*>(c))
        b->SetSkinData(FCtrlSkinData);
    }
    form->FileList->SetSkinData(FCtrlSkinData);
    form->LookInBox->SetSkinDataName("combobox");

    // Sizes of 0 or less fall back to 450 by 290. With a non-empty skin the size is raised to the
    // frame's effective minimums.
    int w = DialogWidth > 0 ? DialogWidth : 450;
    int h = DialogHeight > 0 ? DialogHeight : 290;
    if (FSkinData && !FSkinData->Empty) {
      w = std::max(w, frame->GetEffectiveMinWidth());
      h = std::max(h, frame->GetEffectiveMinHeight());
    }
    form->SetClientWidth(w);
    form->SetClientHeight(h);

    // The handle is created so the rows exist before the first one is focused.
    form->FileList->HandleNeeded();
    if (form->FileList->FolderCount() > 0)
      form->FileList->GetItems()->GetItem(0)->SetFocused(true);
    form->FileNameEdit->SetText(NativeFileName(FFileName));
    // Seeds the history with the start folder, so the first navigation leaves two entries and Back
    // can return here.
    form->PushHistory();
    form->SetActiveControl(form->FileNameEdit);

    const int result = form->ShowModal();
    // Filter, size and view are read back even after Cancel, so the next Execute reopens the same
    // way.
    FilterIndex = form->FileTypeBox->GetItemIndex() + 1;
    DialogWidth = form->GetClientWidth();
    DialogHeight = form->GetClientHeight();
    ViewStyle = static_cast<Byte>(form->FileList->GetViewStyle());
    // The saved name is completed exactly as MayOverwrite completed it when it asked.
    if (result == mrOk && FSaveMode) {
      // The file to write is the accepted name, completed; Files names that one file only (a
      // row left selected while another name was typed is not it).
      FFileName = CompleteSaveName(form->ResultFileName, form->FileTypeBox->GetMask(), DefaultExt);
      FFiles.Clear();
      FFiles.Add(FFileName);
      accepted = true;
      if (OnAccept)
        OnAccept(this);
    } else if (result == mrOk) {
      // In open mode the selected files replace Files, and FileName becomes the first of them.
      // With no selection, the typed name is the only file.
      FFileName = form->ResultFileName;
      form->FileList->GetSelectedFiles(&FFiles);
      if (FFiles.GetCount() == 0 && !FFileName.empty())
        FFiles.Add(FFileName);  // a typed name
      else if (FFiles.GetCount() > 0)
        FFileName = FFiles.Get(0);
      accepted = true;
      if (OnAccept)
        OnAccept(this);
    }
  } catch (...) {
    // On a throw, FForm is still cleared and OnClose still fires before the exception passes on.
    FForm = nullptr;
    if (OnClose)
      OnClose(this);
    throw;
  }
  FForm = nullptr;
  if (OnClose)
    OnClose(this);
  return accepted;
}
