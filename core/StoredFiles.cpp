/*
 * Keeps the program's stored files from being misread or overwritten. A size check reads only the
 * file system's size. A damaged file is moved aside by renaming, into a ring of at most
 * MaxKeptStoredFiles names. A process-wide map records files left unloaded, with their reasons;
 * StoredFileWritable consults it until ForgetLeftStoredFiles clears it.
 */
#include "core/StoredFiles.h"

#include <map>

#include "platform/rtl/Convert.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Exceptions.h"

namespace {

std::map<String, String>& LeftFiles()
{
  static std::map<String, String> Files;
  return Files;
}

// N = 1 gives "x.damaged", N = 2 gives "x.damaged2", and so on up to N = 5.
String KeptName(const String& File, int N) { return File + ".damaged" + (N > 1 ? IntToStr(N) : String()); }

bool Present(const String& Name) { return FileGetAttr(Name) != -1; }

}  // namespace

bool StoredFileTooLarge(const String& File, Int64 Limit, String& Why)
{
  Int64 Size = 0;
  if (!FileSizeOf(File, Size) || Size <= Limit) return false;
  // The MB wording is used only for exact multiples of 1 MiB: 16<<20 reads "16 MB", and any other
  // limit is given in bytes.
  if (Limit >= 1024 * 1024 && Limit % (1024 * 1024) == 0)
    Why = "it is larger than " + IntToStr(Limit / (1024 * 1024)) + " MB";
  else
    Why = "it is larger than " + IntToStr(Limit) + " bytes";
  return true;
}

String KeepStoredFileAside(const String& File, String& Why)
{
  // Make room at ".damaged": the kept files move one name on, the oldest beyond the last goes.
  if (Present(KeptName(File, 1))) {
    if (Present(KeptName(File, MaxKeptStoredFiles))) DeleteFile(KeptName(File, MaxKeptStoredFiles));
    // The names move from the highest down, so each rename lands on a name just freed. A rename is
    // skipped while the next name is still taken.
    for (int N = MaxKeptStoredFiles - 1; N >= 1; --N)
      if (Present(KeptName(File, N)) && !Present(KeptName(File, N + 1))) RenameFile(KeptName(File, N), KeptName(File, N + 1));
  }
  const String Target = KeptName(File, 1);
  // When ".damaged" is still taken after the shift, nothing is renamed, and Why names it.
  if (Present(Target)) {
    Why = "\"" + Target + "\" is in the way";
    return String();
  }
  if (!RenameFile(File, Target)) {
    Why = SysErrorMessage(GetLastError());
    return String();
  }
  return Target;
}

const char* const NotRegularFileReason = "it is not a regular file but a device, a FIFO or a socket";

bool StoredFileIsSpecial(const String& File)
{
  const int Attr = File.empty() ? -1 : FileGetAttr(File);
  // An empty name counts as absent; the faSysFile attribute bit is what marks a special file here.
  return Attr != -1 && (Attr & faSysFile) != 0;
}

bool LeaveSpecialStoredFile(const String& File, String& Why)
{
  if (!StoredFileIsSpecial(File)) return false;
  Why = NotRegularFileReason;
  LeaveStoredFile(File, Why);
  return true;
}

// A later call for the same name replaces its reason. Names are compared as exact strings.
void LeaveStoredFile(const String& File, const String& Reason) { LeftFiles()[File] = Reason; }

bool StoredFileWritable(const String& File, String* Reason)
{
  const auto It = LeftFiles().find(File);
  if (It == LeftFiles().end()) return true;
  if (Reason) *Reason = It->second;
  return false;
}

void ForgetLeftStoredFiles() { LeftFiles().clear(); }
