// The conversion history window as the program shows it: the model TForm3 (core/MainForm.h) laid
// out in two sections, "Previously converted files" (the history grid and its "Clear") and
// "Monitor folders" (the remembered folders with "Delete" and "Clear"). Making it runs the
// creation of the history (core/History.h: load both files, queue the remembered folders, the
// scan timer on); its start-up disc scan runs when the message loop is first idle. Closing it
// only hides it; closing and destroying it write both files.
#pragma once

#include <functional>

#include "core/MainForm.h"
#include "platform/vcl/Forms.h"

class THistoryWindow : public TForm3 {
public:
  explicit THistoryWindow(TComponent* AOwner);
  ~THistoryWindow() override;

  TskSkinPanel* Panel1;
  TskSkinButton* button1;             // history "Clear"
  TskSkinSpeedButton* XcSpeedButton3; // folders "Delete"
  TskSkinButton* Button2;             // folders "Clear"

private:
  // Runs FIdleWork once, the first time the application's message loop is idle.
  void WaitForIdle();
  std::function<void()> FIdleWork;
  TIdleEvent FIdleBefore;  // the application's idle handler before WaitForIdle
};
