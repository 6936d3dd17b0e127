// What a whole-program test prints when it fails: every job's file, status and failure reason,
// the status line and the program's log, as the user would read them after the run, and the
// last tool's command line and last words.
#pragma once

#include <string>

#include "app/MainWindow.h"
#include "core/RunControl.h"
#include "core/qv_convert.h"
#include "core/qv_joblist.h"

namespace qvtest {

inline std::string JobReport(TMainWindow* W)
{
  if (!W) return "no main window";
  std::string Text = "status line: " + W->status->GetCaption() + "\n";
  TskSkinStringGrid* Jobs = W->convertgrid;
  for (int R = 1; R < Jobs->GetRowCount(); ++R) {
    Text += "job " + std::to_string(R) + ": " + Jobs->GetCells(jcFileName, R) + ": " + Jobs->GetCells(jcStatus, R);
    if (const std::string Why = JobFailureReason(R); !Why.empty()) Text += " (" + Why + ")";
    Text += "\n";
  }
  Text += "last command line: " + W->Edit1->GetText() + "\nthe tool's last words: " + LastToolOutputTail() + "\n";
  return Text + "log:\n" + W->log->GetText();
}

}  // namespace qvtest
