// The conversion driver and its side steps. StartConversion builds the job list from both
// queues (qv_joblist.h), then runs the jobs one by one and part by part through the encoders
// (qv_cmdline.h builds the lines, RunControl.h watches the runs), and finishes every job: its
// status, the output check, the playlist of the output folder, the source mark and the
// history entry.
//
// Contract:
// - A job reads "Finished (speed)" only when every part's tool ended with exit code 0, no
//   watchdog killed it, and every part's output file exists and is not empty; otherwise it
//   reads "Failed" and the tool's own last lines go to the log (JobFailureReason keeps them).
//   An output that is missing because its folder was renamed away while the tool wrote names
//   where the file went: "the output folder is missing: ...: the file went to ...", or "the
//   output folder was renamed: ..." when another folder was made at the name since. Every
//   reason of a job that keeps a file says that it is kept.
//   When the output folder's volume has (almost) no space left, the reason begins with
//   "the disk is full: ", the quoted folder and the system's disk-full text, the tool's words
//   following in brackets; the statuses stay as they are. A tool that ended with 0 has its
//   output judged by WrittenOutput.h (its own summary first, the free space without one: a
//   file that only may be cut short fails the job but is kept), then stream by stream
//   (OutputLength.h): pictures and sound are each measured against what the source or the trim
//   holds, as far as the tool's own last position shows it read; a DVD title's against what the
//   tool adapter measured of the title's own streams within the part, where it told them (a
//   title whose sound ends a second before its pictures keeps that in its output). A missing or short stream
//   fails the job ("the sound lasts 0:00:04 of 0:00:29; the file is kept") and keeps its file,
//   and the job's other outputs too unless something else fails it; a source that ends before
//   its header's length finishes with a note ("Finished: <file>: the source ends early: it
//   holds 0:00:09 of 22:13:24", also in the log). Where nothing can be measured the log says so. What the tool
//   adapter notes of a part's run ("quelvo3 tool adapter: note: ...", a copied sound it had to
//   encode) is such a note too, after the part's file name.
// - While a job runs, the conversion watchdog watches its source file's growth against the
//   size it had when the job was built (RunControl.h).
//   Skip gives "Skipped", Stop "Stopped (speed)" / "Stopped". A Stop that comes after the
//   job's last tool ended by itself (a close answered while its question was up) leaves that
//   job its finish (kept, listed, in the history); the jobs after it stop. After each job its source row
//   reads "Done" when every job of that source in the job list finished, "No" when none did,
//   "Partly" otherwise (some jobs failed, were skipped or stopped, or are still to run).
// - A job that does not finish (failed, skipped, stopped, also by a close of the window)
//   removes the files it made (but for the outputs the checks above keep): its outputs, parts and intermediate file that were not there
//   before it (a two-pass pair is one job); a file that stood there before is never touched.
//   A device folder or folder of intermediate files that a job made goes at its end when the
//   job leaves it empty. What a killed run leaves (an intermediate file its encoder was reading,
//   what its tools were writing, the folders it made) goes in a later run
//   (SweepLeftoversOfEndedRuns).
//   A failed first pass ends its pair: the second pass does not run and reads "Failed" too
//   (the pair counts once, no history entry).
// - The output folder is chosen first (the source's own folder with "(VIDEO) Use source folder
//   as output folder"), then a free name in it: no file of any part exists under it and none is
//   one of the job's inputs (resolved paths and hard links compared). Two-pass jobs share one
//   free output name; split parts share one free base and are checked and listed each; the
//   parts of a split two-pass job keep a first-pass log each. An "mp4x" job's free name is that
//   of its rewrapped ".mp4" files (the cleaned title), a PlayStation job's that of its thumbnail
//   too.
// - No step of a job writes, renames over or deletes a name that stood there before the job:
//   the intermediate AVI and the encode an "mp4x" job rewraps ("temp") take free names of their
//   own (Name(1) .. Name(99) when Name is taken; a second pass reuses what its first pass made);
//   the rewrap replaces only a file the job made, and the removals after an unfinished job take
//   only the job's own files.
// - An "mp4x" job rewraps only a whole encode: a failed, skipped or stopped encode ends the job
//   without a rewrap.
// - Skip ends the job it was pressed in, whichever step runs (crop detection, the TiVo decode,
//   the intermediate file, a part); it is cleared once per job, and a skipped first pass skips
//   its second. The intermediate file counts only when its run ended with exit code 0, was not
//   killed and left a non-empty file; otherwise the job ends "Skipped", "Stopped" or "Failed"
//   with the tool's reason and its encoder never runs.
// - A DVD title read through "dvdnav://" ends at the title's length ("-endpos").
// - A run that finds nothing to convert says "Nothing to convert" in the status line.
// - Whatever goes wrong inside a job (bad cells, a tool that cannot start) fails that job only;
//   the run always ends with Converting, BatchRunning and GoBusy cleared.
// - Batch crop detection, the output thumbnail and the history entry are called through
//   RunHooks (RunControl.h); the parts of the program that provide them install them.
#pragma once

#include "core/MainForm.h"

namespace qv::os {
class THeldFolder;
}

void StartConversion();

// The folder (in the work folder) that keeps the records of what the running jobs make for
// their own work (platform/os/RunLeftovers.h): the folders the tools write into, a device
// folder or intermediate folder a job made, an intermediate file while its encoder reads it.
// "" without a work folder.
String LeftoverRecordsFolder();
// Removes what runs of the program that have ended (killed, or the machine went down) left of
// that (StartConversion does it first; so does the start of the program).
void SweepLeftoversOfEndedRuns();

// Side steps.
// Decodes a TiVo recording; false when Stop was pressed. Raises, failing the job with the
// reason, when the decoder is missing, no usable key is given (the prompt is cancelled, the
// typed key is refused, or the run is left to itself and cannot ask), or no MPEG file is made.
bool ConvertTivoToMpeg(int JobRow);
// The input argument for a WME or ffmpeg run: Input unchanged or the quoted intermediate AVI.
// Raises when the intermediate file was not made whole (see the contract above). An "Inbetween
// File" folder is held by Held from its check on, and the intermediate file is written and read
// through it (the argument names it so); the caller keeps it held until the job ends.
String MakeInbetweenFile(const String& Input, const String& PartText, const String& OutputBase, int SourceRow,
                         int JobRow, qv::os::THeldFolder& Held);
// Rewraps the encode into the final ".mp4". When the rewrap makes no file (or fails), the
// encode is kept under its temporary name and the job fails with the rewrap's reason.
void CompatibilityFix(const String& TemporaryFile, const String& FinalFile, int JobRow);

// The reason a job of the last run failed ("" when it did not).
String JobFailureReason(int JobRow);

// The per-job texts the driver prepares (exposed for the tests of the preparation).
struct TJobTexts {
  int W = 0, H = 0, DevW = 0, DevH = 0, Wout = 0, Hout = 0;
  int PictureW = 0, PictureH = 0;  // the picture inside the Wout x Hout frame (OutputFrame.h)
  bool NoScale = false;
  // The Windows Media Encoder script's line names the picture inside its frame ("-v_picture"):
  // the script puts the bars in itself, and an intermediate file holds the picture alone.
  bool WmePicture = false;
  String FrameFilter;  // mencoder's "scale=...," with "expand=...," where the frame has bars
  String FilterChain, MencoderRateOption, WmeOptionText, FfmpegOptionText, CropFilterText, ClipOptionsText,
      CropOptionsText, OutputFrameRateText;
};
extern TJobTexts JobTexts;
// Steps 5 to 17 of preparing job row r (size, filters, rate, free name, parts into splitbox).
// Raises on cells it cannot use (the driver fails the job).
void PrepareJobTexts(int JobRow);
