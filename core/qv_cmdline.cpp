/*
 * Builds the command lines that start the external encoders, the script host and the remaining
 * helper tools, and rewrites such lines just before a start or a restart. Every rewrite except the
 * demuxer one goes through FindInOptions, which matches text only outside quoted names. A source
 * path that happens to hold "dvdnav:" or "mencoder.exe" therefore stays as it is. The order of the
 * edits in ApplyStartEdits matters: later checks look at the line the earlier edits left.
 */
#include "core/qv_cmdline.h"

#include <vector>

#include "core/MainForm.h"
#include "platform/os/CommandLine.h"
#include "platform/os/PathRules.h"
#include "platform/rtl/Convert.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Paths.h"
#include "platform/rtl/StrUtils.h"

using qv::os::QuoteCommandLinePath;

String ReplaceFirst(const String& S, const String& Old, const String& New) { return StringReplace(S, Old, New); }
bool TextContains(const String& S, const String& Part) { return S.find(Part) != String::npos; }

size_t FindInOptions(const String& Line, const String& Text, bool ToolFirst)
{
  // Quoted[i]: character i belongs to a quoted part (its quotes included) that is a name.
  std::vector<bool> Quoted(Line.size(), false);
  bool In = false, FirstArgument = ToolFirst;
  for (size_t I = 0; I < Line.size(); ++I) {
    const char C = Line[I];
    // A blank or tab outside quotes ends the first argument for good.
    if (!In && (C == ' ' || C == '\t')) FirstArgument = false;
    if (C == '"') {
      Quoted[I] = !FirstArgument;
      In = !In;
      continue;
    }
    Quoted[I] = In && !FirstArgument;
  }
  // Searching again from At + 1 lets an occurrence that overlaps a rejected one still be found.
  for (auto At = Line.find(Text); At != String::npos; At = Line.find(Text, At + 1)) {
    bool Clear = true;
    for (size_t I = At; I < At + Text.size() && Clear; ++I) Clear = !Quoted[I];
    if (Clear) return At;
  }
  return String::npos;
}

String ReplaceFirstInOptions(const String& Line, const String& Old, const String& New, bool ToolFirst)
{
  const auto At = FindInOptions(Line, Old, ToolFirst);
  if (At == String::npos) return Line;
  String R = Line;
  R.replace(At, Old.size(), New);
  return R;
}

namespace {

// Inserts Text after the first occurrence of After in the line's options; S unchanged when
// After is absent there.
String InsertAfterFirst(const String& S, const String& After, const String& Text)
{
  // The closing quote of the tool path belongs to the unmarked first argument, so `mencoder.exe" `
  // can match there.
  const auto At = FindInOptions(S, After, true);
  if (At == String::npos) return S;
  String R = S;
  R.insert(At + After.size(), Text);
  return R;
}

// The demuxer is an option of mencoder's: on a mencoder line (its quoted tool path first) the
// first double quote followed by a blank, the end of the tool's path, gets " -demuxer lavf "
// right after the quote. ffmpeg and the script host know no such option: their lines stay.
String DemuxerEdit(const String& Line)
{
  // A plain search with no quote masking: the first quote followed by a blank is taken as the end
  // of the tool path, and Tool keeps its leading quote.
  const auto At = Line.find("\" ");
  if (At == String::npos) return Line;
  const String Tool = LowerCase(Line.substr(0, At));
  auto EndsWith = [&](const String& End) {
    return Tool.size() >= End.size() && Tool.compare(Tool.size() - End.size(), End.size(), End) == 0;
  };
  if (!EndsWith("mencoder.exe") && !EndsWith("mencoder2.exe")) return Line;
  String R = Line;
  R.insert(At + 1, " -demuxer lavf ");
  return R;
}

}  // namespace

String ToolPath(const String& ExeName) { return QuoteCommandLinePath(WorkFolder + ExeName); }

String PartOutputFile(const TPartLineInputs& In)
{
  if (In.Tool == "mencoder" && In.Extension == "mp4x") return In.OutFolder + In.TempName + "." + In.Extension;
  String Name = In.OutFolder + In.OutName;
  // Parts are numbered only when there are several: ffmpeg gets the bare number (3 gives
  // "movie3.mp4"), the others two digits ("movie03.avi").
  if (In.PartCount > 1) Name += In.Tool == "ffmpeg" ? IntToStr(In.PartNumber) : Format("%2.2d", In.PartNumber);
  return Name + "." + In.Extension;
}

String BuildPartCommandLine(const TPartLineInputs& In)
{
  const String Out = QuoteCommandLinePath(PartOutputFile(In));
  if (In.Tool == "mencoder") {
    const bool Several = In.PartCount > 1, Mp4x = In.Extension == "mp4x";
    // The input carries no tool path, so every quoted name in it is masked.
    const String Input = Several ? ReplaceFirstInOptions(In.Input, "dvdnav:", "dvd:", false) : In.Input;
    const String Head = ToolPath("mencoder.exe") + " " + Input + In.PartText + " ";
    const String Full = Head + In.MencoderRateOption + " " + In.CropFilterText + In.FilterChain + " " + In.Options +
                        " " + In.InputOptions + " -o " + Out;
    const String Raw = Head + In.Options + " " + In.InputOptions + " -o " + Out;
    String Line;
    // Raw leaves out the rate option, the crop text and the filter chain. Several parts or mp4x
    // take Raw only for "-of rawaudio", a single part for any "rawaudio".
    if (Several || Mp4x)
      Line = TextContains(Full, "-of rawaudio") ? Raw : Full;
    else
      Line = TextContains(Full, "rawaudio") ? Raw : Full;
    // A single part that selects chapters reads the disc with "dvd:" instead of "dvdnav:".
    if (!Several && TextContains(In.PartText, "chapter")) Line = ReplaceFirstInOptions(Line, "dvdnav:", "dvd:", true);
    return Line;
  }
  if (In.Tool == "wmencoder") {
    const String Head = ToolPath("qvcscript.exe") + " " + QuoteCommandLinePath(WorkFolder + "wmcmd.vbs") + " -input " +
                        In.TranscodeInput + " ";
    // Several parts put the options before the clip and encoder texts, a single part after them.
    if (In.PartCount > 1)
      return Head + In.Options + " " + In.ClipOptionsText + " " + In.WmeOptionText + " -output " + Out;
    return Head + In.ClipOptionsText + " " + In.WmeOptionText + " " + In.Options + " -output " + Out;
  }
  // ffmpeg
  return ToolPath("ffmpeg.exe") + " -i " + In.TranscodeInput + " " + In.Options + " " + In.CropOptionsText + " " +
         In.FfmpegOptionText + " " + Out;
}

String ApplyStartEdits(const String& Line, const TStartEditOptions& O)
{
  // Every edit changes the tool and its options, never a quoted name on the line.
  auto Opt = [](const String& S, const String& Old, const String& New) { return ReplaceFirstInOptions(S, Old, New, true); };
  String L = Line;
  if (O.NicerSubtitles) L = Opt(L, "dvdnav:", "dvd:");
  if (O.FirstPassOfPair) L = Opt(L, ":mpeg=4:object=2:raw", "");
  if (O.FasterBuild) {
    // The swap is skipped for wmv video, and the next step swaps back when the line names a
    // .dvr-ms file.
    if (TextContains(LowerCase(L), "mencoder.exe") && !TextContains(LowerCase(L), "vcodec=wmv"))
      L = Opt(L, "mencoder.exe", "mencoder2.exe");
    if (TextContains(LowerCase(L), "mencoder2.exe") && TextContains(LowerCase(L), ".dvr-ms"))
      L = Opt(L, "mencoder2.exe", "mencoder.exe");
    // The thread count becomes the first suboption: "-lavcopts vcodec=mpeg4" with CoreCount "4"
    // gives "-lavcopts threads=4:vcodec=mpeg4".
    if (TextContains(LowerCase(L), "vcodec=mp")) L = Opt(L, "-lavcopts ", "-lavcopts threads=" + O.CoreCount + ":");
    if (TextContains(LowerCase(L), "-xvidencopts"))
      L = Opt(L, "-xvidencopts ", "-xvidencopts threads=" + O.CoreCount + ":");
  }
  if (O.SourceKind == "VIDEO*") {
    // Lines reading a .ts file keep their default demuxer.
    if (!TextContains(LowerCase(L), ".ts\"")) L = DemuxerEdit(L);
    if (!O.SourceFrameRate.empty()) {
      // Only the tool name that ends the quoted path matches, so just one of the two insertions
      // changes a line. Example: `"W\mencoder.exe" in.vob` with rate 25 gives `"W\mencoder.exe"
      // -fps 25 in.vob`.
      L = InsertAfterFirst(L, "mencoder.exe\" ", "-fps " + O.SourceFrameRate + " ");
      L = InsertAfterFirst(L, "mencoder2.exe\" ", "-fps " + O.SourceFrameRate + " ");
    }
  }
  // ffmpeg2 is used only when the add-on is on and the video codec is neither h264 nor xvid.
  if (TextContains(LowerCase(L), "ffmpeg.exe") && O.FfmpegAddon && !TextContains(L, "-vcodec h264") &&
      !TextContains(L, "-vcodec xvid"))
    L = Opt(L, "ffmpeg.exe", "ffmpeg2.exe");
  return L;
}

String ApplyRestartEdits(const String& Line, const TStartEditOptions& O)
{
  auto Opt = [](const String& S, const String& Old, const String& New) { return ReplaceFirstInOptions(S, Old, New, true); };
  String L = Line;
  if (TextContains(LowerCase(L), "dvd-device")) L = StripVideoTs(L, vtAfterDriveRoot);
  // Unlike the start edits, a restart swaps to mencoder2 without the wmv and .dvr-ms exceptions,
  // and applies the demuxer edit to .ts lines too.
  if (O.FasterBuild && TextContains(L, "mencoder.exe")) L = Opt(L, "mencoder.exe", "mencoder2.exe");
  if (O.SourceKind == "VIDEO*") L = DemuxerEdit(L);
  if (TextContains(L, "ffmpeg.exe") && O.FfmpegAddon) L = Opt(L, "ffmpeg.exe", "ffmpeg2.exe");
  return L;
}

// Returns the reason the key is refused, or an empty text when it holds neither a double quote nor
// a control character. The cast keeps bytes above 0x7F from counting as control characters.
String TivoKeyFault(const String& Key)
{
  for (const char C : Key) {
    if (C == '"') return "a TiVo key cannot hold a double quote";
    if (static_cast<unsigned char>(C) < 0x20 || C == 0x7F)
      return "a TiVo key cannot hold a line break or another control character";
  }
  return "";
}

String TivoCommandLine(const String& Key, const String& OutputFile, const String& Input)
{
  // The key is the user's text: one argument whatever it holds.
  return ToolPath("tivo.exe") + " --mak " + qv::os::JoinCommandLine({Key}) + " --out " + QuoteCommandLinePath(OutputFile) +
         " " + Input;
}

String InbetweenCommandLine(const String& Input, const String& PartText, const String& CropFilterText,
                            const String& Options, const String& OutputBase)
{
  String L = ToolPath("mencoder.exe") + " " + Input + PartText + " " + CropFilterText + "harddup " + Options + " -o " +
             QuoteCommandLinePath(OutputBase + ".avi");
  // Here the plain "dvdnav" is replaced, without its colon.
  if (TextContains(L, "chapter") && TextContains(L, "dvdnav")) L = ReplaceFirstInOptions(L, "dvdnav", "dvd", true);
  return L;
}

String ApplyInbetweenRestartEdits(const String& Line, const TStartEditOptions& O)
{
  String L = Line;
  if (!TextContains(LowerCase(L), ".vob")) L = StripVideoTs(L, vtAfterDriveRoot);
  if (O.FasterBuild) L = ReplaceFirstInOptions(L, "mencoder.exe", "mencoder2.exe", true);
  if (TextContains(L, "ffmpeg.exe") && O.FfmpegAddon) L = ReplaceFirstInOptions(L, "ffmpeg.exe", "ffmpeg2.exe", true);
  if (O.SourceKind == "VIDEO*") L = DemuxerEdit(L);
  return L;
}

String CompatibilityFixCommandLine(const String& TemporaryFile, const String& FinalFile)
{
  return ToolPath("mp4box.exe") + " -add " + QuoteCommandLinePath(TemporaryFile) + " " + QuoteCommandLinePath(FinalFile);
}

// Tries Name(1) to Name(99) and returns the first whose file is absent, without folder or
// extension. Extension must bring its own dot. When all 99 exist, Name(99) is returned anyway.
String UniqueFileName(const String& Folder, const String& Name, const String& Extension)
{
  for (int N = 1; N <= 99; ++N) {
    const String Candidate = Name + "(" + IntToStr(N) + ")";
    if (!NameExists(Folder + Candidate + Extension)) return Candidate;
  }
  return Name + "(99)";
}
