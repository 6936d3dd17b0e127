/*
 * Finds whether a tool's failure lies in its source or its output folder, checking the source
 * first and answering the first reason found, or an empty string when both pass.
 */
#include "core/FailureCause.h"

#include "platform/rtl/Files.h"

namespace {

String Quoted(const String& Path) { return "\"" + Path + "\""; }

// A folder named with its trailing separator reads as the folder.
String WithoutTrailingSeparator(String Folder)
{
  while (Folder.size() > 1 && Folder.back() == '/') Folder.pop_back();
  return Folder;
}

}  // namespace

String ToolFailureCause(const String& SourcePath, const String& OutFolder)
{
  // Filled by FileReadable or FolderWritable with the system's words for the failure.
  String Why;
  if (!SourcePath.empty() && !DirectoryExists(SourcePath)) {
    if (!NameExists(SourcePath)) return "the source is missing: " + Quoted(SourcePath);
    if (!FileReadable(SourcePath, Why)) return "the source cannot be read: " + Quoted(SourcePath) + ": " + Why;
  }
  if (!OutFolder.empty()) {
    // Trailing slashes are stripped, so "out//" is tested as "out"; a lone "/" stays as it is.
    const String Folder = WithoutTrailingSeparator(OutFolder);
    if (!DirectoryExists(Folder)) return "the output folder is missing: " + Quoted(Folder);
    if (!FolderWritable(Folder, Why)) return "the output folder cannot be written: " + Quoted(Folder) + ": " + Why;
  }
  return "";
}
