// The local-file grabber and its worker: reading a file of this machine through the grabbers'
// machinery (contract in XcLocalFileUrlGrabber.h).
#include "extctrls/XcLocalFileUrlGrabber.h"

#include <cctype>

#include "platform/os/FileAttributes.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Paths.h"

namespace {

constexpr const char* Prefix = "file://";

bool HasFilePrefix(const String& Url)
{
  if (Url.size() < 7) return false;
  for (std::size_t i = 0; i < 7; ++i)
    if (std::tolower(static_cast<unsigned char>(Url[i])) != Prefix[i]) return false;
  return true;
}

bool HandlesLocal(const String& Url)
{
  // Claims a URL that has the file prefix, starts with "//", has a drive form such as "C:\" at its
  // second and third characters, or names a file that exists.
  return HasFilePrefix(Url) || Url.compare(0, 2, "//") == 0 || (Url.size() >= 3 && Url.compare(1, 2, ":\\") == 0) || FileExists(Url);
}

TXcCustomUrlGrabber* MakeLocal(TComponent* Owner) { return new TXcLocalFileUrlGrabber(Owner); }
TXcCustomUrlGrabberDefaultProperties* MakeLocalDefaults() { return new TXcLocalFileUrlGrabberProperties(); }

}  // namespace

const TXcUrlGrabberClass* TXcLocalFileUrlGrabber::StaticGrabberClass()
{
  // Built once as a function-local static, so every caller shares one class record holding the
  // prefix, the display name, the matcher, the splitter and both factories.
  static const TXcUrlGrabberClass Class{"TXcLocalFileUrlGrabber", [] { return String(Prefix); },
                                        [] { return String("LocalFile"); }, HandlesLocal,
                                        &TXcLocalFileUrlGrabber::SplitUrl, MakeLocal, MakeLocalDefaults};
  return &Class;
}

String TXcLocalFileUrlGrabber::PathOfUrl(const String& Url)
{
  if (HasFilePrefix(Url)) return Url.substr(7);
  return ExpandFileName(Url);
}

void TXcLocalFileUrlGrabber::SplitUrl(const String& Url, const String&, String& Host, String& FileName,
                                      String& UserName, String& Password, Cardinal& Port)
{
  // A local file has no host, credentials or port, so these are cleared and only FileName carries
  // data.
  Host.clear();
  UserName.clear();
  Password.clear();
  Port = 0;
  FileName = PathOfUrl(Url);
}

TXcCustomUrlGrabberThread* TXcLocalFileUrlGrabber::CreateWorker() { return new TXcLocalFileUrlGrabberThread(this); }

void TXcLocalFileUrlGrabberProperties::Assign(TPersistent* Source)
{
  TXcCustomUrlGrabberDefaultProperties::Assign(Source);
  // Only another local-file properties object passes PreserveAttributes; other sources get just
  // the base values.
  if (auto* local = dynamic_cast<TXcLocalFileUrlGrabberProperties*>(Source))
    PreserveAttributes = local->PreserveAttributes;
}

void TXcLocalFileUrlGrabberThread::Download()
{
  const String path = TXcLocalFileUrlGrabber::PathOfUrl(Url());
  // A missing file ends the worker through Error before any stream is begun.
  if (!FileExists(path)) {
    Error("File \"" + path + "\" not found");
    return;
  }
  // The source's attributes are read before the copy. INVALID_FILE_ATTRIBUTES means that none are
  // applied afterwards.
  const Cardinal attributes = FPreserveAttributes ? GetFileAttributes(path) : INVALID_FILE_ATTRIBUTES;
  SetStatus(gsConnecting);
  BeginStream();
  TFileStream file(path, fmOpenRead | fmShareDenyNone);
  const Int64 size = file.GetSize();
  // The size limit is checked before any byte is received.
  if (size > MaxSize()) throw EXCLException("The resource is larger than " + std::to_string(MaxSize()) + " bytes");
  SetSize(size);
  Progress();
  SetStatus(gsReceiving);
  char block[1024];
  // The file is copied in 1024-byte blocks until end of file, an end request, or AppendBlocks
  // refusing a block.
  while (!Ended()) {
    const Int64 n = file.Read(block, sizeof block);
    if (n <= 0) break;
    if (!AppendBlocks(block, static_cast<std::size_t>(n), sizeof block)) break;
  }
  SetStatus(gsFinishing);
  if (Ended()) return;
  Completion();
  // Only a saved copy takes the source's attributes (never a file the handler may have
  // under that name when the stream went to the application).
  if (!Ended() && OutputMode() == omFile && attributes != INVALID_FILE_ATTRIBUTES && FileExists(FileName()))
    SetFileAttributes(FileName(), attributes);
}
