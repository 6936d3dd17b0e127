#include "app/HistoryWindow.h"

#include "app/FormSkin.h"
#include "skin/frame/SkinnedForm.h"
#include "app/WindowParts.h"
#include "core/History.h"


THistoryWindow::THistoryWindow(TComponent* AOwner) : TForm3(AOwner)
{
  SetCaption("Conversion History");
  SetBounds(0, 0, 640, 520);
  Panel1 = MakePart<TskSkinPanel>(this, this, "Panel1", "", 0, 0, 640, 520);
  auto* Converted = MakePart<TskSkinStdLabel>(this, Panel1, "converted", "Previously converted files", 8, 10, 300, 18);
  (void)Converted;
  button1 = MakePart<TskSkinButton>(this, Panel1, "button1", "Clear", 552, 6, 80, 24);
  PlaceTable(database, MakePart<TskSkinPanel>(this, Panel1, "Panel2", "", 8, 34, 624, 250));
  auto* Monitor = MakePart<TskSkinStdLabel>(this, Panel1, "monitored", "Monitor folders", 8, 298, 300, 18);
  (void)Monitor;
  XcSpeedButton3 = MakePart<TskSkinSpeedButton>(this, Panel1, "XcSpeedButton3", "Delete", 466, 294, 80, 24);
  Button2 = MakePart<TskSkinButton>(this, Panel1, "Button2", "Clear", 552, 294, 80, 24);
  track->SetParent(Panel1);
  track->SetBounds(8, 322, 624, 190);
  button1->OnClick = [](TObject*) { HistoryClear(); };
  Button2->OnClick = [](TObject*) { HistoryClearFolders(); };
  XcSpeedButton3->OnClick = [](TObject*) { HistoryDeleteFolder(); };
  OnClose = [](TObject*, TCloseAction& Action) {
    Action = caHide;
    HistorySave();
  };
  OnResize = [](TObject*) { HistoryFormResize(); };
  // The table narrows when its scroll bar shows: its last column follows.
  database->OnResize = [](TObject*) { HistoryFormResize(); };
  SkinForm(this);
  // Close and maximise; no minimise or roll-up button; the program's icon in the caption.
  if (TskSkinnedForm* Frame = GetSkinnedForm(this)) {
    Frame->SetBorderIcons(biSystemMenu | biMaximize);
    Frame->SetShowIcon(true);
  }
  // The sections fill the client area inside the skinned frame.
  SetClientWidth(640);
  SetClientHeight(520);
  // The start-up disc scan reads every drive: it waits until the windows are shown and the
  // message loop first has nothing else to do.
  HistoryFormCreate([this](std::function<void()> Work) { FIdleWork = std::move(Work); WaitForIdle(); });
  SetPosition(poScreenCenter);
  HistoryFormResize();
}

THistoryWindow::~THistoryWindow()
{
  if (FIdleWork) Application->OnIdle = FIdleBefore;  // the work never ran: nothing may call it now
  HistorySave();
}

void THistoryWindow::WaitForIdle()
{
  FIdleBefore = Application->OnIdle;
  Application->OnIdle = [this](TObject* Sender, bool& Done) {
    // Setting OnIdle back ends this handler's captures: only locals are used from there on.
    std::function<void()> Work = std::move(FIdleWork);
    FIdleWork = nullptr;
    TIdleEvent Before = FIdleBefore;
    Application->OnIdle = Before;
    if (Work) Work();
    if (Before) Before(Sender, Done);
  };
}
