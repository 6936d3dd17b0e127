/*
 * Runs one HTTP, HTTPS or FTP download through libcurl and turns the library's callbacks into a
 * checked answer. InternetGet builds a TTransfer, and its Run checks the address, configures an
 * easy handle and drives it through a multi handle in its own polling loop, so that the deadline,
 * the read time-out and the caller's ShouldStop are checked between waits. The header, body,
 * socket, prerequisite and debug callbacks all act on the same TTransfer: they parse the status
 * line and the header fields, enforce the size limits and report progress through OnStatus. They
 * keep the first failure in FError and the caller's exception in FCallbackError, and Run raises
 * these only after every curl handle is cleaned up. InternetReadAnswer sends given bytes from a
 * loopback listener through the same client path, and the trust file is a process-wide setting
 * read by each transfer.
 */
#include "platform/os/Internet.h"

#include <curl/curl.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstring>
#include <exception>
#include <mutex>
#include <thread>

namespace {

// MaxHeaderLine bounds one header line; MaxHeaderBytes bounds the field bytes of one answer,
// counted again from each status line and also covering the trailer lines of a chunked body.
constexpr std::size_t MaxHeaderLine = 8192;
constexpr std::size_t MaxHeaderBytes = 65536;

String HeaderLineTooLong()
{
  // With 8192 the message reads "8 KiB"; the integer division would hide a limit that is not a
  // whole number of KiB.
  return "The answer's header has a line that is too long (the limit is " + std::to_string(MaxHeaderLine / 1024) + " KiB)";
}
// The longest single wait in curl_multi_poll: ShouldStop, the deadline and the read time-out are
// checked at least this often while data is slow.
constexpr int PollMs = 50;

// TrustLock guards TrustFileName, which SetInternetTrustFile may change on one thread while
// Configure reads it on another.
std::mutex TrustLock;
String TrustFileName;

Int64 NowMs()
{
  // Steady clock, so a change of the wall clock moves no deadline and no read time-out.
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

String Lower(String S)
{
  // The cast to unsigned char keeps bytes above 0x7F from reaching tolower as negative values,
  // which it does not accept.
  for (char& c : S) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return S;
}

String TrimBlanks(const String& S)
{
  // Only blanks and tabs are cut: " \ttext/html " gives "text/html", and a value of blanks only
  // gives "".
  const std::size_t b = S.find_first_not_of(" \t");
  if (b == String::npos) return "";
  return S.substr(b, S.find_last_not_of(" \t") - b + 1);
}

// "HTTP/1.1 123", "HTTP/2 123" (a version of one digit, or digit, point, digit), with a
// reason after a blank or none; the status is 100 to 599.
bool ParseStatusLine(const String& Line, int& Code)
{
  if (Line.compare(0, 5, "HTTP/") != 0) return false;
  const std::size_t space = Line.find(' ');
  // The code needs three characters after the first blank; "HTTP/1.1 20" is refused here before
  // any digit is read.
  if (space == String::npos || space + 4 > Line.size()) return false;
  const String version = Line.substr(5, space - 5);
  const auto digit = [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; };
  if (!((version.size() == 1 && digit(version[0])) ||
        (version.size() == 3 && digit(version[0]) && version[1] == '.' && digit(version[2]))))
    return false;
  Code = 0;
  // Trace: "HTTP/1.1 200 OK" has its blank at 8 and version "1.1", digits 9..11 give 200, and
  // Line[12] is a blank, so it is accepted; "HTTP/2 204" ends right after the code; "HTTP/1.1
  // 2000" fails because Line[12] is '0'.
  for (std::size_t i = space + 1; i < space + 4; ++i) {
    if (!std::isdigit(static_cast<unsigned char>(Line[i]))) return false;
    Code = Code * 10 + (Line[i] - '0');
  }
  if (Code < 100 || Code > 599) return false;
  return space + 4 == Line.size() || Line[space + 4] == ' ';
}

bool ParseDecimal(const String& Text, Int64& Value)
{
  // At most 18 digits, so Value * 10 + digit stays below 10^18 and cannot overflow Int64. Signs,
  // blanks and the empty text are refused: "+5" and " 5" fail.
  if (Text.empty() || Text.size() > 18) return false;
  Value = 0;
  for (char c : Text) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    Value = Value * 10 + (c - '0');
  }
  return true;
}

String TooLarge(Int64 Max) { return "The body is larger than " + std::to_string(Max) + " bytes"; }

void GlobalInit()
{
  // call_once runs curl_global_init a single time; threads that start their first transfers
  // together wait for that one call.
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

std::vector<String> SplitList(const String& Text, const char* Separators)
{
  std::vector<String> items;
  std::size_t pos = 0;
  while (pos < Text.size()) {
    // find_first_of gives npos after the last separator; min clamps it to the size, so the last
    // item is taken and pos = size + 1 ends the loop. Empty items are dropped: "a;;b" gives "a"
    // and "b".
    const std::size_t end = std::min(Text.find_first_of(Separators, pos), Text.size());
    if (end > pos) items.push_back(Text.substr(pos, end - pos));
    pos = end + 1;
  }
  return items;
}

// Whether Host matches Pattern, where "*" stands for any characters (A-Z ignoring case).
bool MatchesPattern(const String& Host, const String& Pattern)
{
  // Greedy match that backtracks to the last star. Trace for "a.b.lan" against "*.lan": the star
  // first takes nothing; '.' fails on 'a', so the star takes "a", '.' matches, 'l' fails on 'b';
  // the star grows to "a.b", then ".lan" matches and the pattern is used up, so true.
  const String h = Lower(Host), p = Lower(Pattern);
  std::size_t hi = 0, pi = 0, starP = String::npos, starH = 0;
  while (hi < h.size()) {
    if (pi < p.size() && p[pi] == '*') {
      starP = pi++;
      starH = hi;
    } else if (pi < p.size() && p[pi] == h[hi]) {
      ++pi;
      ++hi;
    } else if (starP != String::npos) {
      pi = starP + 1;
      hi = ++starH;
    } else {
      return false;
    }
  }
  while (pi < p.size() && p[pi] == '*') ++pi;
  // The loop above leaves unmatched trailing stars, which match the empty rest of the host.
  return pi == p.size();
}

bool ProxyIgnores(const String& IgnoreList, const String& Host)
{
  // Entries may be separated by blanks, tabs, ';' or ','. "<local>" matches a host with neither
  // '.' nor ':', so a plain name but no IPv4 or IPv6 literal.
  for (const String& entry : SplitList(IgnoreList, " \t;,")) {
    if (Lower(entry) == "<local>") {
      if (Host.find('.') == String::npos && Host.find(':') == String::npos) return true;
    } else if (MatchesPattern(Host, entry)) {
      return true;
    }
  }
  return false;
}

String ChooseProxy(const String& Addresses, const String& Scheme)
{
  String plain;
  // An entry "scheme=address" serves only that scheme; the first entry without '=' serves the
  // others. For "http=p1:8080 ftp=p2:21 p3:3128", "ftp" gives "p2:21" and "https" gives "p3:3128".
  // The empty result means no proxy.
  for (const String& entry : SplitList(Addresses, " \t;")) {
    const std::size_t eq = entry.find('=');
    if (eq == String::npos) {
      if (plain.empty()) plain = entry;
    } else if (Lower(entry.substr(0, eq)) == Scheme) {
      return entry.substr(eq + 1);
    }
  }
  return plain;
}

// The state of one transfer. It holds a reference to the request, which must outlive Run. The curl
// handle keeps this object's address in every callback's data option and writes into FErrorText,
// so the object must not be copied.
class TTransfer {
public:
  explicit TTransfer(const TInternetRequest& Request) : FReq(Request) {}
  TTransfer(const TTransfer&) = delete;
  TTransfer& operator=(const TTransfer&) = delete;
  TInternetResult Run();

private:
  static size_t HeaderCb(char* Data, size_t Size, size_t Count, void* Self);
  static size_t WriteCb(char* Data, size_t Size, size_t Count, void* Self);
  static curl_socket_t OpenSocketCb(void* Self, curlsocktype Purpose, curl_sockaddr* Address);
  static int CloseSocketCb(void* Self, curl_socket_t Socket);
  static int PrereqCb(void* Self, char* PrimaryIp, char* LocalIp, int PrimaryPort, int LocalPort);
  static int DebugCb(CURL* Handle, curl_infotype Type, char* Data, size_t Size, void* Self);

  void Configure(CURL* Handle);
  size_t OnHeaderLine(String Line);
  bool FinishHeader();
  bool Respond();
  size_t OnBody(const char* Data, size_t Count);
  void Status(int Code);
  // Records the first failure; returns false so that callbacks can end with it.
  bool Fail(const String& Message)
  {
    if (FError.empty()) FError = Message;
    return false;
  }
  // Runs a caller's callback so that no exception crosses libcurl's C frames: the first exception
  // is kept, false makes the calling callback abort the transfer, and Run rethrows it once the
  // handles are cleaned up.
  template <class F>
  bool Guard(F&& Call)
  {
    try {
      return Call();
    } catch (...) {
      if (!FCallbackError) FCallbackError = std::current_exception();
      return false;
    }
  }
  // Once true, the callbacks return libcurl's abort values and Status stays silent.
  bool Ended() const { return FStopped || !FError.empty() || FCallbackError; }
  [[noreturn]] void RaiseCurlError(CURLcode Code) const;

  const TInternetRequest& FReq;
  CURL* FHandle = nullptr;
  String FScheme, FHost;
  bool FIsHttp = false;
  char FErrorText[CURL_ERROR_SIZE] = {};
  TInternetResult FResult;
  String FError;
  std::exception_ptr FCallbackError;
  bool FStopped = false;
  // True between a status line and the empty line that ends its header block.
  bool FInHeader = false;
  // Set once an answer is accepted: later header lines are trailers, and OnBody no longer calls
  // Respond.
  bool FResponded = false;
  bool FChunked = false;
  // NAME_RESOLVED is reported only before the first connection socket.
  bool FResolved = false;
  // Set by PrereqCb; it chooses the connect or exchange time-out message and turns on the read
  // time-out.
  bool FConnected = false;
  // Counts 1xx answers (not 101) until MaxInterimAnswers is reached.
  int FInterim = 0;
  std::size_t FHeaderBytes = 0;
  Int64 FDataIn = 0;  // body bytes as they came off the connection (before any decoding)
  // Time of the last traffic; the read time-out is measured from it.
  Int64 FActivity = 0;
  // The last non-empty FTP server line, which becomes the FTP answer's status line and code.
  String FLastServerLine;
  String FServerRefusal;  // the FTP server's last 4xx or 5xx answer
};

size_t TTransfer::HeaderCb(char* Data, size_t Size, size_t Count, void* Self)
{
  TTransfer* t = static_cast<TTransfer*>(Self);
  String line(Data, Size * Count);
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
  // The line is taken without its CR and LF, so the end of a header block arrives as an empty
  // line. A return other than Size * Count makes libcurl abort the transfer.
  return t->OnHeaderLine(std::move(line)) ? Size * Count : 0;
}

size_t TTransfer::OnHeaderLine(String Line)
{
  FActivity = NowMs();
  if (!FIsHttp) {
    // An FTP server's answer line; data follows a 125 or 150.
    if (!Line.empty()) FLastServerLine = Line;
    // A 4xx or 5xx line is kept so that RaiseCurlError can give the server's own words.
    if (!Line.empty() && (Line[0] == '4' || Line[0] == '5')) FServerRefusal = Line;
    // 150 and 125 open the data transfer, which is when an FTP answer counts as received.
    if (Line.compare(0, 3, "150") == 0 || Line.compare(0, 3, "125") == 0) {
      Status(INTERNET_STATUS_RECEIVING_RESPONSE);
      Status(INTERNET_STATUS_RESPONSE_RECEIVED);
    }
    return !Ended();
  }
  if (FResponded) {
    // Trailer fields after a chunked body, up to the empty line.
    FHeaderBytes += Line.size();
    // Trailers share the header budget of the answer they follow.
    if (Line.size() > MaxHeaderLine || FHeaderBytes > MaxHeaderBytes) return Fail("The answer's header is too large");
    return !Ended();
  }
  if (!FInHeader) {
    int code = 0;
    if (!ParseStatusLine(Line, code)) return Fail("The host's answer is not HTTP: " + Line.substr(0, 80));
    // Reset so that fields of an earlier interim or redirect answer do not carry over into this
    // one.
    FResult.Answer = TInternetAnswer();
    FResult.Answer.StatusLine = Line;
    FResult.Answer.StatusCode = code;
    FHeaderBytes = 0;
    FInHeader = true;
    Status(INTERNET_STATUS_RECEIVING_RESPONSE);
    return !Ended();
  }
  if (Line.empty()) {
    FInHeader = false;
    Status(INTERNET_STATUS_RESPONSE_RECEIVED);
    const int code = FResult.Answer.StatusCode;
    // 1xx answers other than 101 are interim: a further header block follows, and 101 is taken as
    // final.
    if (code >= 100 && code < 200 && code != 101) {
      if (++FInterim >= MaxInterimAnswers) return Fail("The host sends interim answers without end");
      return !Ended();
    }
    // When redirects are followed, a 3xx with a Location header is not handed to the caller; the
    // next request's status line resets the answer. A 3xx without Location is final.
    if (FReq.FollowRedirects && code >= 300 && code < 400 && !FResult.Answer.Header("Location").empty()) {
      Status(INTERNET_STATUS_REDIRECT);
      return !Ended();
    }
    return FinishHeader();
  }
  // The line length is checked first, then the running total of this header block.
  if (Line.size() > MaxHeaderLine) return Fail(HeaderLineTooLong());
  FHeaderBytes += Line.size();
  if (FHeaderBytes > MaxHeaderBytes) return Fail("The answer's header is too large");
  const std::size_t colon = Line.find(':');
  // A line without ':' or with an empty name fails. "Content-Type:  text/html" becomes
  // ("Content-Type", "text/html").
  if (colon == String::npos || colon == 0) return Fail("The answer has a malformed header line");
  FResult.Answer.Headers.emplace_back(Line.substr(0, colon), TrimBlanks(Line.substr(colon + 1)));
  return true;
}

bool TTransfer::FinishHeader()
{
  TInternetAnswer& answer = FResult.Answer;
  // Only plain chunked is read: a body in another coding would come out as something else
  // than what was sent.
  String transfer, length;
  // Repeated Transfer-Encoding fields are joined: "gzip" and "chunked" give "gzip, chunked", which
  // is refused. Repeated Content-Length fields pass only with the same text.
  for (const auto& [name, value] : answer.Headers) {
    const String key = Lower(name);
    if (key == "transfer-encoding") {
      transfer += (transfer.empty() ? "" : ", ") + Lower(value);
    } else if (key == "content-length") {
      if (!length.empty() && length != value) return Fail("The answer has conflicting lengths");
      length = value;
    }
  }
  if (!transfer.empty() && transfer != "chunked") return Fail("The answer uses an unknown transfer coding: " + transfer);
  FChunked = !transfer.empty();
  answer.ContentLengthText = length;
  // Under chunked coding the length is kept only as text: the chunks, not Content-Length, end the
  // body.
  if (!length.empty() && !FChunked) {
    Int64 value = 0;
    if (!ParseDecimal(length, value)) return Fail("The answer has a malformed length: " + length.substr(0, 40));
    answer.ContentLength = value;
  }
  return Respond();
}

bool TTransfer::Respond()
{
  // Set before the checks, so that a refusal here still sends later lines to the trailer branch
  // and keeps OnBody from calling again.
  FResponded = true;
  TInternetAnswer& answer = FResult.Answer;
  // An announced length over the limit fails before any body byte is read.
  if (answer.ContentLength > FReq.Limits.MaxBodySize)
    return Fail(TooLarge(FReq.Limits.MaxBodySize) + " (announced: " + std::to_string(answer.ContentLength) + ")");
  if (FReq.OnResponse && !Guard([&] { return FReq.OnResponse(answer); })) {
    // OnResponse returning false is a stop, not a failure: Run then returns the result with
    // Stopped set.
    if (!FCallbackError) FStopped = true;
    return false;
  }
  return true;
}

size_t TTransfer::WriteCb(char* Data, size_t Size, size_t Count, void* Self)
{
  return static_cast<TTransfer*>(Self)->OnBody(Data, Size * Count);
}

size_t TTransfer::OnBody(const char* Data, size_t Count)
{
  FActivity = NowMs();
  // A return of 0, less than the bytes given, makes libcurl abort the transfer.
  if (Ended()) return 0;
  if (!FResponded && FIsHttp) return Fail("The host's answer is not HTTP: a body without a header");
  // FTP has no header block, so the first data accepts the answer, with the size the server told
  // when libcurl knows it.
  if (!FResponded) {
    // FTP: the size the server told, known once the data flows.
    curl_off_t length = -1;
    if (curl_easy_getinfo(FHandle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) == CURLE_OK && length >= 0)
      FResult.Answer.ContentLength = length;
    FResult.Answer.StatusLine = FLastServerLine;
    if (!Respond()) return 0;
  }
  const Int64 count = static_cast<Int64>(Count);
  // Checked before counting: with a limit of 1000 and 900 read, a chunk of 200 fails while a chunk
  // of 100 reaches exactly 1000 and passes.
  if (FResult.BytesRead + count > FReq.Limits.MaxBodySize) return Fail(TooLarge(FReq.Limits.MaxBodySize));
  const Int64 announced = FResult.Answer.ContentLength;
  if (announced >= 0 && FResult.BytesRead + count > announced)
    return Fail("The host sent more than the announced " + std::to_string(announced) + " bytes");
  FResult.BytesRead += count;
  // Without OnData the body is gathered in FResult.Body; with OnData each piece goes to the caller
  // and is not kept.
  if (!FReq.OnData) {
    FResult.Body.append(Data, Count);
    return Count;
  }
  if (!Guard([&] { return FReq.OnData(Data, Count); })) {
    if (!FCallbackError) FStopped = true;
    return 0;
  }
  return Count;
}

curl_socket_t TTransfer::OpenSocketCb(void* Self, curlsocktype Purpose, curl_sockaddr* Address)
{
  TTransfer* t = static_cast<TTransfer*>(Self);
  // The first connection socket means the name has been resolved. CURL_SOCKET_BAD aborts the
  // attempt once the transfer has ended.
  if (Purpose == CURLSOCKTYPE_IPCXN && !t->FResolved) {
    t->FResolved = true;
    t->Status(INTERNET_STATUS_NAME_RESOLVED);
  }
  t->Status(INTERNET_STATUS_CONNECTING_TO_SERVER);
  if (t->Ended()) return CURL_SOCKET_BAD;
  // SOCK_CLOEXEC keeps the connection out of programs this process starts with exec.
  const int fd = socket(Address->family, Address->socktype | SOCK_CLOEXEC, Address->protocol);
  return fd < 0 ? CURL_SOCKET_BAD : fd;
}

int TTransfer::CloseSocketCb(void* Self, curl_socket_t Socket)
{
  TTransfer* t = static_cast<TTransfer*>(Self);
  // The close is reported before and after, so OnStatus sees both ends of it.
  t->Status(INTERNET_STATUS_CLOSING_CONNECTION);
  const int rc = close(Socket);
  t->Status(INTERNET_STATUS_CONNECTION_CLOSED);
  return rc;
}

int TTransfer::PrereqCb(void* Self, char*, char*, int, int)
{
  TTransfer* t = static_cast<TTransfer*>(Self);
  // libcurl calls this after the connection is made and before the request goes out; the read
  // time-out counts from here.
  t->FConnected = true;
  t->FActivity = NowMs();
  t->Status(INTERNET_STATUS_CONNECTED_TO_SERVER);
  t->Status(INTERNET_STATUS_SENDING_REQUEST);
  return t->Ended() ? CURL_PREREQFUNC_ABORT : CURL_PREREQFUNC_OK;
}

int TTransfer::DebugCb(CURL*, curl_infotype Type, char* Data, size_t Size, void* Self)
{
  TTransfer* t = static_cast<TTransfer*>(Self);
  // CURLINFO_DATA_IN is received data as it came off the connection; only the total is kept, for
  // the surplus check in Run. CURLINFO_HEADER_OUT updates the activity time.
  if (Type == CURLINFO_DATA_IN) {
    t->FDataIn += static_cast<Int64>(Size);
  } else if (Type == CURLINFO_HEADER_OUT) {
    t->FActivity = NowMs();
    // For FTP the commands pass here too; only RETR counts as the request being sent.
    if (t->FIsHttp || (Size >= 5 && std::memcmp(Data, "RETR ", 5) == 0)) t->Status(INTERNET_STATUS_REQUEST_SENT);
  }
  return 0;
}

void TTransfer::Status(int Code)
{
  // An exception from OnStatus is kept by Guard; Ended then turns true, so no further status is
  // reported.
  if (!FReq.OnStatus || Ended()) return;
  Guard([&] {
    FReq.OnStatus(Code);
    return true;
  });
}

void TTransfer::Configure(CURL* h)
{
  curl_easy_setopt(h, CURLOPT_URL, FReq.Url.c_str());
  // Only these protocols are allowed, and redirects may lead only to http or https.
  curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https,ftp");
  curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  // NOSIGNAL keeps libcurl from using signals, which a process with several threads needs.
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(h, CURLOPT_ERRORBUFFER, FErrorText);
  // No connection is reused; together with "Connection: close" each transfer has its own
  // connection.
  curl_easy_setopt(h, CURLOPT_FORBID_REUSE, 1L);
  // The proxy's answer to CONNECT stays out of the header callback, so the status line parser sees
  // only the host's answer.
  curl_easy_setopt(h, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
  curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, &TTransfer::HeaderCb);
  curl_easy_setopt(h, CURLOPT_HEADERDATA, this);
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &TTransfer::WriteCb);
  curl_easy_setopt(h, CURLOPT_WRITEDATA, this);
  curl_easy_setopt(h, CURLOPT_OPENSOCKETFUNCTION, &TTransfer::OpenSocketCb);
  curl_easy_setopt(h, CURLOPT_OPENSOCKETDATA, this);
  curl_easy_setopt(h, CURLOPT_CLOSESOCKETFUNCTION, &TTransfer::CloseSocketCb);
  curl_easy_setopt(h, CURLOPT_CLOSESOCKETDATA, this);
  curl_easy_setopt(h, CURLOPT_PREREQFUNCTION, &TTransfer::PrereqCb);
  curl_easy_setopt(h, CURLOPT_PREREQDATA, this);
  curl_easy_setopt(h, CURLOPT_DEBUGFUNCTION, &TTransfer::DebugCb);
  curl_easy_setopt(h, CURLOPT_DEBUGDATA, this);
  curl_easy_setopt(h, CURLOPT_VERBOSE, 1L);  // the debug callback sees the traffic; nothing is printed

  const TInternetLimits& limits = FReq.Limits;
  // A zero ExchangeTimeout means the default; RaiseCurlError and Run make the same choice, and all
  // three must agree.
  const Cardinal exchange = limits.ExchangeTimeout ? limits.ExchangeTimeout : DefaultInternetExchangeTimeout;
  curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(exchange));
  if (limits.ConnectTimeout) curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(limits.ConnectTimeout));
  // libcurl refuses an announced size over the limit with CURLE_FILESIZE_EXCEEDED, which
  // RaiseCurlError reports as too large.
  curl_easy_setopt(h, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits.MaxBodySize));

  if (!FReq.UserName.empty() || !FReq.Password.empty()) {
    curl_easy_setopt(h, CURLOPT_USERNAME, FReq.UserName.c_str());
    curl_easy_setopt(h, CURLOPT_PASSWORD, FReq.Password.c_str());
  }
  if (!FReq.UserAgent.empty()) curl_easy_setopt(h, CURLOPT_USERAGENT, FReq.UserAgent.c_str());
  if (!FReq.Referer.empty()) curl_easy_setopt(h, CURLOPT_REFERER, FReq.Referer.c_str());

  // Certificates: the chain and the host name are always checked.
  curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
  // A trust file replaces libcurl's default locations; the directory setting is cleared, so only
  // that file's certificates count.
  const String trust = GetInternetTrustFile();
  if (!trust.empty()) {
    curl_easy_setopt(h, CURLOPT_CAINFO, trust.c_str());
    curl_easy_setopt(h, CURLOPT_CAPATH, nullptr);
  }

  switch (FReq.ProxyMode) {
  case TInternetProxyMode::Direct:
    // An empty proxy turns proxies off, the environment's variables included.
    curl_easy_setopt(h, CURLOPT_PROXY, "");
    break;
  case TInternetProxyMode::System:
    // The proxy variables of the environment, read by the library itself.
    break;
  case TInternetProxyMode::Manual: {
    // An ignored host, or no entry for the scheme, gives the empty proxy, which is a direct
    // connection.
    const String proxy = ProxyIgnores(FReq.ProxyIgnoreList, FHost) ? String() : ChooseProxy(FReq.ProxyAddresses, FScheme);
    curl_easy_setopt(h, CURLOPT_PROXY, proxy.c_str());
    break;
  }
  }
  // Proxy credentials are set only when a proxy may be used and either of them is given.
  if (FReq.ProxyMode != TInternetProxyMode::Direct && (!FReq.ProxyUserName.empty() || !FReq.ProxyPassword.empty())) {
    curl_easy_setopt(h, CURLOPT_PROXYUSERNAME, FReq.ProxyUserName.c_str());
    curl_easy_setopt(h, CURLOPT_PROXYPASSWORD, FReq.ProxyPassword.c_str());
  }

  if (FIsHttp) {
    curl_easy_setopt(h, CURLOPT_HTTP_VERSION, FReq.Http10 ? CURL_HTTP_VERSION_1_0 : CURL_HTTP_VERSION_1_1);
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, FReq.FollowRedirects ? 1L : 0L);
    curl_easy_setopt(h, CURLOPT_MAXREDIRS, static_cast<long>(FReq.MaxRedirects));
    // An answer without a status line is refused instead of being taken as HTTP/0.9.
    curl_easy_setopt(h, CURLOPT_HTTP09_ALLOWED, 0L);
  } else {
    // EPSV and EPRT are off, so FTP uses PASV and PORT; NOCWD sends the whole path in one command.
    // FTPPORT "-" asks for active mode on the default address.
    curl_easy_setopt(h, CURLOPT_FTP_USE_EPSV, 0L);
    curl_easy_setopt(h, CURLOPT_FTP_USE_EPRT, 0L);
    curl_easy_setopt(h, CURLOPT_FTP_FILEMETHOD, static_cast<long>(CURLFTPMETHOD_NOCWD));
    if (!FReq.FtpPassive) curl_easy_setopt(h, CURLOPT_FTPPORT, "-");
    curl_easy_setopt(h, CURLOPT_TRANSFERTEXT, FReq.FtpAscii ? 1L : 0L);
  }
}

[[noreturn]] void TTransfer::RaiseCurlError(CURLcode Code) const
{
  // libcurl's error buffer is more specific than its generic text for the code, so it wins when
  // filled.
  const String detail = FErrorText[0] ? String(FErrorText) : String(curl_easy_strerror(Code));
  const Cardinal exchange = FReq.Limits.ExchangeTimeout ? FReq.Limits.ExchangeTimeout : DefaultInternetExchangeTimeout;
  switch (Code) {
  case CURLE_COULDNT_RESOLVE_HOST:
    throw EInternetError("Can not find the host " + FHost + ": " + detail);
  case CURLE_COULDNT_RESOLVE_PROXY:
    throw EInternetError("Can not find the proxy: " + detail);
  case CURLE_COULDNT_CONNECT:
    throw EInternetError("Can not connect to " + FHost + ": " + detail);
  case CURLE_OPERATION_TIMEDOUT:
    // A time-out before PrereqCb ran is reported as a failed connection.
    if (!FConnected) throw EInternetError("Can not connect to " + FHost + ": time-out");
    throw EInternetError("Time-out: the host did not complete its answer within " + std::to_string(exchange) + " ms");
  case CURLE_PARTIAL_FILE:
    throw EInternetError("The connection closed before the whole body was read");
  case CURLE_GOT_NOTHING:
    throw EInternetError("The host closed the connection without an answer");
  case CURLE_UNSUPPORTED_PROTOCOL:
  case CURLE_WEIRD_SERVER_REPLY:
    // libcurl reports a bad Content-Length among these codes; only its text tells it apart.
    if (Lower(detail).find("content-length") != String::npos)
      throw EInternetError("The answer has a malformed length: " + detail);
    if (FIsHttp) throw EInternetError("The host's answer is not HTTP: " + detail);
    throw EInternetError("The host's answer is not FTP: " + detail);
  case CURLE_TOO_MANY_REDIRECTS:
    throw EInternetError("Too many redirects (more than " + std::to_string(FReq.MaxRedirects) + ")");
  case CURLE_FILESIZE_EXCEEDED:
    throw EInternetError(TooLarge(FReq.Limits.MaxBodySize));
  case CURLE_PEER_FAILED_VERIFICATION:
  case CURLE_SSL_CACERT_BADFILE:
    throw EInternetError("The host's certificate is not accepted: " + detail);
  case CURLE_SSL_CONNECT_ERROR:
    throw EInternetError("The secure connection failed: " + detail);
  case CURLE_RECV_ERROR:
    if (Lower(detail).find("chunk") != String::npos) throw EInternetError("The answer has a malformed chunk: " + detail);
    throw EInternetError("Reading from the host failed: " + detail);
  case CURLE_SEND_ERROR:
    throw EInternetError("Sending the request failed: " + detail);
  case CURLE_URL_MALFORMAT:
    throw EInternetError("Bad address \"" + FReq.Url + "\": " + detail);
  case CURLE_OUT_OF_MEMORY:
    // The library refuses a header line far beyond ours (about 100 KiB) this way, before the
    // line reaches us: it is the answer's fault, not a want of memory.
    if (FIsHttp && !FResponded) throw EInternetError(HeaderLineTooLong());
    break;
  default:
    break;
  }
  // An FTP server's refusal is best told in its own words.
  if (!FIsHttp && !FServerRefusal.empty()) throw EInternetError(FServerRefusal);
  throw EInternetError(detail);
}

TInternetResult TTransfer::Run()
{
  GlobalInit();
  // Control characters are refused before anything is sent: a CR or LF in these texts would split
  // the request's header lines.
  for (unsigned char c : FReq.Url + FReq.UserAgent + FReq.Accept + FReq.Referer)
    if (c < ' ' || c == 0x7F) throw EInternetError("Invalid characters in the request: " + FReq.Url);
  {
    // The address is parsed with libcurl's URL functions; the scheme chooses HTTP or FTP, and the
    // host serves messages and the proxy ignore list.
    CURLU* u = curl_url();
    if (!u) throw EInternetError("Out of memory");
    char* scheme = nullptr;
    char* host = nullptr;
    const bool ok = curl_url_set(u, CURLUPART_URL, FReq.Url.c_str(), 0) == CURLUE_OK &&
                    curl_url_get(u, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK &&
                    curl_url_get(u, CURLUPART_HOST, &host, 0) == CURLUE_OK;
    if (ok) {
      FScheme = Lower(scheme);
      FHost = host;
    }
    curl_free(scheme);
    curl_free(host);
    curl_url_cleanup(u);
    if (!ok) throw EInternetError("Bad address \"" + FReq.Url + "\"");
  }
  if (FScheme != "http" && FScheme != "https" && FScheme != "ftp")
    throw EInternetError("Not an http://, https:// or ftp:// address: " + FReq.Url);
  // https counts as HTTP as well.
  FIsHttp = FScheme != "ftp";

  FHandle = curl_easy_init();
  CURLM* multi = curl_multi_init();
  curl_slist* headers = nullptr;
  // When only one of the two handles was made, it is freed before raising.
  if (!FHandle || !multi) {
    if (FHandle) curl_easy_cleanup(FHandle);
    if (multi) curl_multi_cleanup(multi);
    throw EInternetError("Out of memory");
  }
  Configure(FHandle);
  if (FIsHttp) {
    // "Accept:" with no value removes libcurl's default Accept header. curl_slist_append copies
    // the text, so the temporary string may end.
    headers = curl_slist_append(headers, FReq.Accept.empty() ? "Accept:" : ("Accept: " + FReq.Accept).c_str());
    if (FReq.NoCache) headers = curl_slist_append(headers, "Pragma: no-cache");
    if (!FReq.Http10) headers = curl_slist_append(headers, "Connection: close");
    curl_easy_setopt(FHandle, CURLOPT_HTTPHEADER, headers);
  }
  // A multi handle in place of curl_easy_perform lets this loop check the stop request and
  // time-outs between waits.
  curl_multi_add_handle(multi, FHandle);

  const Cardinal exchange = FReq.Limits.ExchangeTimeout ? FReq.Limits.ExchangeTimeout : DefaultInternetExchangeTimeout;
  // The same length as CURLOPT_TIMEOUT_MS: whichever notices first ends the transfer, libcurl
  // through its result code and this loop through ownError.
  const Int64 deadline = NowMs() + exchange;
  String ownError;
  Status(INTERNET_STATUS_RESOLVING_NAME);
  for (;;) {
    int running = 0;
    if (curl_multi_perform(multi, &running) != CURLM_OK) {
      ownError = "The Internet library failed";
      break;
    }
    // running 0 means the transfer has finished, with success or failure.
    if (!running || Ended()) break;
    // ShouldStop returning true stops the transfer; an exception from it is kept as a callback
    // error instead.
    if (FReq.ShouldStop && Guard([&] { return !FReq.ShouldStop(); }) == false) {
      if (!FCallbackError) FStopped = true;
      break;
    }
    const Int64 now = NowMs();
    if (now >= deadline) {
      ownError = FConnected ? "Time-out: the host did not complete its answer within " + std::to_string(exchange) + " ms"
                            : "Can not connect to " + FHost + ": time-out";
      break;
    }
    // The read time-out counts only after connecting, from the last traffic seen by any callback.
    if (FConnected && FReq.Limits.ReadTimeout && now - FActivity >= static_cast<Int64>(FReq.Limits.ReadTimeout)) {
      ownError = "Time-out reading from the host";
      break;
    }
    // The wait is at most PollMs and never past the deadline: with 30 ms left it waits 30.
    curl_multi_poll(multi, nullptr, 0, static_cast<int>(std::min<Int64>(PollMs, deadline - now)), nullptr);
  }
  CURLcode code = CURLE_OK;
  bool done = false;
  int left = 0;
  // The completion message carries libcurl's result code; without one, done stays false.
  while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
    if (msg->msg == CURLMSG_DONE && msg->easy_handle == FHandle) {
      code = msg->data.result;
      done = true;
    }
  }
  // Every handle is freed before anything is raised, so no failure path leaks them. The header
  // list goes last, after the easy handle that used it.
  curl_multi_remove_handle(multi, FHandle);
  curl_easy_cleanup(FHandle);
  FHandle = nullptr;
  curl_multi_cleanup(multi);
  curl_slist_free_all(headers);

  // Order of outcomes: the caller's exception, then the transfer's own failure, a stop, a loop
  // failure, then libcurl's code.
  if (FCallbackError) std::rethrow_exception(FCallbackError);
  if (!FError.empty()) throw EInternetError(FError);
  if (FStopped) {
    FResult.Stopped = true;
    return std::move(FResult);
  }
  if (!ownError.empty()) throw EInternetError(ownError);
  if (!done) throw EInternetError("The transfer did not end");
  if (code != CURLE_OK) RaiseCurlError(code);
  // An empty FTP file, or an answer that never reached the body callback: the caller's OnResponse
  // runs now.
  if (!FResponded) {
    // An empty FTP file, or a body-less answer.
    if (!FIsHttp) FResult.Answer.StatusLine = FLastServerLine;
    if (!Respond()) {
      if (FCallbackError) std::rethrow_exception(FCallbackError);
      if (!FError.empty()) throw EInternetError(FError);
      FResult.Stopped = true;
      return std::move(FResult);
    }
  }
  // Bytes beyond the announced length that came with the answer: the answer contradicts itself.
  const Int64 announced = FResult.Answer.ContentLength;
  // DataIn counts raw received bytes; more than Content-Length means the host sent bytes the
  // announced length does not cover.
  if (FIsHttp && !FChunked && announced >= 0 && FDataIn > announced)
    throw EInternetError("The host sent more than the announced " + std::to_string(announced) + " bytes");
  if (!FIsHttp) {
    FResult.Answer.StatusLine = FLastServerLine;
    // The FTP code is the first three characters of the last server line: "226 Transfer complete"
    // gives 226.
    FResult.Answer.StatusCode = FLastServerLine.size() >= 3 ? std::atoi(FLastServerLine.substr(0, 3).c_str()) : 0;
  }
  Status(INTERNET_STATUS_REQUEST_COMPLETE);
  // Checked again because OnStatus may have thrown during the last report.
  if (FCallbackError) std::rethrow_exception(FCallbackError);
  return std::move(FResult);
}

}  // namespace

String TInternetAnswer::Header(const String& Name) const
{
  // The first field whose name matches ignoring case wins; "" when there is none, the same as an
  // empty value.
  const String wanted = Lower(Name);
  for (const auto& [name, value] : Headers)
    if (Lower(name) == wanted) return value;
  return "";
}

TInternetResult InternetGet(const TInternetRequest& Request)
{
  TTransfer transfer(Request);
  return transfer.Run();
}

TInternetResult InternetReadAnswer(const String& Bytes, const TInternetLimits& Limits, bool Http10)
{
  // A one-connection "host" on loopback: sends the bytes and closes; it gives up when the
  // client has gone or never came.
  const int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  // A zeroed address has port 0, so the kernel picks a free port, and getsockname reads it back
  // for the address.
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (listener < 0 || bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      listen(listener, 1) != 0 || getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    const String reason = std::strerror(errno);
    if (listener >= 0) close(listener);
    throw EInternetError("Can not open a loopback socket: " + reason);
  }
  // Bytes is captured by reference; both paths below join the thread before returning, so it stays
  // valid.
  std::thread host([listener, &Bytes] {
    pollfd p{listener, POLLIN, 0};
    // The host waits up to 10 s for the client to connect.
    if (poll(&p, 1, 10000) <= 0) return;
    const int fd = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) return;
    std::size_t sent = 0;
    while (sent < Bytes.size()) {
      const ssize_t n = send(fd, Bytes.data() + sent, Bytes.size() - sent, MSG_NOSIGNAL);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      sent += static_cast<std::size_t>(n);
    }
    // Shutting down the sending side marks the end of the answer; reading the request until the
    // client closes, or for up to 10 s of silence, keeps close from resetting the connection while
    // unread data remains.
    shutdown(fd, SHUT_WR);
    char sink[4096];
    pollfd q{fd, POLLIN, 0};
    while (poll(&q, 1, 10000) > 0 && recv(fd, sink, sizeof sink, 0) > 0) {
    }
    close(fd);
  });
  TInternetRequest request;
  // The request goes to the port the kernel chose.
  request.Url = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/";
  request.Http10 = Http10;
  request.Limits = Limits;
  try {
    TInternetResult result = InternetGet(request);
    host.join();
    close(listener);
    return result;
  } catch (...) {
    // Shutting the listener down lets the host thread's poll return, instead of waiting its 10 s
    // for a client that will not come.
    shutdown(listener, SHUT_RDWR);
    host.join();
    close(listener);
    throw;
  }
}

void SetInternetTrustFile(const String& FileName)
{
  // The new file counts for transfers configured after this call.
  std::lock_guard<std::mutex> lock(TrustLock);
  TrustFileName = FileName;
}

String GetInternetTrustFile()
{
  // Returns a copy made under the lock, so the caller never holds a reference to the shared text.
  std::lock_guard<std::mutex> lock(TrustLock);
  return TrustFileName;
}
