#include "platform/os/ToolLinks.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string_view>

namespace qv::os {

bool IsExecutableFile(const String& Path)
{
  struct stat St {};
  return stat(Path.c_str(), &St) == 0 && S_ISREG(St.st_mode) && access(Path.c_str(), X_OK) == 0;
}

namespace {

String CurrentFolder()
{
  char Buffer[4096];
  return getcwd(Buffer, sizeof Buffer) ? String(Buffer) : String(".");
}

// Creates Folder and its parents.
bool MakeFolders(const String& Folder)
{
  if (Folder.empty())
    return false;
  struct stat St {};
  if (stat(Folder.c_str(), &St) == 0)
    return S_ISDIR(St.st_mode);
  std::size_t Slash = Folder.find_last_of('/');
  if (Slash != String::npos && Slash > 0 && !MakeFolders(Folder.substr(0, Slash)))
    return false;
  return mkdir(Folder.c_str(), 0755) == 0 || errno == EEXIST;
}

String RealPath(const String& Path)
{
  char Buffer[PATH_MAX];
  return realpath(Path.c_str(), Buffer) ? String(Buffer) : String();
}

// The running program's file with every link resolved. The kernel's link names it so already
// (realpath would ask again for each folder on the way); a program whose file was removed or
// replaced meanwhile is resolved as any path is.
String RunningProgram()
{
  char Buffer[PATH_MAX];
  const ssize_t Length = readlink("/proc/self/exe", Buffer, sizeof Buffer);
  static constexpr std::string_view Deleted = " (deleted)";
  if (Length <= 0 || static_cast<std::size_t>(Length) >= sizeof Buffer || Buffer[0] != '/' ||
      std::string_view(Buffer, static_cast<std::size_t>(Length)).ends_with(Deleted))
    return RealPath("/proc/self/exe");
  return String(Buffer, static_cast<std::size_t>(Length));
}

// What a symbolic link holds, as written ("" for anything else).
String LinkTarget(const String& Path)
{
  char Buffer[PATH_MAX];
  const ssize_t Length = readlink(Path.c_str(), Buffer, sizeof Buffer);
  return Length > 0 && static_cast<std::size_t>(Length) < sizeof Buffer ? String(Buffer, static_cast<std::size_t>(Length)) : String();
}

String FolderOf(const String& Path)
{
  const std::size_t Slash = Path.find_last_of('/');
  return Slash == String::npos ? String(".") : Path.substr(0, Slash);
}

// The placeholder for the Windows Media Encoder script that qvcscript.exe command lines name.
void ProvideScriptPlaceholder(const String& Folder)
{
  const String Script = Folder + "/wmcmd.vbs";
  struct stat St {};
  if (lstat(Script.c_str(), &St) == 0) return;
  std::ofstream(Script) << "' qvcscript.exe is Quelvo's tool adapter: it encodes Windows Media files with ffmpeg\n"
                           "' and does not read this file.\n";
}

// Makes LinkPath a link to Target in one step: a link made beside it takes the name over, so a
// job that starts a tool meanwhile (another copy of the program may be running one) finds the
// old link or the new one, never no tool. A tool that runs is not touched either way.
bool PlaceLink(const String& Target, const String& LinkPath)
{
  const String Fresh = LinkPath + ".new-" + std::to_string(getpid());
  unlink(Fresh.c_str());  // left by an earlier process that had our id
  if (symlink(Target.c_str(), Fresh.c_str()) != 0) return false;
  if (rename(Fresh.c_str(), LinkPath.c_str()) == 0) return true;
  unlink(Fresh.c_str());
  return false;
}

}  // namespace

const char* const ToolAdapterName = "qv-tooladapter";

const std::vector<TToolLink>& ToolLinkTable()
{
  static const std::vector<TToolLink> Table = {
      {"mplayer.exe", "mplayer", false},    {"mplayer2.exe", "mplayer", false}, {"mencoder.exe", "mencoder", true},
      {"mencoder2.exe", "mencoder", true},  {"ffmpeg.exe", "ffmpeg", true},     {"ffmpeg2.exe", "ffmpeg", true},
      {"qvcscript.exe", "", true},          {"mp4box.exe", "MP4Box", true},     {"tivo.exe", "", true},
  };
  return Table;
}

String FindToolAdapter()
{
  if (const char* Env = std::getenv("QV_TOOL_ADAPTER"); Env && Env[0] == '/' && IsExecutableFile(Env)) return Env;
  const String Self = RunningProgram();
  if (!Self.empty()) {
    const String Folder = FolderOf(Self);
    for (const String& Candidate : {Folder + "/" + ToolAdapterName, FolderOf(Folder) + "/tools/" + ToolAdapterName})
      if (IsExecutableFile(Candidate)) return Candidate;
  }
  return FindProgramOnSystemPath(ToolAdapterName);
}

String FindProgramOnSystemPath(const String& Program)
{
  const char* Path = std::getenv("PATH");
  return FindProgramOnPath(Program, Path ? Path : "");
}

String FindProgramOnPath(const String& Program, const String& PathList)
{
  if (Program.empty() || Program.find('/') != String::npos)
    return String();
  // The folders already looked in, as the path lists them (less one trailing "/"), and the
  // name being tried, made anew in one buffer for each folder.
  std::vector<std::string_view> Tried;
  Tried.reserve(16);
  String Candidate;
  const std::string_view List(PathList);
  std::size_t Start = 0;
  while (Start <= List.size()) {
    std::size_t End = List.find(':', Start);
    if (End == std::string_view::npos)
      End = List.size();
    std::string_view Folder = List.substr(Start, End - Start);
    Start = End + 1;
    if (Folder.empty() || Folder[0] != '/')
      continue;  // relative and empty entries are not searched
    if (Folder.back() == '/')
      Folder.remove_suffix(1);
    if (std::find(Tried.begin(), Tried.end(), Folder) != Tried.end())
      continue;
    Candidate.assign(Folder);
    Candidate += '/';
    Candidate += Program;
    if (IsExecutableFile(Candidate))
      return Candidate;
    Tried.push_back(Folder);
  }
  return String();
}

TToolLinkResult ProvideToolLinks(const String& WorkFolder, const String& PathList, const String& AdapterPath)
{
  TToolLinkResult Result;
  String Folder = WorkFolder;
  while (Folder.size() > 1 && Folder.back() == '/')
    Folder.pop_back();
  const bool FolderOk = MakeFolders(Folder);
  const bool HaveAdapter = !AdapterPath.empty() && IsExecutableFile(AdapterPath);
  const String Adapter = HaveAdapter ? RealPath(AdapterPath) : String();
  // Several links lead to one program: each program is looked for on the path once.
  std::map<String, String>& Found = Result.Programs;
  auto Lookup = [&](const String& Program) -> const String& {
    auto It = Found.find(Program);
    if (It == Found.end()) It = Found.emplace(Program, FindProgramOnPath(Program, PathList)).first;
    return It->second;
  };
  for (const TToolLink& Link : ToolLinkTable()) {
    const String LinkPath = Folder + "/" + Link.LinkName;
    const String System = Link.Program.empty() ? String() : Lookup(Link.Program);
    const bool ToAdapter = Link.Adapted && HaveAdapter;
    const String Target = ToAdapter ? AdapterPath : System;
    struct stat St {};
    const bool Present = lstat(LinkPath.c_str(), &St) == 0;
    if (Present && S_ISDIR(St.st_mode)) {
      Result.Failed.push_back(Link.LinkName);  // a folder is no tool, and it is not ours to remove
      continue;
    }
    if (Present && !S_ISLNK(St.st_mode)) {
      Result.Kept.push_back(Link.LinkName);  // a real file: a build the user placed there
      continue;
    }
    if (Present) {
      // A link that leads to an executable file is kept, whoever made it: ours to the tool, or
      // the user's to a build of their own. Dangling links and links to anything else go.
      // Ours but out of date: the system's tool where the adapter is due now, or another adapter.
      // A link that names its target as we write it (the adapter, or the tool as found on the
      // path, by an absolute path) leads to that file, which was just seen to be an executable
      // one: the usual case needs neither a walk through every folder of the path nor another
      // look at the file.
      const String Text = LinkTarget(LinkPath);
      const bool AsWeWriteIt = !Target.empty() && Target[0] == '/' && Text == Target;
      auto LeadsToAdapter = [&] { return AdapterPath[0] == '/' && Text == AdapterPath; };
      String Now;
      const bool Stale = ToAdapter && !LeadsToAdapter() && (Now = RealPath(LinkPath)) != Adapter &&
                         ((!System.empty() && Now == RealPath(System)) || Now.substr(Now.find_last_of('/') + 1) == ToolAdapterName);
      if ((AsWeWriteIt || IsExecutableFile(LinkPath)) && !Stale) {
        if (Link.LinkName == "qvcscript.exe") ProvideScriptPlaceholder(Folder);
        Result.Linked.push_back(Link.LinkName);
        Result.Runnable.push_back(Link.LinkName);
        continue;
      }
      if (Target.empty() && unlink(LinkPath.c_str()) != 0) {
        Result.Failed.push_back(Link.LinkName);
        continue;
      }
    }
    if (Target.empty()) {
      Result.Missing.push_back(Link.LinkName);
      continue;
    }
    if (!FolderOk || !PlaceLink(Target, LinkPath)) {
      Result.Failed.push_back(Link.LinkName);
    } else {
      if (Link.LinkName == "qvcscript.exe") ProvideScriptPlaceholder(Folder);
      Result.Linked.push_back(Link.LinkName);
      // The target was just seen to be an executable file (found on the path, or the adapter);
      // a relative one would be read from the work folder instead.
      if (Target[0] == '/') Result.Runnable.push_back(Link.LinkName);
    }
  }
  return Result;
}

}  // namespace qv::os

int ExtractPlay(const String& WorkFolder, qv::os::TToolLinkResult& Result)
{
  const char* Path = std::getenv("PATH");
  Result = qv::os::ProvideToolLinks(WorkFolder, Path ? Path : "", qv::os::FindToolAdapter());
  // A tool is an executable regular file (a folder of that name is not).
  auto Has = [&](const char* Name) {
    return std::find(Result.Runnable.begin(), Result.Runnable.end(), Name) != Result.Runnable.end() ||
           qv::os::IsExecutableFile(WorkFolder + "/" + Name);
  };
  return Has("mplayer.exe") && Has("mencoder.exe") ? 1 : 0;
}

int ExtractPlay(const String& WorkFolder)
{
  qv::os::TToolLinkResult Result;
  return ExtractPlay(WorkFolder, Result);
}

int ExtractPlay() { return ExtractPlay(qv::os::CurrentFolder()); }
