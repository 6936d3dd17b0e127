// The URL grabbers' common machinery: the grabber base, its worker thread, the events handed to
// the GUI thread and the size limit (contract in XcUrlGrabbers.h).
#include "extctrls/XcUrlGrabbers.h"

#include <cctype>

// The text a grabber and a default-properties object start with as their Agent, until a caller
// changes it.
const char* const XcUrlGrabberDefaultAgent = "Quelvo XCL URL Grabber";

namespace {

// Upper converts byte by byte through an unsigned char, so bytes above 127 never reach
// std::toupper as negative values; SplitUrl uses it to match the marker in any letter case.
String Upper(String S)
{
  for (char& c : S) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return S;
}

// Workers cut loose inside one of their grabber's handlers: freed on the GUI thread once that
// handler has returned.
void ReapWorker(TXcCustomUrlGrabberThread* Worker, const bool* InHandler)
{
  // ForceQueue always defers the check until after the current handler has returned; *InHandler
  // lives inside Worker, which stays alive until the delete below, and while a handler of the
  // worker is still on the stack the check is queued again.
  TThread::ForceQueue(nullptr, [Worker, InHandler] {
    if (*InHandler)
      ReapWorker(Worker, InHandler);
    else
      delete Worker;
  });
}

}  // namespace

// ---- Class list ----

int TXcUrlGrabberClassList::Add(const TXcUrlGrabberClass* Class)
{
  FItems.push_back(Class);
  // Add does not check for duplicates; the returned index is the new last position, e.g. 3 when
  // the list held three classes.
  return GetCount() - 1;
}

int TXcUrlGrabberClassList::IndexOf(const TXcUrlGrabberClass* Class) const
{
  for (int i = 0; i < GetCount(); ++i)
    if (FItems[static_cast<std::size_t>(i)] == Class) return i;
  // With duplicates the first match wins; a class not in the list gives -1.
  return -1;
}

const TXcUrlGrabberClass* TXcUrlGrabberClassList::GetItem(int Index) const
{
  // With four items, index 4 throws EListError with "(4)" in its message.
  if (Index < 0 || Index >= GetCount()) throw EListError("List index out of bounds (" + std::to_string(Index) + ")");
  return FItems[static_cast<std::size_t>(Index)];
}

TXcUrlGrabberClassList& XcUrlGrabberClassList()
{
  // A function-local static is built on the first call, and every later caller shares that one
  // list.
  static TXcUrlGrabberClassList List;
  return List;
}

// ---- Default properties ----

TXcCustomUrlGrabberDefaultProperties::TXcCustomUrlGrabberDefaultProperties()
    : FEdTrick(std::make_unique<TXcUrlGrabberDefPropEdTrick>(this))
{
}

TXcCustomUrlGrabberDefaultProperties::~TXcCustomUrlGrabberDefaultProperties() = default;

void TXcCustomUrlGrabberDefaultProperties::Assign(TPersistent* Source)
{
  // Only these six fields are copied; FEdTrick keeps pointing at this object, not at Source.
  if (auto* other = dynamic_cast<TXcCustomUrlGrabberDefaultProperties*>(Source)) {
    Agent = other->Agent;
    Port = other->Port;
    Password = other->Password;
    UserName = other->UserName;
    FileName = other->FileName;
    OutputMode = other->OutputMode;
    return;
  }
  TPersistent::Assign(Source);
}

// ---- Grabber ----

namespace {

String NoText() { return ""; }
bool HandlesNothing(const String&) { return false; }

}  // namespace

const TXcUrlGrabberClass* TXcCustomUrlGrabber::StaticGrabberClass()
{
  // Create and CreateDefaults are nullptr, so the class list cannot make a base grabber or its
  // defaults.
  static const TXcUrlGrabberClass Class{"TXcCustomUrlGrabber", NoText, NoText, HandlesNothing,
                                        &TXcCustomUrlGrabber::SplitUrl, nullptr, nullptr};
  return &Class;
}

TXcCustomUrlGrabber::TXcCustomUrlGrabber(TComponent* AOwner) : TXcComponent(AOwner) {}

// Stop runs before the members go, so a worker that writes to this grabber does not outlive it.
TXcCustomUrlGrabber::~TXcCustomUrlGrabber() { Stop(); }

void TXcCustomUrlGrabber::RaiseStatusEvents()
{
  if (OnStatusChange) OnStatusChange(this);
}

void TXcCustomUrlGrabber::SplitUrl(const String& Url, const String& Marker, String& Host, String& FileName,
                                   String& UserName, String& Password, Cardinal& Port)
{
  Host.clear();
  FileName.clear();
  UserName.clear();
  Password.clear();
  Port = 0;
  // Only a leading marker is dropped: one further on is part of the address.
  String rest = Url;
  if (!Marker.empty() && Upper(Url.substr(0, Marker.size())) == Upper(Marker)) rest = Url.substr(Marker.size());
  // With no slash, the whole rest is the host part and FileName stays empty.
  const std::size_t slash = rest.find('/');
  String hostPart = rest.substr(0, slash);
  if (slash != String::npos) FileName = rest.substr(slash + 1);
  // The '@' is only looked for before the first slash, so one in the path stays in FileName.
  const std::size_t at = hostPart.find('@');
  if (at != String::npos) {
    const String userInfo = hostPart.substr(0, at);
    hostPart = hostPart.substr(at + 1);
    const std::size_t colon = userInfo.find(':');
    UserName = userInfo.substr(0, colon);
    if (colon != String::npos) Password = userInfo.substr(colon + 1);
  }
  const std::size_t colon = hostPart.find(':');
  Host = hostPart.substr(0, colon);
  if (colon != String::npos) {
    const String number = hostPart.substr(colon + 1);
    // Ten digits at most keep value inside Int64. Eleven digits give 0, "4294967296" passes this
    // check but gives 0 below, and "8a" gives 0.
    bool digits = !number.empty() && number.size() <= 10;
    Int64 value = 0;
    for (char c : number) {
      digits = digits && std::isdigit(static_cast<unsigned char>(c));
      if (digits) value = value * 10 + (c - '0');
    }
    Port = digits && value <= 0xFFFFFFFFLL ? static_cast<Cardinal>(value) : 0;
  }
}

void TXcCustomUrlGrabber::SetUrl(const String& Value)
{
  // This check comes first, so the URL of a running download never changes.
  if (FStatus != gsStopped) throw EGrabberNotStopped("The grabber is not stopped, you cannot change its URL.");
  const TXcUrlGrabberClass* cls = GrabberClass();
  const String marker = cls->UrlPrefix();
  String host, fileName, userName, password;
  Cardinal port = 0;
  cls->SplitUrl(Value, marker, host, fileName, userName, password, port);
  // Credentials and port taken from the URL replace the current ones only when present; otherwise
  // the earlier values stay.
  if (!userName.empty()) FUserName = userName;
  if (!password.empty()) FPassword = password;
  if (port != 0) FPort = port;
  FUrl = marker + (host.empty() ? String() : host + "/") + fileName;
}

void TXcCustomUrlGrabber::Start()
{
  // Stop runs first, so a grabber has at most one worker.
  Stop();
  TXcCustomUrlGrabberThread* worker = CreateWorker();
  // FWorker is set before the thread runs, so a Stop from the new download's first handler finds
  // it.
  FWorker = worker;
  worker->Start();
}

void TXcCustomUrlGrabber::Stop()
{
  TXcCustomUrlGrabberThread* worker = FWorker;
  if (!worker) return;
  // FWorker is cleared first, so Running turns false and a nested Stop returns at once.
  FWorker = nullptr;
  worker->FContinue = false;
  worker->Terminate();
  // Stop runs on the GUI thread, and FInHandler is true only while Sync's step runs there; so true
  // means this call comes from one of this worker's handlers.
  if (worker->FInHandler) {
    // The worker waits for the handler that called us: cut it loose instead of waiting.
    worker->FDetached = true;
    // A cut-loose worker no longer writes to the grabber, so the stream and status are reset here.
    FStream = nullptr;
    FStatus = gsStopped;
    ReapWorker(worker, &worker->FInHandler);
    return;
  }
  delete worker;  // waits for it; its last step raises OnConnectionClosed
}

// ---- Worker ----

TXcCustomUrlGrabberThread::TXcCustomUrlGrabberThread(TXcCustomUrlGrabber* Grabber)
    : TThread(true),
      FGrabber(Grabber),
      FUrl(Grabber->FUrl),
      FAgent(Grabber->FAgent),
      FUserName(Grabber->FUserName),
      FPassword(Grabber->FPassword),
      FFileName(Grabber->FFileName),
      FPort(Grabber->FPort),
      FOutputMode(Grabber->FOutputMode),
      FMaxSize(Grabber->MaxSize)
{
}

TXcCustomUrlGrabberThread::~TXcCustomUrlGrabberThread() = default;

void TXcCustomUrlGrabberThread::Sync(const std::function<void()>& Step, bool EvenWhenTerminated)
{
  if (FDetached) return;
  Synchronize([&] {
    if (FDetached || (!EvenWhenTerminated && GetTerminated())) return;
    // FInHandler marks a handler on the GUI stack for Stop and ReapWorker; it is cleared on both
    // paths, including the one where the exception travels back to the worker through Synchronize.
    FInHandler = true;
    try {
      Step();
    } catch (...) {
      FInHandler = false;
      throw;
    }
    FInHandler = false;
  });
}

void TXcCustomUrlGrabberThread::Execute()
{
  SetStatus(gsStopped);
  FGrabber->FStream = nullptr;
  FGrabber->FSize = 0;
  FGrabber->FBytesRead = 0;
  try {
    Download();
  } catch (const Exception& E) {
    Error(E.Message());
  } catch (const std::exception& E) {
    Error(E.what());
  }
  // In every case: the stream goes, the grabber is stopped, and the connection is closed.
  if (!FDetached) FGrabber->FStream = nullptr;
  // The grabber's pointer is cleared before the stream is freed, so the grabber never points at
  // freed memory.
  FStream.reset();
  if (FDetached) return;
  SetStatus(gsStopped);
  try {
    // EvenWhenTerminated is true, so OnConnectionClosed still comes after a normal Stop has
    // terminated the worker.
    Sync(
        [this] {
          if (FGrabber->OnConnectionClosed) FGrabber->OnConnectionClosed(FGrabber);
        },
        true);
  } catch (...) {
    // A handler's exception has nowhere to go at the end of the worker.
  }
}

void TXcCustomUrlGrabberThread::SetStatus(Byte Value)
{
  // Once cut loose, Stop has already set the status, and the grabber may hold a new worker.
  if (!FDetached) FGrabber->FStatus = Value;
}

void TXcCustomUrlGrabberThread::SetSize(Int64 Value)
{
  if (!FDetached) FGrabber->FSize = Value;
}

void TXcCustomUrlGrabberThread::BeginStream()
{
  FStream = std::make_unique<TMemoryStream>();
  if (!FDetached) {
    FGrabber->FStream = FStream.get();
    FGrabber->FBytesRead = 0;
  }
}

bool TXcCustomUrlGrabberThread::AppendBlocks(const char* Data, std::size_t Count, std::size_t BlockSize)
{
  std::size_t done = 0;
  while (done < Count) {
    // This check runs before each block, so a cancel from the previous progress handler drops the
    // rest.
    if (Ended()) return false;
    const std::size_t n = std::min(BlockSize, Count - done);
    // With MaxSize 100, 90 bytes held and a 16-byte block, this throws before writing; Execute
    // turns the exception into OnError.
    if (FStream->GetSize() + static_cast<Int64>(n) > FMaxSize)
      throw EXCLException("The resource is larger than " + std::to_string(FMaxSize) + " bytes");
    FStream->Write(Data + done, static_cast<Int64>(n));
    FGrabber->FBytesRead += static_cast<Int64>(n);
    done += n;
    Progress();
  }
  return !Ended();
}

void TXcCustomUrlGrabberThread::Progress()
{
  Sync([this] {
    // Only a false from the handler is stored back, so a handler can end a download but cannot
    // revive a cancelled one.
    bool cont = FContinue;
    if (FGrabber->OnProgress) FGrabber->OnProgress(FGrabber, FGrabber->FBytesRead, FGrabber->FSize, FUrl, cont);
    if (!cont) FContinue = false;
  });
}

void TXcCustomUrlGrabberThread::StatusEvents(int InternetStatus)
{
  // The code is stored before the events, so RaiseStatusEvents can read the latest status.
  FStatusCode = InternetStatus;
  Progress();
  Sync([this] { FGrabber->RaiseStatusEvents(); });
}

void TXcCustomUrlGrabberThread::Completion()
{
  Sync([this] {
    // The stream is rewound so SaveToFile and the stream handler read it from its start.
    FStream->Seek(0, soBeginning);
    const int size = static_cast<int>(FStream->GetSize());
    if (FOutputMode == omFile) {
      FStream->SaveToFile(FFileName);
      if (FGrabber->OnDoneFile) FGrabber->OnDoneFile(FGrabber, FFileName, size, FUrl);
    } else if (FGrabber->OnDoneStream) {
      FGrabber->OnDoneStream(FGrabber, FStream.get(), size, FUrl);
    }
  });
}

void TXcCustomUrlGrabberThread::Error(const String& Text)
{
  // No OnError comes after Stop or once the worker is cut loose.
  if (FDetached || GetTerminated()) return;
  FErrorText = Text;
  SetStatus(gsStopped);
  try {
    Sync([this] {
      if (FGrabber->OnError) FGrabber->OnError(FGrabber, FErrorText);
    });
  } catch (...) {
    // A failing error handler ends the worker like any other failure, without a second event.
  }
}
