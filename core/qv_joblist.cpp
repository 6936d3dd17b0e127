#include "core/qv_joblist.h"

#include "core/SideFileLine.h"

#include <map>

#include "core/CodecPresets.h"
#include "core/DeviceNumbers.h"
#include "core/DeviceProfiles.h"
#include "core/RunReport.h"
#include "core/SourceRecognition.h"
#include "core/SourceRow.h"
#include "core/ToolOutputValues.h"
#include "core/qv_cmdline.h"
#include "core/qv_functions.h"
#include "platform/os/CommandLine.h"
#include "platform/rtl/Convert.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/MathUtils.h"
#include "platform/rtl/Paths.h"
#include "platform/vcl/Dialogs.h"

TDeviceJobSettings DeviceJobSettings;
bool ClosedCaptionsEnabled = false;

namespace {

TAskTextProc& AskTextSlot()
{
  static TAskTextProc Proc;
  return Proc;
}

bool Has(const String& S, const String& Part) { return S.find(Part) != String::npos; }

// First occurrence replaced, result trimmed (the builder's substitution rule).
String Sub(const String& S, const String& Old, const String& New) { return Trim(StringReplace(S, Old, New)); }

// The track id of a track description: the whole text when it is three characters long after
// trimming, else the text up to and including its first blank.
String TrackId(const String& Choice)
{
  if (Trim(Choice).size() == 3) return Choice;
  const auto Blank = Choice.find(' ');
  return Blank == String::npos ? Choice : Choice.substr(0, Blank + 1);
}

// The side file named by the track line that holds Marker ("SRT File:"); "" when none does or
// its path holds a line break (the log says so: it never reaches a tool cut at the break).
String SideFile(const String& TrackLines, const String& Marker)
{
  String Refused;
  const String Path = SideFileOfTracks(TrackLines, Marker, &Refused);
  if (!Refused.empty()) Form1->log->GetLines()->Add(Refused);
  return Path;
}

String SubtitleFontPath() { return qv::os::QuoteCommandLinePath(SubPath(WorkFolder, "mplayer/subfont.ttf")); }

TskSkinStringGrid* Dq() { return Form1->dq; }

std::map<int, String>& BuildFaults()
{
  static std::map<int, String> Faults;
  return Faults;
}

}  // namespace

void SetAskTextProc(TAskTextProc Proc) { AskTextSlot() = std::move(Proc); }

bool AskText(const String& Caption, const String& Prompt, String& Value)
{
  if (AskTextSlot()) return AskTextSlot()(Caption, Prompt, Value);
  return InputQuery(Caption, Prompt, Value);
}

String TivoKeyNotAskedText(const String& What)
{
  return What +
         ", and a run left to itself does not ask for the key: type it when a run started at the desk (\"Convert "
         "automatically\" and the \"when done\" shutdowns off) asks for it, or put the line \"Tivo:\" followed by "
         "the key into \"" +
         WorkFolder + "settings.txt\" while Quelvo 3 is closed";
}

bool AskTivoKey(const String& Caption, const String& Prompt, String& Reason)
{
  // Nobody may be there to answer: a modal box would hold the run for ever.
  if (RunsUnattended()) {
    Reason = TivoKeyNotAskedText("no TiVo key was given");
    return false;
  }
  String Key;
  if (!AskText(Caption, Prompt, Key) || Key.empty()) {
    Reason = "the TiVo key was not given";
    return false;
  }
  if (const String Fault = TivoKeyFault(Key); !Fault.empty()) {
    Reason = "The TiVo key was not taken: " + Fault;
    ReportProblem(Reason);
    return false;
  }
  TivoMak = Key;
  return true;
}

String WmeAudioSetting(const String& AudioKbps)
{
  static const char* const Table[][2] = {
      {"16", "16_16_"},   {"32", "20_22_"},   {"48", "32_44_"},   {"64", "48_44_"},
      {"80", "64_44_"},   {"96", "80_44_"},   {"112", "96_48_"},  {"128", "128_44_"},
      {"144", "128_44_"}, {"160", "160_44_"}, {"176", "160_44_"}, {"192", "192_44_"},
  };
  for (const auto& Row : Table)
    if (AudioKbps == Row[0]) return Row[1];
  return "64_44_";
}

String SubstitutePresetOptions(const String& Tool, const String& Template,
                               const std::function<String(int Col)>& DeviceCell)
{
  String S = Template;
  for (int I = 0; I < 3; ++I) S = Sub(S, "$vbr", DeviceCell(DeviceVideoRateCol));
  const String Passes = DeviceCell(DevicePassesCol);
  if (Tool == "mencoder") {
    S = Sub(S, "$abr", DeviceCell(DeviceAudioRateCol));
    S = Sub(S, "$ac", DeviceCell(DeviceChannelsCol));
    S = Sub(S, "$vol", DeviceCell(DeviceVolumeCol));
    if (Passes != "2") {
      S = Sub(S, "$vm1:", "");
    } else {
      if (Has(S, "x264enc")) S = Sub(S, "$vm1:", "pass=1:");
      if (Has(S, "xvidenc")) S = Sub(S, "$vm1:", "pass=1:");
      if (!Has(S, "x264enc")) S = Sub(S, "$vm1:", "vpass=1:turbo:");
    }
  } else if (Tool == "wmencoder") {
    S = Sub(S, "$vm3", Passes == "2" ? "3" : "0");
    S = Sub(S, "$abr", WmeAudioSetting(DeviceCell(DeviceAudioRateCol)) + (DeviceCell(DeviceChannelsCol) == "2" ? "2" : "1"));
  } else if (Tool == "ffmpeg") {
    S = Sub(S, "$abr", DeviceCell(DeviceAudioRateCol));
    S = Sub(S, "$ac", DeviceCell(DeviceChannelsCol));
    if (Passes == "2")
      S = Sub(S, "$vm2", "-pass 1");
    else
      S = Sub(S, "$vm1:", "");
  }
  if (DeviceCell(DeviceAllowUpscalingCol) != "Yes") S = "noscale" + S;
  return S;
}

void PrepareDeviceSettings(int DeviceRow)
{
  TskSkinStringGrid* G = Dq();
  auto Raw = [&](int Col) { return G->GetCells(Col, DeviceRow); };
  // Numeric cells reach the tools as the numbers they hold, never as their text.
  auto Cell = [&](int Col) {
    const String Text = Raw(Col);
    int Value = 0;
    for (int N : DeviceNumberColumns())
      if (N == Col) return ReadWholeNumber(Text, Value) ? IntToStr(Value) : String();
    return Text;
  };
  const String Folder = IncludeTrailingPathDelimiter(Cell(DeviceFolderCol));
  if (Folder != Cell(DeviceFolderCol)) G->SetCells(DeviceFolderCol, DeviceRow, Folder);

  TDeviceJobSettings& D = DeviceJobSettings;
  D.DeviceTitle = CleanTitle(Cell(DeviceNameCol));
  D.DeviceScreen = Cell(DeviceSizeCol);
  D.DeviceOutputFolder = Folder;
  D.DeviceBrightness = Cell(DeviceBrightnessCol);
  D.DeviceContrast = Cell(DeviceContrastCol);

  TStringGrid* Presets = Form1->codecgrid;
  int Match = -1;
  for (int R = 0; R < Presets->GetRowCount(); ++R)
    if (Presets->GetCells(CodecIdCol, R) == Cell(DevicePresetCol)) Match = R;
  D.Fault = DeviceNumberFault(DeviceRow, Raw);
  // A preset that is not in the table refuses the device's jobs (no other preset stands in).
  if (Match < 0 && D.Fault.empty())
    D.Fault = "the conversion format \"" + Cell(DevicePresetCol) + "\" of the device \"" + Cell(DeviceNameCol) +
              "\" is not one Quelvo 3 knows; choose one in the device settings";
  if (Match < 0) Match = 0;
  D.PresetTool = Presets->GetCells(CodecToolCol, Match);
  D.PresetExtension = Presets->GetCells(CodecExtensionCol, Match);
  D.PresetOptions = D.Fault.empty() ? SubstitutePresetOptions(D.PresetTool, Presets->GetCells(CodecOptionsCol, Match), Cell) : String();
}

String JobBuildFault(int JobRow)
{
  const auto It = BuildFaults().find(JobRow);
  return It == BuildFaults().end() ? String() : It->second;
}

void AddConversionJob(int SourceRow)
{
  TskSkinStringGrid* Src = Form1->StringGrid1;
  TskSkinStringGrid* Jobs = Form1->convertgrid;
  auto S = [&](int Col) { return Src->GetCells(Col, SourceRow); };
  if (!SourceWantsConversion(S(scConvert)) || S(scWidth).empty()) return;

  const TDeviceJobSettings& D = DeviceJobSettings;
  int R = Jobs->GetRowCount() - 1;
  if (!Jobs->GetCells(jcNumber, R).empty()) {
    Jobs->SetRowCount(R + 2);
    R = Jobs->GetRowCount() - 1;
  }
  auto J = [&](int Col, const String& Text) { Jobs->SetCells(Col, R, Text); };
  // A device row with a faulty number builds a row that only names the job and the fault.
  BuildFaults().erase(R);
  if (!D.Fault.empty()) BuildFaults()[R] = D.Fault;
  for (int C = 0; C < JobListColCount; ++C) J(C, C < SourceRowColCount ? S(C) : String());

  J(jcStoredWidth, S(scWidth));
  J(jcStoredHeight, S(scHeight));
  J(jcBrightness, D.DeviceBrightness);
  J(jcContrast, D.DeviceContrast);

  // Without a usable answer the key stays empty; the TiVo step of the run deals with that.
  if (IsTivoInput(S(scInputArgs)) && TivoMak.empty()) {
    String Reason;
    AskTivoKey("Tivo conversion, information required", "Please enter your Tivo account number", Reason);
  }

  String Options = D.PresetOptions;
  if (Has(Options, "pass="))
    Options += " -passlogfile " + qv::os::QuoteCommandLinePath(SubPath(WorkFolder, "temp/") + ExtractFileName(S(scOutputName)) + ".txt");
  if (Has(Options, "-ofps ") && Round(StrToFloatSafe(S(scFrameRate))) < 29)
    Options = StringReplace(Options, "30000/1001", "24000/1001");

  J(jcNumber, SourceRowNumberText(R));
  J(jcTool, D.PresetTool);
  J(jcOptions, Options);
  J(jcExtension, D.PresetExtension);
  J(jcSourceRow, IntToStr(SourceRow));

  const bool RawAudio = Has(LowerCase(Options), "rawaudio");
  String Extra;
  // Values identification read from the tools' output go on only in their own form.
  auto Option = [&](const char* Name, const String& Value) { return Value.empty() ? String() : " " + String(Name) + " " + Value; };
  if (AspectGiven(S(scAspect)) && !Has(Options, "aspect") && !RawAudio) Extra += Option("-aspect", CheckedToolRate(S(scAspect), "-aspect"));
  if (!S(scAudioChoice).empty()) Extra += Option("-aid", CheckedToolId(TrackId(S(scAudioChoice)), "-aid"));
  if (!RawAudio) {
    if (S(scSubtitlesOn) != "YES") {
      Extra += " -noautosub -forcedsubsonly";
    } else {
      const String Choice = S(scSubtitleChoice);
      const String Sid = !Has(Choice, "ile") && !Choice.empty() ? CheckedToolId(TrackId(Choice), "-sid") : String();
      if (!Sid.empty()) Extra += " -sid " + Sid + " -subfont-autoscale 1 -spuaa 4 -font " + SubtitleFontPath();
      // Only the side file's own line, and only with subtitles on (the whole track list would
      // reach the tool as one argument otherwise).
      const String Srt = SideFile(S(scSubtitleTracks), "SRT File:");
      if (!Srt.empty())
        Extra += " -sub " + qv::os::QuoteCommandLinePath(Srt) + " -subfont-autoscale 1 -spuaa 4 -font " + SubtitleFontPath();
      const String Vob = SideFile(S(scSubtitleTracks), "SUB File:");
      if (!Vob.empty()) Extra += " -vobsub " + qv::os::QuoteCommandLinePath(Vob);
    }
    if (ClosedCaptionsEnabled) Extra += ClosedCaptionOptions;
  }
  if (S(scAngleChosen) == "Yes") Extra += Option("-angle", CheckedToolId(S(scAngleNumber), "-angle"));

  J(jcInputOptions, Extra);
  J(jcInput, S(scInputArgs));
  String OutFolder = D.DeviceOutputFolder;
  if (!NoDeviceSubfolder && Dq()->GetRowCount() >= 3) OutFolder += D.DeviceTitle + "/";
  J(jcOutFolder, OutFolder);
  // The folder is made for a job that will write into it (so no empty device folders), also
  // without device subfolders.
  if (!DirectoryExists(OutFolder)) {
    ForceDirectories(OutFolder);
    if (!DirectoryExists(OutFolder))
      ReportProblem("Cannot create create output folder");
    else
      JobListMadeFolders().push_back(OutFolder);
  }
  J(jcOutName, S(scOutputName));
  J(jcDeviceTitle, D.DeviceTitle);
  J(jcDevice, UpperCase(D.DeviceTitle));
  // A refused job writes nothing: its row shows the output name without the extension of a
  // preset that stood in for the unknown one or that will never run.
  J(jcFileName, D.Fault.empty() ? S(scOutputName) + "." + D.PresetExtension : S(scOutputName));
  J(jcSeconds, S(scConvertSeconds));
  J(jcScreen, D.DeviceScreen);
  J(jcLengthText, SecondsToHMS(StrToFloatSafe(S(scConvertSeconds))));
  // What the source held when its job was built: the bound of a source another program keeps
  // writing, whose length may be unknown.
  Int64 SourceBytes = 0;
  J(jcSourceBytes, FileSizeOf(S(scSourcePath), SourceBytes) ? IntToStr(SourceBytes) : String());

  if (Has(Options, "pass")) {
    Jobs->SetRowCount(R + 2);
    for (int C = 0; C < JobListColCount; ++C) Jobs->SetCells(C, R + 1, Jobs->GetCells(C, R));
    Jobs->SetCells(jcNumber, R, "Pass1");
    Jobs->SetCells(jcNumber, R + 1, "Pass2");
    String Second = Jobs->GetCells(jcOptions, R + 1);
    if (Has(Second, "pass=")) {
      if (Has(Second, "x264enc"))
        Second = Sub(Second, "pass=1", "pass=2");
      else
        Second = Sub(Second, "vpass=1:turbo:", "vpass=2:");
    }
    if (Has(Second, "-pass")) Second = Sub(Second, "-pass 1", "-pass 2");
    Second = Sub(Second, "pass=1", "pass=2");
    Jobs->SetCells(jcOptions, R + 1, Second);
  }
}

std::vector<String>& JobListMadeFolders()
{
  static std::vector<String> Folders;
  return Folders;
}

void BuildJobList(bool PerDevice, bool PerSelection)
{
  JobListMadeFolders().clear();
  ClearGridRows(Form1->convertgrid);
  BuildFaults().clear();
  const int Devices = Form1->dq->GetRowCount();
  const int Sources = Form1->StringGrid1->GetRowCount();
  // The blank row of an empty device queue is no device.
  auto Queued = [](int D) { return !Form1->dq->GetCells(DeviceNameCol, D).empty(); };
  if (PerDevice)
    for (int D = 1; D < Devices; ++D)
      for (int S = 1; S < Sources && Queued(D); ++S) {
        PrepareDeviceSettings(D);
        AddConversionJob(S);
      }
  if (PerSelection)
    for (int S = 1; S < Sources; ++S)
      for (int D = 1; D < Devices; ++D) {
        if (!Queued(D)) continue;
        PrepareDeviceSettings(D);
        AddConversionJob(S);
      }
}
