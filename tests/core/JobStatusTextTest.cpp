// What the job list's "Status" cell shows of a failed job: the reason's key words, taken from
// the reasons as the driver's own routines word them (so that a new wording shows here), and
// every other status as it stands.
#include <gtest/gtest.h>

#include <map>

#include "core/DeviceNumbers.h"
#include "core/JobStatusText.h"
#include "core/OutputLength.h"
#include "core/SourceRow.h"
#include "core/SourceRowChecks.h"
#include "core/WrittenOutput.h"

namespace {

// The fault of a sound source row with the cells of Changed put in.
String RowFault(const std::map<int, String>& Changed)
{
  // The base row is one the check accepts: a quoted input path with a trailing blank, and the
  // output name "a". Each entry of Changed then overwrites one cell, so a case spoils only the
  // column it names.
  std::map<int, String> Cells = {{scInputArgs, "\"/media/a.avi\" "}, {scOutputName, "a"}};
  for (const auto& [C, T] : Changed) Cells[C] = T;
  // The lambda answers any column not in Cells with an empty String, so the check sees every other
  // cell blank. count is tested before operator[], so the lookup never inserts a cell.
  return SourceRowCommandLineFault([&](int Col) { return Cells.count(Col) ? Cells[Col] : String(); });
}

// The length check's verdict on an output whose streams last Lasts, of a 10 s source read whole.
TLengthVerdict Verdict(const TStreamLengths& Lasts) { return JudgeStreamLengths(Lasts, 10, 10, TStreamWants()); }

// Each case pairs a reason, made by the driver's routines or written out, with the few words the
// Status cell keeps of it. An unknown reason keeps its leading whole words that fit in 14
// characters, so "frame rate of" stays but "Access violation" is cut to "Access". A single longer
// word is cut at 14 characters: "Supercalifragi".
TEST(JobStatusText, AFailedJobShowsTheKeyWordsOfItsReason)
{
  // Tail stands for the tool's last words appended after a reason. Cases with it and without it
  // expect the same key words, so nothing after the key part may change the result.
  const String Tail = ": the last words of the tool";
  // Name labels a failure message, Reason is the whole text that follows "Failed: " in the status,
  // and Words is the exact text FailureKeyWords must return for it.
  const struct {
    const char* Name;
    String Reason;
    const char* Words;
  } Cases[] = {
      {"missing tool", "mencoder is not installed (Debian package \"mencoder\"): the tool ended without output",
       "no mencoder"},
      {"two missing tools", "ffmpeg is not installed (Debian package \"ffmpeg\"), mencoder is not installed "
                            "(Debian package \"mencoder\"): the intermediate file was not made",
       "no ffmpeg"},
      {"full disk", DiskFullReason("/media/out/", "no room is left after \"/media/out/a.avi\", so it may be cut short; it is kept"),
       "disk full"},
      {"sound lost", Verdict({10, -1}).Fault, "no sound"},
      {"pictures lost", Verdict({-1, 10}).Fault, "no pictures"},
      {"sound short", Verdict({10, 3}).Fault, "sound short"},
      {"pictures short", Verdict({3, 10}).Fault, "pictures short"},
      {"cut short", "the output was cut short: \"/media/out/a.avi\" ends at 0:00:07 where the tool wrote up to 0:00:10; it is kept",
       "cut short"},
      {"folder renamed",
       "the output folder was renamed: \"/media/out\" is now \"/media/out.old\" (another folder stands at its name): "
       "the file went to \"/media/out.old/a.avi\"",
       "folder renamed"},
      {"no output", "no output was written: /media/out/a.avi" + Tail, "no output"},
      {"no output at all", "the tool ended without output", "no output"},
      {"tool's exit code", "the tool ended with code 1" + Tail, "code 1"},
      {"tool's large exit code", "the tool ended with code 255", "code 255"},
      {"adapter: name taken meanwhile",
       "the tool ended with code 1: \"/media/out/a.avi\" was taken by something else (not a file of ours) while "
       "the tool wrote it: the output is kept as \"/media/out/a(2).avi\"",
       "name taken"},
      {"adapter: no temporary folder",
       "the tool ended with code 1: quelvo3 tool adapter: cannot make the temporary folder \"/media/out/.q\": "
       "Permission denied",
       "temp folder"},
      {"adapter: cannot write", "the tool ended with code 1: quelvo3 tool adapter: cannot write /media/out/a.avi: x",
       "cannot write"},
      {"adapter: cannot start", "the tool ended with code 1: quelvo3 tool adapter: cannot start /usr/bin/mencoder",
       "cannot start"},
      {"adapter: nothing written", "the tool ended with code 1: quelvo3 tool adapter: the tool ended without writing a",
       "no output"},
      {"adapter: sound times", "the tool ended with code 1: quelvo3 tool adapter: cannot mend the sound's times in a",
       "sound times"},
      {"killed by a signal", "the tool ended with code -9" + Tail, "code -9"},
      {"source missing", "the source is missing: \"/media/a.avi\"; the tool ended with code 1" + Tail, "source missing"},
      {"source unreadable", "the source cannot be read: \"/media/a.avi\": Permission denied; the tool ended with code 1",
       "source unreadable"},
      {"output folder missing", "the output folder is missing: \"/media/out\"; the tool ended with code 1",
       "folder missing"},
      {"output folder read-only", "the output folder cannot be written: \"/media/out\": Read-only file system; "
                                  "the tool ended with code 1" + Tail,
       "folder not writable"},
      {"intermediate file of a missing source",
       "the intermediate file was not made: the source is missing: \"/a.mpg\"; the tool ended with code 1",
       "source missing"},
      {"stalled", "stopped by the watchdog: the tool stalled" + Tail, "stalled"},
      {"growing source", "stopped by the watchdog: the source kept growing: \"/media/a.mpg\" holds 5 bytes", "source growing"},
      {"intermediate file", "the intermediate file was not made: the tool ended with code 2" + Tail, "code 2"},
      {"intermediate file without output", "the intermediate file was not made: no output was written: /tmp/x.avi",
       "no output"},
      {"MP4 rewrap", "the MP4 rewrap ended with code 1: bad box", "MP4 rewrap"},
      {"no free name", "no free output name for \"a\" in \"/media/out/\"", "name taken"},
      {"source row gone", "the job's source row is gone", "source gone"},
      {"TiVo key", "no TiVo key is set: a run left to itself does not ask for it", "TiVo key"},
      {"TiVo decoder", "the TiVo decoder \"tivo.exe\" is missing from the work folder or cannot be started",
       "TiVo decoder"},
      {"bad input cell", RowFault({{scInputArgs, "\"/media/a.avi"}}), "bad input"},
      {"bad output name cell", RowFault({{scOutputName, "a/b"}}), "bad name"},
      {"bad crop filter cell", RowFault({{scCropFilter, "crop=1"}}), "bad crop"},
      {"bad number cell", RowFault({{scTrimStart, "x"}}), "bad number"},
      {"bad device number", DeviceNumberFault(1, [](int) { return String("x"); }),
       "bad device"},
      {"unknown format", "the conversion format \"zz\" of the device \"P\" is not one Quelvo 3 knows; choose one",
       "bad format"},
      {"no free name", "no free name for \"a.avi\" in \"/media/out/\"", "name taken"},
      {"final name came meanwhile", "\"/media/out/a.mp4\" came while the job ran and is left as it is", "name taken"},
      {"a link at the device folder", "\"/media/out/NMT XVID\" is a link, not a folder of ours", "link in the way"},
      {"a file at the device folder", "\"/media/out/NMT XVID\" is not a folder", "name taken"},
      {"a folder at the intermediate file", "\"/o/Inbetween File/a.avi\" is not a regular file", "name taken"},
      {"another user's folder", "\"/media/out/NMT XVID\" is a folder of another user", "not yours"},
      {"another user's file", "\"/o/Inbetween File/a.avi\" is a file of another user", "not yours"},
      {"no folder name", "\"/media/out/..\" is no folder name", "bad name"},
      {"a link swapped in", "\"/media/out/NMT XVID\": it is a link, not a folder of ours", "link in the way"},
      {"device folder's folder missing", "\"/media/out/NMT XVID\": No such file or directory", "folder missing"},
      {"device folder closed", "\"/media/out/NMT XVID\": Permission denied", "no access"},
      {"device folder's other error", "\"/media/out/NMT XVID\": Input/output error", "Input/output"},
      {"quoted name, unknown words", "\"odd\" went wrong", "\"odd\" went"},
      {"unknown reason", "the frame rate of the source is zero: 0 fps", "frame rate of"},
      {"unknown reason, long words", "Access violation at address 0", "Access"},
      {"unknown reason, one long word", "Supercalifragilisticexpialidocious", "Supercalifragi"},
      {"unknown reason, long letters", "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9"},
      {"unknown short reason", "odd", "odd"},
      {"empty reason", "", ""},
  };
  // Each case is checked twice: once on its own, and once through the full status text as the job
  // list holds it.
  for (const auto& C : Cases) {
    // A helper that returned an empty reason would match the empty case only by chance. This stops
    // the test unless the case itself expects no words.
    ASSERT_FALSE(C.Reason.empty() && C.Words[0] != '\0') << C.Name << ": no reason made";
    EXPECT_EQ(FailureKeyWords(C.Reason), C.Words) << C.Name << ": " << C.Reason;
    // The shown status puts back the same "Failed: " prefix in front of the key words, so the cell
    // reads "Failed: no sound" and not just the words.
    EXPECT_EQ(ShownJobStatus("Failed: " + C.Reason), "Failed: " + String(C.Words)) << C.Name;
  }
}

// Only a status starting with exactly "Failed: ", capital F and a blank after the colon, is
// shortened. A bare "Failed", "failed:" in lower case and "Failed:" with no blank all pass through
// unchanged, as do empty, running and finished texts.
TEST(JobStatusText, OtherStatusesShowAsTheyStand)
{
  for (const char* Status : {"", "Converting", "Finished (1.20x)", "Stopped", "Skipped", "Failed", "Restarted 12:00:00",
                             "failed: lower case", "Failed:no blank"})
    EXPECT_EQ(ShownJobStatus(Status), Status);
}

}  // namespace
