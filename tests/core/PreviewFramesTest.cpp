// Frame grabs, the preview's border measurement and the crop texts of a source row and a job
// row, with fake tools: the fake mencoder writes the clip, the fake ffmpeg copies a fixture
// frame drawn by the test (or writes nothing, or a damaged file).
#include <gtest/gtest.h>

#include "CropTestSupport.h"
#include "core/PreviewFrames.h"
#include "core/PreviewToolRun.h"
#include "platform/rtl/MathErrors.h"

namespace {

using namespace croptest;

class PreviewFrames : public TCropTest {
protected:
  // The usual tools: mencoder writes a clip, ffmpeg hands over Frame as the grabbed frame.
  void FakeGrab(const std::string& FfmpegCommands)
  {
    UseFakeTools("[mencoder.exe]\nfile $after:-o 4000\n[ffmpeg.exe]\n" + FfmpegCommands + "\n");
  }
  std::string Frame() const { return Dir + "frame.jpg"; }
  // A half-size PAL-like frame of 160 x 120 with 16 black rows top and bottom.
  void WriteLetterboxFrame() { WriteFrameJpeg(Frame(), 160, 120, 0, 0, 16, 16); }
};

TEST_F(PreviewFrames, DetectBlackBordersMeasuresTheGrabbedFrame)
{
  WriteLetterboxFrame();
  FakeGrab("copy " + Frame() + " $last");
  SetSourceRow(1, "VIDEO", 320, 240, 320, 240, "\"/videos/film.avi\"");
  // Switched off first so that the last check shows the grab leaves the timer off once it is done.
  Form->croptimer->SetEnabled(false);

  // The argument is the seek position in seconds, and it reappears as -ss 7 in the clip line.
  DetectBlackBorders(7);

  // There is exactly one mencoder run. It scales to half the display size, takes five frames from
  // second 7 and writes them to the temp clip. Two blanks follow the scale option whether or not
  // an aspect is added, as the clip cases also show.
  EXPECT_EQ(LinesOf("mencoder.exe"),
            std::vector<std::string>{Q(WorkFolder + "mencoder.exe") +
                                     " -vf scale=160:120  -frames 5 -ss 7 -oac mp3lame -ovc lavc -lavcopts "
                                     "vcodec=mpeg4 \"/videos/film.avi\" -o " +
                                     Q(Temp("temp.avi"))});
  // ffmpeg then turns the clip's first frame into temp.jpg. It gets no -ss of its own, since the
  // clip already starts at the asked position.
  EXPECT_EQ(LinesOf("ffmpeg.exe"), std::vector<std::string>{Q(WorkFolder + "ffmpeg.exe") + " -y -i " +
                                                            Q(Temp("temp.avi")) + " -f image2 -vframes 1 -an " +
                                                            Q(Temp("temp.jpg"))});
  // Rows 0..15 black: the innermost uniform top row is 15, the bottom border 16 rows; doubled.
  // The letterbox has no side bars and is still cropped (offset X 0).
  EXPECT_EQ(Cells(Form->StringGrid1, 1, {42, 43, 44, 45, 46, 47, 48, 67, 68}),
            (std::vector<std::string>{"0", "0", "30", "32", "crop=320:176:0:30", "320", "176", "-v_clip 0 30 0 34",
                                      "-croptop 30 -cropbottom 34 -cropleft 0 -cropright 0"}));
  // The preview shows the grabbed frame at its half size, not at the source row's 320 x 240.
  EXPECT_EQ(PreviewFrameImage()->GetWidth(), 160);
  EXPECT_EQ(PreviewFrameImage()->GetHeight(), 120);
  // Both temp files are gone after the measurement, and only the marked frame is left behind.
  EXPECT_FALSE(std::filesystem::exists(Temp("temp.avi")));
  EXPECT_FALSE(std::filesystem::exists(Temp("temp.jpg")));
  EXPECT_EQ(ReadBytes(Temp("temp2.jpg")).substr(0, 2), "BM");  // the marked frame, as bitmap data
  // Both run flags are clear again once the grab has ended.
  EXPECT_FALSE(BatchRunning);
  EXPECT_FALSE(ToolRunning);
  EXPECT_TRUE(PlaybackMode);
  EXPECT_FALSE(Form->croptimer->GetEnabled());
}

// One clip command case: the source cell text, the aspect cell text, the seek position, and the
// expected mencoder line after its quoted path.
struct TClipCase {
  const char* Name;
  const char* Input;
  const char* Aspect;
  // The position is in seconds. A dvr-ms source has it capped at 20 in the preview.
  int Position;
  const char* Expected;  // the clip line after the mencoder path, with WF for the work folder
};

// Worked cases: an aspect of 1.7778 appears both before -frames and after the output; 0.0000 adds
// no aspect; a dvr-ms position of 45 becomes 20 while 15 stays; -dvd-device D:\VIDEO_TS becomes
// D:, while a VOB path inside VIDEO_TS is kept whole.
const TClipCase ClipCases[] = {
    {"aspect_twice_with_two_blanks_after_scale", "\"/v/a.avi\"", "1.7778", 12,
     " -vf scale=160:120  -aspect 1.7778 -frames 5 -ss 12 -oac mp3lame -ovc lavc -lavcopts vcodec=mpeg4 "
     "\"/v/a.avi\" -o \"WFtemp/temp.avi\" -aspect 1.7778"},
    {"aspect_starting_with_zero_is_none", "\"/v/a.avi\"", "0.0000", 12,
     " -vf scale=160:120  -frames 5 -ss 12 -oac mp3lame -ovc lavc -lavcopts vcodec=mpeg4 \"/v/a.avi\" -o "
     "\"WFtemp/temp.avi\""},
    {"dvr_ms_capped_at_20_seconds", "\"/v/show.dvr-ms\"", "", 45,
     " -vf scale=160:120  -frames 5 -ss 20 -oac mp3lame -ovc lavc -lavcopts vcodec=mpeg4 \"/v/show.dvr-ms\" -o "
     "\"WFtemp/temp.avi\""},
    {"dvr_ms_below_the_cap_kept", "\"/v/show.dvr-ms\"", "", 15,
     " -vf scale=160:120  -frames 5 -ss 15 -oac mp3lame -ovc lavc -lavcopts vcodec=mpeg4 \"/v/show.dvr-ms\" -o "
     "\"WFtemp/temp.avi\""},
    // A drive's video folder is played from the drive; a VOB file keeps its folder.
    {"dvd_video_folder_played_from_the_drive", "-dvd-device D:\\VIDEO_TS  dvdnav://1 ", "", 12,
     " -vf scale=160:120  -frames 5 -ss 12 -oac mp3lame -ovc lavc -lavcopts vcodec=mpeg4 -dvd-device D:  dvdnav://1 "
     " -o \"WFtemp/temp.avi\""},
    {"vob_file_keeps_its_video_folder", "\"D:\\VIDEO_TS\\VTS_01_1.VOB\"", "", 12,
     " -vf scale=160:120  -frames 5 -ss 12 -oac mp3lame -ovc lavc -lavcopts vcodec=mpeg4 "
     "\"D:\\VIDEO_TS\\VTS_01_1.VOB\" -o \"WFtemp/temp.avi\""},
};

TEST_F(PreviewFrames, ClipCommandLines)
{
  // The ffmpeg section is empty because these cases look only at mencoder's line.
  FakeGrab("");
  for (const auto& C : ClipCases) {
    // Lines gathers the tool lines of every run, so it is emptied per case to let LinesOf see only
    // this case's single mencoder call.
    Lines.clear();
    SetSourceRow(1, "VIDEO", 320, 240, 320, 240, C.Input, C.Aspect);
    GrabPreviewFrame(C.Position);
    std::string Expected = Q(WorkFolder + "mencoder.exe") + C.Expected;
    // Every WF, the table's marker for the work folder, is replaced one at a time until none is
    // left.
    for (size_t At; (At = Expected.find("WF")) != std::string::npos;) Expected.replace(At, 2, WorkFolder);
    EXPECT_EQ(LinesOf("mencoder.exe"), std::vector<std::string>{Expected}) << C.Name;
  }
}

// Scenario is a whole fake-tool script covering both the mencoder and the ffmpeg section of one
// failing grab.
struct TNoFrameCase {
  const char* Name;
  const char* Scenario;
};

// Each grab finds an earlier frame of another source in the frame image and the leftovers of
// an earlier failed grab (a clip and a good frame file) in the temp folder.
const TNoFrameCase NoFrameCases[] = {
    {"ffmpeg_writes_nothing", "[mencoder.exe]\nfile $after:-o 4000\n[ffmpeg.exe]\nexit 1\n"},
    {"source_ends_before_the_position", "[mencoder.exe]\nprint Video stream is empty\n[ffmpeg.exe]\nexit 1\n"},
    {"damaged_jpeg", "[mencoder.exe]\nfile $after:-o 4000\n[ffmpeg.exe]\nfile $last 3000\n"},
    {"empty_jpeg", "[mencoder.exe]\nfile $after:-o 4000\n[ffmpeg.exe]\nfile $last 0\n"},
    {"ffmpeg_killed_by_the_watchdog", "[mencoder.exe]\nfile $after:-o 4000\n[ffmpeg.exe]\nstall\n"},
};

// Every failure path must keep the crop cells at their earlier 40s, rebuild only the texts from
// them, and show the same status message.
TEST_F(PreviewFrames, NoFrameMeasuresNothingAndKeepsTheCrop)
{
  // The watchdog as run control runs it: it kills the silent tool.
  Form->croptimer->SetInterval(50);
  // The timer counts ticks in StallTicks and kills the running tool after ten of them, about half
  // a second at 50 ms. Any Exception from KillProcess is dropped so that the timer keeps ticking.
  Form->croptimer->SetOnTimer([this](TObject*) {
    if (++StallTicks > 10) try {
        Form->XcCreateProcess1->KillProcess();
      } catch (const Exception&) {
      }
  });
  for (const auto& C : NoFrameCases) {
    // Each case installs its own script before the grab.
    UseFakeTools(C.Scenario);
    // A frame with 20-pixel borders all round is shown as an earlier source's picture, which a
    // failed grab must not replace.
    WriteFrameJpeg(Dir + "other.jpg", 160, 120, 20, 20, 20, 20);
    TBitmap Other;
    Other.LoadFromDibImage(LoadJpegFromFile(Dir + "other.jpg"));
    PreviewFrameImage()->ShowFrame(&Other);
    // The old good frame is also left as temp.jpg, so a grab whose ffmpeg writes nothing must not
    // measure this leftover.
    std::filesystem::copy_file(Dir + "other.jpg", Temp("temp.jpg"), std::filesystem::copy_options::overwrite_existing);
    // A stale clip sits where mencoder would write its own.
    WriteBytes(Temp("temp.avi"), "an old clip");
    SetSourceRow(1, "VIDEO", 320, 240, 320, 240, "\"/videos/film.avi\"");
    // A crop of 40 on every side leaves 320 - 80 = 240 by 240 - 80 = 160. Both are multiples of
    // 16, so the texts keep the offsets at 40.
    for (int Col : {42, 43, 44, 45}) Form->StringGrid1->SetCells(Col, 1, "40");
    // Set before the grab, it must still be set afterwards.
    SeekDragging = true;

    // Cleared so that the check below sees only this grab's message.
    Form->status->SetCaption("");
    DetectBlackBorders(5);

    // The crop stays as it was; its texts are built from it.
    EXPECT_EQ(Cells(Form->StringGrid1, 1, {42, 43, 44, 45, 46, 67, 68, 47, 48}),
              (std::vector<std::string>{"40", "40", "40", "40", "crop=240:160:40:40", "-v_clip 40 40 40 40",
                                        "-croptop 40 -cropbottom 40 -cropleft 40 -cropright 40", "240", "160"}))
        << C.Name;
    EXPECT_EQ(Form->status->GetCaption(), "No picture at 5 s: the crop stays as it was") << C.Name;
    // No marked frame is written when nothing was measured.
    EXPECT_FALSE(std::filesystem::exists(Temp("temp2.jpg"))) << C.Name;
    EXPECT_EQ(PreviewFrameImage()->GetWidth(), 160) << C.Name;  // the old picture, untouched
    EXPECT_FALSE(BatchRunning) << C.Name;
    EXPECT_FALSE(ToolRunning) << C.Name;
    EXPECT_TRUE(SeekDragging) << C.Name;
    // The timer that served as watchdog is off again after every failure, the stalled one
    // included.
    EXPECT_FALSE(Form->croptimer->GetEnabled()) << C.Name;
  }
}

TEST_F(PreviewFrames, ToolThatCannotStartGivesNoFrame)
{
  FakeGrab("copy " + Dir + "frame.jpg $last");
  WriteLetterboxFrame();
  // The fake ffmpeg is deleted after FakeGrab made it, so starting it fails once mencoder has run.
  std::filesystem::remove(WorkFolder + "ffmpeg.exe");
  SetSourceRow(1, "VIDEO", 320, 240, 320, 240, "\"/videos/film.avi\"");
  EXPECT_FALSE(GrabPreviewFrame(3));
  EXPECT_FALSE(ToolRunning);
  EXPECT_FALSE(BatchRunning);
  EXPECT_FALSE(Form->croptimer->GetEnabled());
  // Only mencoder appears in the run list, because ffmpeg never started.
  EXPECT_EQ(ToolRuns(), std::vector<std::string>{"mencoder.exe"});
}

TEST_F(PreviewFrames, AStopGrabsNothingWhileItsRunGoesOn)
{
  FakeGrab("copy " + Frame() + " $last");
  WriteLetterboxFrame();
  SetSourceRow(1, "VIDEO", 320, 240, 320, 240, "\"/videos/film.avi\"");
  // A top crop of 24, which must survive the blocked thumbnail call.
  Form->StringGrid1->SetCells(44, 1, "24");
  StopRequested = true;
  // A stop is requested while the run is still busy, so neither the preview grab nor the thumbnail
  // starts a tool.
  GoBusy = true;
  EXPECT_FALSE(GrabPreviewFrame(3));
  MakeOutputThumbnail(1);
  // The stopped run is now over, while StopRequested is still set.
  GoBusy = false;
  EXPECT_TRUE(ToolRuns().empty());
  EXPECT_EQ(Form->StringGrid1->GetCells(44, 1), "24");
  // The stopped run has ended: the preview grabs its frame again.
  EXPECT_TRUE(GrabPreviewFrame(3));
  // Cleared only after the grab has succeeded, which shows that a stop request alone does not
  // block grabs.
  StopRequested = false;
  EXPECT_FALSE(ToolRuns().empty());
}

// A display width that is not a number makes the measurement throw EConvertError before any tool
// runs. The flags stay clear and the crop cell is left as it was.
TEST_F(PreviewFrames, BadSizeCellRaisesWithTheFlagsClear)
{
  FakeGrab("copy " + Frame() + " $last");
  SetSourceRow(1, "VIDEO", 320, 240, 320, 240, "\"/videos/film.avi\"");
  Form->StringGrid1->SetCells(scDisplayWidth, 1, "wide");
  // The value that must survive the throw.
  Form->StringGrid1->SetCells(42, 1, "16");
  EXPECT_THROW(DetectBlackBorders(3), EConvertError);
  EXPECT_FALSE(BatchRunning);
  EXPECT_FALSE(ToolRunning);
  EXPECT_EQ(Form->StringGrid1->GetCells(42, 1), "16") << "no picture, no change";
  EXPECT_TRUE(ToolRuns().empty());
}

TEST_F(PreviewFrames, BuildCropOptionsNeedsUiSyncAndFillsEmptyCells)
{
  SetSourceRow(1, "VIDEO", 720, 576, 720, 576, "\"/v/a.vob\"");
  TskSkinStringGrid* G = Form->StringGrid1;
  for (int Col : {42, 43}) G->SetCells(Col, 1, "8");
  for (int Col : {44, 45}) G->SetCells(Col, 1, "72");
  // With UiSync off, BuildCropOptions writes nothing, so the crop filter cell stays empty.
  UiSync = false;
  BuildCropOptions();
  EXPECT_EQ(G->GetCells(46, 1), "");
  UiSync = true;
  // 720 - 8 - 8 = 704 and 576 - 72 - 72 = 432 are multiples of 16, so the offsets stay at 8 and
  // 72.
  BuildCropOptions();
  EXPECT_EQ(Cells(G, 1, {46, 47, 48, 67, 68}),
            (std::vector<std::string>{"crop=704:432:8:72", "704", "432", "-v_clip 8 72 8 72",
                                      "-croptop 72 -cropbottom 72 -cropleft 8 -cropright 8"}));
  // The emptied cells 43 and 45 read as 0 and are written back as 0. Then 720 - 8 = 712 becomes
  // 704 and 576 - 72 = 504 becomes 496, and half of each spare 8 moves the offsets to 12 and 76.
  G->SetCells(43, 1, "");
  G->SetCells(45, 1, "");
  BuildCropOptions();
  EXPECT_EQ(Cells(G, 1, {43, 45, 46}), (std::vector<std::string>{"0", "0", "crop=704:496:12:76"}));
  // ResetCrop zeroes all four sides, empties the three option texts and puts the full 720 x 576 in
  // the size cells.
  ResetCrop();
  EXPECT_EQ(Cells(G, 1, {42, 43, 44, 45, 46, 67, 68, 47, 48}),
            (std::vector<std::string>{"0", "0", "0", "0", "", "", "", "720", "576"}));
}

TEST_F(PreviewFrames, ResetCropAndFillScreenCutsTheSidesForTheScreen)
{
  // 720 x 576 shown as 1024 x 576 on a 4:3 screen: 90 stored pixels off each side.
  SetSourceRow(1, "DVD", 720, 576, 1024, 576, "\"/v/a.vob\"");
  // Screen entries are padded "W x H" strings. Item 1, 320 x 240, gives the 4:3 shape.
  Form->screensize->GetItems()->Clear();
  Form->screensize->GetItems()->Add(" 176 x  144");
  Form->screensize->GetItems()->Add(" 320 x  240");
  Form->screensize->SetItemIndex(1);
  // A side value of 30, which the reset must replace.
  Form->StringGrid1->SetCells(42, 1, "30");
  // 720 - 90 - 90 = 540 stored pixels are written as 544 wide, with the offset pulled back by 2 to
  // 88.
  ResetCropAndFillScreen();
  EXPECT_EQ(Cells(Form->StringGrid1, 1, {42, 43, 44, 45, 46}),
            (std::vector<std::string>{"90", "90", "0", "0", "crop=544:576:88:0"}));
  // A stored width of 0 ends in EZeroDivide instead of a crop.
  Form->StringGrid1->SetCells(scWidth, 1, "0");
  EXPECT_THROW(ResetCropAndFillScreen(), EZeroDivide);
}

TEST_F(PreviewFrames, DetectBordersAndFillScreenEnlargesTheMeasuredCrop)
{
  WriteLetterboxFrame();
  FakeGrab("copy " + Frame() + " $last");
  SetSourceRow(1, "VIDEO", 320, 240, 320, 240, "\"/videos/film.avi\"");
  Form->screensize->GetItems()->Clear();
  Form->screensize->GetItems()->Add(" 320 x  240");
  Form->screensize->SetItemIndex(0);
  // Crop 0, 0, 30, 32 leaves 320 x 178, scaled to 320 x 178 on a 4:3 screen: 62 rows short,
  // so the sides lose Round((320 - Trunc(178 / 240 * 320)) / 2) = Round(42.5) = 42 each.
  DetectBordersAndFillScreen(5);
  // Sides of 42 leave 320 - 84 = 236, written as 240 at offset 40. The 178 rows become 176, with
  // the top still at 30.
  EXPECT_EQ(Cells(Form->StringGrid1, 1, {42, 43, 44, 45, 46}),
            (std::vector<std::string>{"42", "42", "30", "32", "crop=240:176:40:30"}));
}

// Job rows live in convertgrid. The source row behind them is set to 640 x 480, so previews of
// jobs scale to 320 x 240.
class JobFrames : public PreviewFrames {
protected:
  // Job row 1 of source row 2.
  void SetJobRow(const std::string& SourceKind, const std::string& Input, const std::string& Aspect = "")
  {
    SetSourceRow(2, SourceKind, 640, 480, 640, 480, Input);
    TskSkinStringGrid* J = Form->convertgrid;
    J->SetCells(0, 1, "00001");
    J->SetCells(6, 1, Input);
    J->SetCells(10, 1, Aspect);
    // The job's stored size, which the job crop texts use.
    J->SetCells(27, 1, "640");
    J->SetCells(28, 1, "480");
    // The display cells: one is empty and one holds a lone blank. The VIDEO* test expects both
    // filled from the source row's stored size.
    J->SetCells(53, 1, "");
    J->SetCells(54, 1, " ");
    J->SetCells(58, 1, "2");
  }
};

TEST_F(JobFrames, VideoStarSourceIsGrabbedByFfmpegDirectly)
{
  WriteLetterboxFrame();
  FakeGrab("copy " + Frame() + " $last");
  // A VIDEO* source skips mencoder: ffmpeg seeks with -ss 60 itself and scales to 320:240, half of
  // 640 x 480.
  SetJobRow("VIDEO*", "\"/v/odd.ts\"");
  // Crops of 12, which this grab turns into 0.
  for (int Col : {42, 43, 44, 45}) Form->convertgrid->SetCells(Col, 1, "12");
  EXPECT_TRUE(GrabJobFrame(60, 1));
  // Lines holds just the one ffmpeg call, which shows that no mencoder ran.
  EXPECT_EQ(Lines, std::vector<std::string>{Q(WorkFolder + "ffmpeg.exe") +
                                            " -y -i \"/v/odd.ts\" -s 320:240 -ss 60 -f image2 -vframes 1 -an " +
                                            Q(Temp("temp.jpg"))});
  // The empty display cells came from the source row's stored size; the crop became 0.
  EXPECT_EQ(Cells(Form->convertgrid, 1, {53, 54, 42, 43, 44, 45}),
            (std::vector<std::string>{"640", "480", "0", "0", "0", "0"}));
  EXPECT_EQ(PreviewFrameImage()->GetHeight(), 120);
}

TEST_F(JobFrames, OtherSourcesGoThroughTheClipAndDvrMsIsCappedAt200)
{
  WriteLetterboxFrame();
  FakeGrab("copy " + Frame() + " $last");
  // The aspect 1.3333 is placed twice in the clip line, as it is for source rows.
  SetJobRow("VIDEO", "\"/v/show.dvr-ms\"", "1.3333");
  // Already held by a conversion run, so the job grab must not clear it.
  BatchRunning = true;
  // 450 s on a dvr-ms job is capped at 200, not at the preview's 20.
  EXPECT_TRUE(GrabJobFrame(450, 1));
  EXPECT_EQ(LinesOf("mencoder.exe"),
            std::vector<std::string>{Q(WorkFolder + "mencoder.exe") +
                                     " -vf scale=320:240  -aspect 1.3333 -frames 5 -ss 200 -oac mp3lame -ovc lavc "
                                     "-lavcopts vcodec=mpeg4 \"/v/show.dvr-ms\" -o " +
                                     Q(Temp("temp.avi")) + " -aspect 1.3333"});
  // Both tools run, mencoder first.
  EXPECT_EQ(ToolRuns(), (std::vector<std::string>{"mencoder.exe", "ffmpeg.exe"}));
  EXPECT_TRUE(BatchRunning);  // the conversion run holds it
}

TEST_F(JobFrames, JobCropTextsUseTheJobsStoredSize)
{
  SetJobRow("VIDEO", "\"/v/a.avi\"");
  for (int Col : {42, 43}) Form->convertgrid->SetCells(Col, 1, "16");
  for (int Col : {44, 45}) Form->convertgrid->SetCells(Col, 1, "60");
  // 640 - 32 = 608 stays, while 480 - 120 = 360 becomes 352 and its spare 8 rows move top and
  // bottom from 60 to 64.
  BuildJobCropOptions(1);
  EXPECT_EQ(Cells(Form->convertgrid, 1, {46, 47, 48, 67, 68}),
            (std::vector<std::string>{"crop=608:352:16:64", "608", "352", "-v_clip 16 64 16 64",
                                      "-croptop 64 -cropbottom 64 -cropleft 16 -cropright 16"}));
}

TEST_F(JobFrames, ThumbnailLineQuotesTheOutputNames)
{
  UseFakeTools("[160x120]\njpeg $last\n");
  TskSkinStringGrid* J = Form->convertgrid;
  // A folder name holding a double quote, which the command line writes doubled inside its quotes.
  const std::string Folder = Dir + "out \"x\"/";
  std::filesystem::create_directories(Folder);
  // Column 3 gives the container, 7 the folder and 8 the name, so the input read is folder, then
  // -Film, then .mp4.
  J->SetCells(3, 1, "mp4");
  J->SetCells(7, 1, Folder);
  J->SetCells(8, 1, "-Film");
  // With the addon present, the thumbnail call uses ffmpeg2.exe at -ss 5 and 160x120.
  FfmpegAddonPresent = true;
  MakeOutputThumbnail(1);
  EXPECT_EQ(Lines, std::vector<std::string>{"\"" + WorkFolder + "ffmpeg2.exe\" -y -i \"" + Dir +
                                            "out \"\"x\"\"/-Film.mp4\" -ss 5 -s 160x120 -f image2 -vframes 1 -an \"" +
                                            WorkFolder + "temp/thumbnail.jpg\""});
  // The thumbnail lands beside the output as -Film.jpg, and the temp copy is removed.
  EXPECT_TRUE(std::filesystem::exists(Folder + "-Film.jpg"));
  EXPECT_FALSE(std::filesystem::exists(WorkFolder + "temp/thumbnail.jpg"));
}

// In an output folder other users may write into, the thumbnail's name can be a link another
// user planted towards a private file of ours: the link and its target stay, and the log says so.
TEST_F(JobFrames, AThumbnailNameThatIsALinkIsLeftAsItIs)
{
  UseFakeTools("[160x120]\njpeg $last\n");
  TskSkinStringGrid* J = Form->convertgrid;
  const std::string Folder = Dir + "shared/";
  std::filesystem::create_directories(Folder);
  WriteBytes(Dir + "private.txt", "precious");
  // In the output folder, Film.jpg is a link to private.txt.
  std::filesystem::create_symlink(Dir + "private.txt", Folder + "Film.jpg");
  J->SetCells(3, 1, "mp4");
  J->SetCells(7, 1, Folder);
  J->SetCells(8, 1, "Film");
  MakeOutputThumbnail(1);
  // The target keeps its content and the link stays a link. The log records that nothing was
  // written.
  EXPECT_EQ(ReadBytes(Dir + "private.txt"), "precious");
  EXPECT_TRUE(std::filesystem::is_symlink(Folder + "Film.jpg"));
  EXPECT_NE(Form->log->GetText().find("The thumbnail was not written: "), std::string::npos) << Form->log->GetText();
}

// Hastekit sets HastekitPresent, Ticked sets the mencoder2 check, and Kind is the source kind
// passed in.
struct TSwapCase {
  const char* Name;
  bool Hastekit, Ticked;
  const char* Kind;
  const char* Line;
  const char* Expected;
};

// Only the first case swaps mencoder.exe at the head of the line for mencoder2.exe, which needs
// both flags. A dvr-ms input or a VIDEO* kind keeps mencoder, and a tool name inside the input
// path is left as it is.
const TSwapCase SwapCases[] = {
    {"hastekit_ticked", true, true, "VIDEO", "\"/w/mencoder.exe\" -x \"/v/a.avi\"", "\"/w/mencoder2.exe\" -x \"/v/a.avi\""},
    {"hastekit_not_ticked", true, false, "VIDEO", "\"/w/mencoder.exe\" -x \"/v/a.avi\"",
     "\"/w/mencoder.exe\" -x \"/v/a.avi\""},
    {"no_hastekit", false, true, "VIDEO", "\"/w/mencoder.exe\" -x \"/v/a.avi\"", "\"/w/mencoder.exe\" -x \"/v/a.avi\""},
    {"dvr_ms_goes_back", true, true, "VIDEO", "\"/w/mencoder.exe\" -x \"/v/a.dvr-ms\"",
     "\"/w/mencoder.exe\" -x \"/v/a.dvr-ms\""},
    {"video_star_goes_back", true, true, "VIDEO*", "\"/w/mencoder.exe\" -x \"/v/a.avi\"",
     "\"/w/mencoder.exe\" -x \"/v/a.avi\""},
    // A file name holding a tool's name is data: it never changes.
    {"name_in_a_path_untouched", false, false, "VIDEO*", "\"/w/mencoder.exe\" -x \"/v/mencoder2.exe.avi\"",
     "\"/w/mencoder.exe\" -x \"/v/mencoder2.exe.avi\""},
};

TEST_F(PreviewFrames, MencoderSwaps)
{
  for (const auto& C : SwapCases) {
    HastekitPresent = C.Hastekit;
    Form->mencoder2->SetChecked(C.Ticked);
    EXPECT_EQ(ApplyMencoderSwaps(C.Line, C.Kind), C.Expected) << C.Name;
  }
  // The ffmpeg swap changes only the tool path at the front, not the input name that also holds
  // ffmpeg.exe.
  FfmpegAddonPresent = true;
  EXPECT_EQ(ApplyFfmpegSwap("\"/w/ffmpeg.exe\" -i \"/v/ffmpeg.exe.avi\""), "\"/w/ffmpeg2.exe\" -i \"/v/ffmpeg.exe.avi\"");
  FfmpegAddonPresent = false;
  EXPECT_EQ(ApplyFfmpegSwap("\"/w/ffmpeg.exe\" -i x"), "\"/w/ffmpeg.exe\" -i x");
}

}  // namespace
