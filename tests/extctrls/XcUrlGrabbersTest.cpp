#include "extctrls/XcInternetUrlGrabbers.h"
#include "extctrls/XcLocalFileUrlGrabber.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>

#include "platform/rtl/Files.h"
#include "platform/rtl/Paths.h"
#include "platform/rtl/Thread.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/TempDirTest.h"

namespace {

// What one download did, as its events told it (all on the GUI thread).
struct TRecorder {
  std::vector<std::string> Events;
  std::string Outcome;  // "done:<bytes>", "error:<text>" or "" (no end event)
  int Progress = 0;
  bool Finished = false;
  bool OffThread = false;

  void Attach(TXcCustomUrlGrabber* G)
  {
    G->OnDoneFile = [this](TObject*, const String& FileName, int Size, const String&) {
      std::ifstream in(FileName, std::ios::binary);
      Outcome = "done:" + std::string(std::istreambuf_iterator<char>(in), {});
      Events.push_back("done " + std::to_string(Size));
    };
    G->OnDoneStream = [this](TObject*, TStream* Stream, int Size, const String&) {
      std::string data(static_cast<std::size_t>(Size), '\0');
      Stream->Read(data.data(), Size);
      Outcome = "done:" + data;
      Events.push_back("done " + std::to_string(Size));
    };
    G->OnError = [this](TObject*, const String& Text) {
      Outcome = "error:" + Text;
      Events.push_back("error");
    };
    G->OnProgress = [this](TObject*, Int64, Int64, const String&, bool&) {
      ++Progress;
      OffThread = OffThread || GetCurrentThreadId() != MainThreadID;
    };
    const std::pair<TNotifyEvent TXcCustomUrlGrabber::*, const char*> named[] = {
        {&TXcCustomUrlGrabber::OnResolvingName, "resolving"},   {&TXcCustomUrlGrabber::OnNameResolved, "resolved"},
        {&TXcCustomUrlGrabber::OnConnectingToServer, "connecting"}, {&TXcCustomUrlGrabber::OnConnectedToServer, "connected"},
        {&TXcCustomUrlGrabber::OnSendingRequest, "sending"},    {&TXcCustomUrlGrabber::OnRequestSent, "sent"},
        {&TXcCustomUrlGrabber::OnReceivingResponse, "receiving"}, {&TXcCustomUrlGrabber::OnResponseReceived, "received"},
        {&TXcCustomUrlGrabber::OnRedirect, "redirect"},         {&TXcCustomUrlGrabber::OnRequestComplete, "complete"},
    };
    for (const auto& [event, name] : named) {
      std::string text = name;
      G->*event = [this, text](TObject*) { Events.push_back(text); };
    }
    G->OnConnectionClosed = [this, G](TObject*) {
      // The worker's own last event comes once the grabber is stopped.
      if (G->GetStatus() == gsStopped) Finished = true;
      Events.push_back("closed");
    };
  }
  // Runs the GUI thread's side until the download ended (at most Ms).
  bool Wait(int Ms = 8000)
  {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(Ms);
    while (!Finished && std::chrono::steady_clock::now() < end) CheckSynchronize(10);
    return Finished;
  }
  bool Saw(const std::string& Event) const { return std::find(Events.begin(), Events.end(), Event) != Events.end(); }
};

std::string Answer(const std::string& Body, const std::string& Extra = "")
{
  return "HTTP/1.0 200 OK\r\nContent-Length: " + std::to_string(Body.size()) + "\r\n" + Extra + "\r\n" + Body;
}

std::string PathOf(const std::string& Request)
{
  const std::size_t a = Request.find(' '), b = Request.find(' ', a + 1);
  return a == std::string::npos || b == std::string::npos ? "" : Request.substr(a + 1, b - a - 1);
}

std::string Pattern(std::size_t Size)
{
  std::string s(Size, '\0');
  for (std::size_t i = 0; i < Size; ++i) s[i] = static_cast<char>('a' + i % 26);
  return s;
}

class UrlGrabbers : public TTempDirTest {
protected:
  void TearDown() override
  {
    SetInternetTrustFile("");
    TTempDirTest::TearDown();
  }
  // A grabber of Class for Url, saving to Dir/out.bin, with short limits and no proxy.
  template <class T>
  std::unique_ptr<T> Make(const std::string& Url, TRecorder& R)
  {
    auto g = std::make_unique<T>(nullptr);
    if constexpr (std::is_base_of_v<TXcProxyingUrlGrabber, T>) {
      g->SetProxyMode(pmNoProxy);
      g->Limits.ReadTimeout = 0;
      g->Limits.ExchangeTimeout = 2000;
    }
    g->SetUrl(Url);
    g->SetFileName(Dir + "out.bin");
    R.Attach(g.get());
    return g;
  }
};

// ---- Classes, URLs and defaults ----

TEST(UrlGrabberClasses, RegisteredOnceInOrderAndRecogniseTheirUrls)
{
  XcRegisterUrlGrabbers();
  XcRegisterUrlGrabbers();
  TXcUrlGrabberClassList& list = XcUrlGrabberClassList();
  ASSERT_EQ(list.GetCount(), 4);
  const TXcUrlGrabberClass* ftp = list.GetItem(0);
  const TXcUrlGrabberClass* http = list.GetItem(1);
  const TXcUrlGrabberClass* https = list.GetItem(2);
  const TXcUrlGrabberClass* local = list.GetItem(3);
  EXPECT_EQ(std::vector<std::string>({ftp->DisplayName(), http->DisplayName(), https->DisplayName(), local->DisplayName()}),
            (std::vector<std::string>{"FTP", "HTTP", "Secure HTTP", "LocalFile"}));
  EXPECT_EQ(std::vector<std::string>({ftp->UrlPrefix(), http->UrlPrefix(), https->UrlPrefix(), local->UrlPrefix()}),
            (std::vector<std::string>{"ftp://", "http://", "https://", "file://"}));
  EXPECT_THROW(list.GetItem(4), EListError);

  const std::string existing = std::string(QV_SOURCE_DIR) + "/README.md";
  const struct {
    std::string Url;
    std::string Handlers;  // f h s l: which classes take it
  } cases[] = {
      {"http://host/a", "h"},      {"HTTP://Host/a", "h"},   {"https://host/a", "s"}, {"hTTpS://host/a", "s"},
      {"ftp://host/a", "f"},       {"FTP://host/a", "f"},    {"file:///tmp/a", "l"},  {"FILE:///tmp/a", "l"},
      {"//server/share/a", "l"},   {"D:\\data\\a.bin", "l"}, {existing, "l"},         {"/no/such/file", ""},
      {"httpx://host/", ""},       {"", ""},                 {"http:/", ""},
  };
  for (const auto& c : cases) {
    std::string handlers;
    if (ftp->HandlesUrl(c.Url)) handlers += "f";
    if (http->HandlesUrl(c.Url)) handlers += "h";
    if (https->HandlesUrl(c.Url)) handlers += "s";
    if (local->HandlesUrl(c.Url)) handlers += "l";
    EXPECT_EQ(handlers, c.Handlers) << c.Url;
  }
  // Each class makes its own grabber and defaults.
  for (const TXcUrlGrabberClass* cls : {ftp, http, https, local}) {
    std::unique_ptr<TXcCustomUrlGrabber> g(cls->Create(nullptr));
    EXPECT_EQ(g->GrabberClass(), cls);
    std::unique_ptr<TXcCustomUrlGrabberDefaultProperties> d(cls->CreateDefaults());
    EXPECT_EQ(d->GetDisplayName(), cls->DisplayName());
    EXPECT_EQ(d->GetEdTrick()->GetDefaultProperties(), d.get());
  }
  EXPECT_EQ(TXcCustomUrlGrabber::StaticGrabberClass()->Create, nullptr);
}

TEST(UrlGrabberClasses, DefaultsAndAssign)
{
  TXcHttpUrlGrabberDefaultProperties http;
  TXcHttpsUrlGrabberDefaultProperties https;
  TXcFtpUrlGrabberDefaultProperties ftp, ftp2;
  TXcLocalFileUrlGrabberProperties local, local2;
  EXPECT_EQ(http.Port, 80u);
  EXPECT_EQ(https.Port, 443u);
  EXPECT_EQ(ftp.Port, 21u);
  EXPECT_TRUE(ftp.Passive);
  EXPECT_EQ(ftp.Mode, hmBinary);
  EXPECT_EQ(http.ProxyMode, pmSysConfig);
  EXPECT_EQ(http.ProxyAddresses, "proxyserver");
  EXPECT_EQ(http.ProxyIgnoreList, "<local>");
  EXPECT_EQ(local.FileName, "output.txt");
  EXPECT_EQ(local.OutputMode, omFile);
  EXPECT_TRUE(local.PreserveAttributes);

  ftp2.Agent = "agent";
  ftp2.Port = 2121;
  ftp2.UserName = "u";
  ftp2.Password = "p";
  ftp2.FileName = "f.bin";
  ftp2.OutputMode = omStream;
  ftp2.Passive = false;
  ftp2.Mode = hmAscii;
  ftp2.ProxyAddresses = "elsewhere";
  http.Assign(&ftp2);  // the base fields only
  EXPECT_EQ(http.Agent, "agent");
  EXPECT_EQ(http.Port, 2121u);
  EXPECT_EQ(http.UserName + http.Password + http.FileName, "upf.bin");
  EXPECT_EQ(http.OutputMode, omStream);
  EXPECT_EQ(http.ProxyAddresses, "proxyserver");
  ftp.Assign(&ftp2);
  EXPECT_FALSE(ftp.Passive);
  EXPECT_EQ(ftp.Mode, hmAscii);
  local2.PreserveAttributes = false;
  local.Assign(&local2);
  EXPECT_FALSE(local.PreserveAttributes);
  TXcUrlGrabberDefPropEdTrick other(&http);
  EXPECT_THROW(http.Assign(&other), EConvertError);

  TXcHttpUrlGrabber g(nullptr);
  EXPECT_EQ(g.GetPort(), 0u);
  EXPECT_EQ(g.GetFileName(), "output.txt");
  EXPECT_EQ(g.GetAgent(), XcUrlGrabberDefaultAgent);
  EXPECT_EQ(g.GetProxyMode(), pmSysConfig);
  EXPECT_EQ(TXcFtpUrlGrabber(nullptr).GetPort(), 21u);
  EXPECT_TRUE(TXcFtpUrlGrabber(nullptr).GetPassive());
  EXPECT_TRUE(TXcLocalFileUrlGrabber(nullptr).GetPreserveAttributes());
}

TEST(UrlGrabberClasses, SplitAndStoreUrls)
{
  const struct {
    std::string Url, Marker;
    std::string Host, FileName, UserName, Password;
    Cardinal Port;
  } splits[] = {
      {"ftp://joe:secret@files.example:2121/pub/a.bin", "ftp://", "files.example", "pub/a.bin", "joe", "secret", 2121},
      {"FTP://host", "ftp://", "host", "", "", "", 0},
      {"http://host:abc/x", "http://", "host", "x", "", "", 0},
      {"http://user@host/x:y@z", "http://", "host", "x:y@z", "user", "", 0},
      // A marker further on is part of the address, not something to cut.
      {"host/http://x", "http://", "host", "http://x", "", "", 0},
  };
  for (const auto& c : splits) {
    String host, fileName, user, password;
    Cardinal port = 99;
    TXcCustomUrlGrabber::SplitUrl(c.Url, c.Marker, host, fileName, user, password, port);
    EXPECT_EQ(host + "|" + fileName + "|" + user + "|" + password + "|" + std::to_string(port),
              c.Host + "|" + c.FileName + "|" + c.UserName + "|" + c.Password + "|" + std::to_string(c.Port))
        << c.Url;
  }

  TXcFtpUrlGrabber g(nullptr);
  g.SetUrl("ftp://joe:secret@files.example:2121/pub/a.bin");
  EXPECT_EQ(g.GetUrl(), "ftp://files.example/pub/a.bin");
  EXPECT_EQ(g.GetUserName(), "joe");
  EXPECT_EQ(g.GetPassword(), "secret");
  EXPECT_EQ(g.GetPort(), 2121u);
  g.SetUrl("ftp://files.example/pub/a.bin");  // the same text again keeps the port and user
  EXPECT_EQ(g.GetPort(), 2121u);
  EXPECT_EQ(g.GetUserName(), "joe");
  g.SetUrl("ftp://host");
  EXPECT_EQ(g.GetUrl(), "ftp://host/");

  TXcLocalFileUrlGrabber local(nullptr);
  local.SetUrl("D:\\data\\a.bin");
  EXPECT_EQ(local.GetUrl(), "file://" + ExpandFileName("D:\\data\\a.bin"));
  local.SetUrl("FILE:///tmp/x y");
  EXPECT_EQ(local.GetUrl(), "file:///tmp/x y");
}

// ---- HTTP ----

struct THttpCase {
  const char* Name;
  std::function<void(int Client, const std::string& Request)> Serve;
  std::string Outcome;  // expected: "done:<body>" or the start of "error:<text>"
};

void ServeEach(int Client, const std::function<void(int, const std::string&)>& Serve)
{
  Serve(Client, ReadUntil(Client, "\r\n\r\n"));
}

TEST_F(UrlGrabbers, HttpAnswersAndBadInput)
{
  const std::string big = Pattern(5000);
  const THttpCase cases[] = {
      {"200 with a length", [](int C, const std::string&) { SendText(C, Answer("hello")); }, "done:hello"},
      {"200 without a length",
       [](int C, const std::string&) { SendText(C, "HTTP/1.0 200 OK\r\n\r\nto the end"); }, "done:to the end"},
      {"several blocks", [&](int C, const std::string&) { SendText(C, Answer(big)); }, "done:" + big},
      {"a redirect",
       [](int C, const std::string& R) {
         SendText(C, PathOf(R) == "/file" ? Answer("moved here") : "HTTP/1.0 302 Found\r\nLocation: /file\r\n\r\n");
       },
       "done:moved here"},
      {"404", [](int C, const std::string&) { SendText(C, "HTTP/1.0 404 Not Found\r\nContent-Length: 9\r\n\r\nnot there"); },
       "error:HTTP/1.0 404 Not Found"},
      {"a length that is not a number",
       [](int C, const std::string&) { SendText(C, "HTTP/1.0 200 OK\r\nContent-Length: 12x\r\n\r\nabc"); },
       "error:The answer has a malformed length"},
      {"an early close",
       [](int C, const std::string&) { SendText(C, "HTTP/1.0 200 OK\r\nContent-Length: 100\r\n\r\nonly this"); },
       "error:The connection closed before the whole body was read"},
      {"a slow body",
       [](int C, const std::string&) {
         SendText(C, "HTTP/1.0 200 OK\r\nContent-Length: 6\r\n\r\n");
         for (const char* piece : {"ab", "cd", "ef"}) {
           std::this_thread::sleep_for(std::chrono::milliseconds(100));
           SendText(C, piece);
         }
       },
       "done:abcdef"},
      {"a 4 GiB length",
       [](int C, const std::string&) { SendText(C, "HTTP/1.0 200 OK\r\nContent-Length: 4294967296\r\n\r\nabc"); },
       "error:The body is larger than"},
      {"endless headers",
       [](int C, const std::string&) {
         SendText(C, "HTTP/1.0 200 OK\r\n");
         for (int i = 0; i < 20000 && SendText(C, "X-Filler: " + std::string(100, 'x') + "\r\n"); ++i) {
         }
       },
       "error:The answer's header is too large"},
      {"a body far longer than announced",
       [](int C, const std::string&) { SendText(C, Answer("0123456789") + std::string(100000, 'y')); },
       "error:The host sent more than the announced 10 bytes"},
      {"a server that never answers", [](int C, const std::string&) { PeerClosedWithin(C, 5000); }, "error:Time-out"},
      {"a redirect loop",
       [](int C, const std::string&) { SendText(C, "HTTP/1.0 302 Found\r\nLocation: /again\r\n\r\n"); },
       "error:Too many redirects"},
  };
  for (const auto& c : cases) {
    TLoopbackServer server([&](int Client) { ServeEach(Client, c.Serve); });
    TRecorder r;
    auto g = Make<TXcHttpUrlGrabber>(server.Address() + "/start", r);
    g->MaxSize = 1024 * 1024;
    const auto start = std::chrono::steady_clock::now();
    g->Start();
    ASSERT_TRUE(r.Wait()) << c.Name;
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5)) << c.Name;
    EXPECT_EQ(r.Outcome.substr(0, c.Outcome.size()), c.Outcome) << c.Name << ": " << r.Outcome;
    EXPECT_FALSE(r.OffThread) << c.Name;
    EXPECT_EQ(g->GetStatus(), gsStopped) << c.Name;
    EXPECT_EQ(g->GetStream(), nullptr) << c.Name;
    if (c.Outcome.compare(0, 5, "error") == 0) {
      EXPECT_FALSE(FileExists(Dir + "out.bin")) << c.Name;
    }
    DeleteFile(Dir + "out.bin");
  }
}

TEST_F(UrlGrabbers, HttpEventsInOrderAndTheRequestSent)
{
  std::string request;
  TLoopbackServer server([&](int Client) {
    request = ReadUntil(Client, "\r\n\r\n");
    SendText(Client, PathOf(request) == "/b.txt" ? Answer(Pattern(3000)) : "HTTP/1.0 301 Moved\r\nLocation: /b.txt\r\n\r\n");
  });
  TRecorder r;
  auto g = Make<TXcHttpUrlGrabber>(server.Address() + "/a.txt", r);
  g->SetReferer("http://referer.test/");
  g->SetOutputMode(omStream);
  g->Start();
  ASSERT_TRUE(r.Wait());
  EXPECT_EQ(r.Outcome, "done:" + Pattern(3000));
  EXPECT_EQ(g->GetStatusCodeText(), "200");
  EXPECT_EQ(g->GetBytesRead(), 3000);
  EXPECT_EQ(g->GetSize(), 3000);
  EXPECT_EQ(request.substr(0, request.find("\r\n")), "GET /b.txt HTTP/1.0");
  EXPECT_NE(request.find("\r\nUser-Agent: " + std::string(XcUrlGrabberDefaultAgent) + "\r\n"), std::string::npos);
  EXPECT_NE(request.find("\r\nReferer: http://referer.test/\r\n"), std::string::npos);
  // The milestones in their order, then the completion and the worker's end.
  std::vector<std::string> wanted = {"resolving", "resolved", "connecting", "connected", "sending", "sent",
                                     "receiving", "received", "redirect",  "connecting", "connected", "sending",
                                     "sent",      "receiving", "received", "done 3000",  "closed"};
  auto at = r.Events.begin();
  for (const std::string& w : wanted) {
    at = std::find(at, r.Events.end(), w);
    ASSERT_NE(at, r.Events.end()) << "missing or out of order: " << w;
  }
  EXPECT_EQ(r.Events.back(), "closed");
  EXPECT_GE(r.Progress, 3);  // three blocks at least, and the status notifications
}

TEST_F(UrlGrabbers, UrlCannotChangeWhileRunning)
{
  TLoopbackServer server([](int Client) {
    ReadUntil(Client, "\r\n\r\n");
    PeerClosedWithin(Client, 5000);
  });
  TRecorder r;
  auto g = Make<TXcHttpUrlGrabber>(server.Address() + "/a", r);
  g->Start();
  for (int i = 0; i < 200 && g->GetStatus() == gsStopped; ++i) CheckSynchronize(10);
  try {
    g->SetUrl("http://elsewhere/");
    ADD_FAILURE() << "changed while running";
  } catch (const EGrabberNotStopped& E) {
    EXPECT_EQ(E.Message(), "The grabber is not stopped, you cannot change its URL.");
  }
  const auto start = std::chrono::steady_clock::now();
  g->Stop();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
  EXPECT_EQ(g->GetStatus(), gsStopped);
  EXPECT_EQ(r.Outcome, "");  // a stop is no error
  EXPECT_EQ(r.Events.back(), "closed");
  g->SetUrl(server.Address() + "/b");
}

// ---- FTP ----

// A scripted FTP server of our own: USER, PASS, PWD, TYPE, PASV, PORT, SIZE, RETR, QUIT, over
// the files given; it records every command.
class TFtpServer {
public:
  explicit TFtpServer(std::map<std::string, std::string> Files)
      : FFiles(std::move(Files)), FServer([this](int Client) { Serve(Client); })
  {
  }
  std::string Address() const { return FServer.Address("ftp"); }
  std::vector<std::string> Commands()
  {
    std::lock_guard<std::mutex> hold(FLock);
    return FCommands;
  }

private:
  void Serve(int Control)
  {
    SendText(Control, "220 test server\r\n");
    int passive = -1;
    std::string activeHost;
    int activePort = 0;
    for (int i = 0; i < 50; ++i) {
      std::string line = ReadUntil(Control, "\r\n");
      if (line.size() < 2) break;
      line.resize(line.size() - 2);
      {
        std::lock_guard<std::mutex> hold(FLock);
        FCommands.push_back(line);
      }
      const std::string verb = line.substr(0, line.find(' '));
      const std::string arg = line.find(' ') == std::string::npos ? "" : line.substr(line.find(' ') + 1);
      if (verb == "USER") {
        SendText(Control, "331 password please\r\n");
      } else if (verb == "PASS") {
        SendText(Control, "230 logged in\r\n");
      } else if (verb == "PWD") {
        SendText(Control, "257 \"/\"\r\n");
      } else if (verb == "TYPE") {
        SendText(Control, "200 type set\r\n");
      } else if (verb == "PASV") {
        int port = 0;
        if (passive >= 0) close(passive);
        passive = ListenOnLoopback(port);
        SendText(Control, "227 Entering Passive Mode (127,0,0,1," + std::to_string(port / 256) + "," +
                              std::to_string(port % 256) + ")\r\n");
      } else if (verb == "PORT") {
        int h1, h2, h3, h4, p1, p2;
        if (sscanf(arg.c_str(), "%d,%d,%d,%d,%d,%d", &h1, &h2, &h3, &h4, &p1, &p2) == 6) {
          activeHost = std::to_string(h1) + "." + std::to_string(h2) + "." + std::to_string(h3) + "." + std::to_string(h4);
          activePort = p1 * 256 + p2;
        }
        SendText(Control, activeHost == "127.0.0.1" ? "200 port set\r\n" : "501 loopback only\r\n");
      } else if (verb == "SIZE") {
        const auto f = FFiles.find(arg);
        SendText(Control, f == FFiles.end() ? "550 " + arg + ": No such file\r\n" : "213 " + std::to_string(f->second.size()) + "\r\n");
      } else if (verb == "RETR") {
        const auto f = FFiles.find(arg);
        if (f == FFiles.end()) {
          SendText(Control, "550 " + arg + ": No such file\r\n");
          continue;
        }
        SendText(Control, "150 Opening data connection\r\n");
        int data = -1;
        if (passive >= 0) {
          data = AcceptWithin(passive, 5000);
        } else if (activeHost == "127.0.0.1") {
          data = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
          sockaddr_in a{};
          a.sin_family = AF_INET;
          a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
          a.sin_port = htons(static_cast<uint16_t>(activePort));
          if (connect(data, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
            close(data);
            data = -1;
          }
        }
        if (data >= 0) {
          SendText(data, f->second);
          close(data);
        }
        SendText(Control, data >= 0 ? "226 Transfer complete\r\n" : "425 No data connection\r\n");
      } else if (verb == "QUIT") {
        SendText(Control, "221 bye\r\n");
        break;
      } else {
        SendText(Control, "502 " + verb + " not implemented\r\n");
      }
    }
    if (passive >= 0) close(passive);
  }

  std::map<std::string, std::string> FFiles;
  std::mutex FLock;
  std::vector<std::string> FCommands;
  TLoopbackServer FServer;
};

// ---- Cancelling and stopping, for every kind of grabber ----

TEST_F(UrlGrabbers, ClearingContinueStopsAfterTheCurrentBlock)
{
  const std::string body = Pattern(5000);
  TLoopbackServer http([&](int Client) {
    ReadUntil(Client, "\r\n\r\n");
    SendText(Client, Answer(body));
  });
  TFtpServer ftp({{"big", body}});
  WriteBytes(Dir + "source.bin", body);
  for (const std::string& url : {http.Address() + "/big", ftp.Address() + "/big", "file://" + Dir + "source.bin"}) {
    TRecorder r;
    std::unique_ptr<TXcCustomUrlGrabber> g;
    if (url.compare(0, 4, "http") == 0)
      g = Make<TXcHttpUrlGrabber>(url, r);
    else if (url.compare(0, 3, "ftp") == 0)
      g = Make<TXcFtpUrlGrabber>(url, r);
    else
      g = Make<TXcLocalFileUrlGrabber>(url, r);
    Int64 seen = -1;
    g->OnProgress = [&](TObject*, Int64 Position, Int64, const String&, bool& Continue) {
      if (Position > 0) {
        seen = Position;
        Continue = false;
      }
    };
    g->Start();
    ASSERT_TRUE(r.Wait()) << url;
    EXPECT_EQ(r.Outcome, "") << url;
    EXPECT_EQ(seen, g->GetBytesRead()) << url;
    EXPECT_LE(seen, 1025) << url;
    EXPECT_FALSE(FileExists(Dir + "out.bin")) << url;
  }
}

TEST_F(UrlGrabbers, StopOrFreeFromInsideAHandler)
{
  TLoopbackServer server([](int Client) {
    ReadUntil(Client, "\r\n\r\n");
    SendText(Client, "HTTP/1.0 200 OK\r\nContent-Length: 5000\r\n\r\n" + Pattern(2000));
    PeerClosedWithin(Client, 5000);
  });
  for (bool free : {false, true}) {
    TRecorder r;
    auto g = Make<TXcHttpUrlGrabber>(server.Address() + "/a", r);
    TXcHttpUrlGrabber* raw = g.get();
    int progress = 0;
    bool ended = false;
    raw->OnProgress = [&](TObject*, Int64 Position, Int64, const String&, bool&) {
      ++progress;
      if (Position == 0 || ended) return;
      ended = true;
      if (free)
        g.reset();  // the grabber goes while its worker waits for this handler
      else
        raw->Stop();
    };
    raw->Start();
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (!ended && std::chrono::steady_clock::now() < end) CheckSynchronize(10);
    ASSERT_TRUE(ended);
    const int seen = progress;
    const std::size_t events = r.Events.size();
    for (int i = 0; i < 30; ++i) CheckSynchronize(10);  // the cut-loose worker ends and goes
    EXPECT_EQ(progress, seen);
    EXPECT_EQ(r.Events.size(), events);
    EXPECT_EQ(r.Outcome, "");
    if (!free) {
      EXPECT_EQ(raw->GetStatus(), gsStopped);
      EXPECT_FALSE(raw->Running());
    }
  }
}

// ---- HTTPS ----

TEST_F(UrlGrabbers, HttpsTrustsOnlyAValidCertificateForTheHost)
{
  TTestKey caKey, serverKey, otherKey;
  X509* ca = MakeCertificate(caKey.Key, "Test CA", "", -1, 30, nullptr, nullptr, true);
  WritePem(Dir + "trust.pem", ca);
  SetInternetTrustFile(Dir + "trust.pem");
  const struct {
    const char* Name;
    X509* Cert;
    EVP_PKEY* Key;
    std::string Outcome;
  } cases[] = {
      {"signed for 127.0.0.1", MakeCertificate(serverKey.Key, "127.0.0.1", "IP:127.0.0.1", -1, 30, ca, caKey.Key, false),
       serverKey.Key, "done:secret"},
      {"signed for another host",
       MakeCertificate(serverKey.Key, "other.test", "DNS:other.test", -1, 30, ca, caKey.Key, false), serverKey.Key,
       "error:The host's certificate is not accepted"},
      {"expired", MakeCertificate(serverKey.Key, "127.0.0.1", "IP:127.0.0.1", -30, -1, ca, caKey.Key, false),
       serverKey.Key, "error:The host's certificate is not accepted"},
      {"self-signed", MakeCertificate(otherKey.Key, "127.0.0.1", "IP:127.0.0.1", -1, 30, nullptr, nullptr, false),
       otherKey.Key, "error:The host's certificate is not accepted"},
  };
  for (const auto& c : cases) {
    SSL_CTX* context = MakeServerContext(c.Cert, c.Key);
    TLoopbackServer server([&](int Client) { ServeTls(context, Client, Answer("secret")); });
    TRecorder r;
    auto g = Make<TXcHttpsUrlGrabber>(server.Address("https") + "/s.txt", r);
    g->Start();
    ASSERT_TRUE(r.Wait()) << c.Name;
    EXPECT_EQ(r.Outcome.substr(0, c.Outcome.size()), c.Outcome) << c.Name << ": " << r.Outcome;
    g.reset();
    SSL_CTX_free(context);
    X509_free(c.Cert);
  }
  X509_free(ca);
}

// ---- Proxy ----

TEST_F(UrlGrabbers, ManualProxyWithCredentialsAndIgnoreList)
{
  std::vector<std::string> proxied, direct;
  std::mutex lock;
  TLoopbackServer proxy([&](int Client) {
    const std::string request = ReadUntil(Client, "\r\n\r\n");
    std::lock_guard<std::mutex> hold(lock);
    proxied.push_back(request);
    SendText(Client, Answer("via proxy"));
  });
  TLoopbackServer origin([&](int Client) {
    const std::string request = ReadUntil(Client, "\r\n\r\n");
    std::lock_guard<std::mutex> hold(lock);
    direct.push_back(request);
    SendText(Client, Answer("direct"));
  });
  const struct {
    std::string Url, IgnoreList, Outcome;
  } cases[] = {
      {"http://files.invalid/a.txt", "", "done:via proxy"},
      {"http://files.invalid/a.txt", "<local>;*.example", "done:via proxy"},
      {origin.Address() + "/a.txt", "127.0.0.*", "done:direct"},
  };
  for (const auto& c : cases) {
    TRecorder r;
    auto g = Make<TXcHttpUrlGrabber>(c.Url, r);
    g->SetProxyMode(pmManual);
    g->SetProxyAddresses("ftp=127.0.0.1:1 http=127.0.0.1:" + std::to_string(proxy.Port));
    g->SetProxyIgnoreList(c.IgnoreList);
    g->SetProxyUserName("pu");
    g->SetProxyPassword("pp");
    g->Start();
    ASSERT_TRUE(r.Wait()) << c.Url;
    EXPECT_EQ(r.Outcome, c.Outcome) << c.Url;
  }
  ASSERT_EQ(proxied.size(), 2u);
  EXPECT_EQ(proxied[0].substr(0, proxied[0].find("\r\n")), "GET http://files.invalid/a.txt HTTP/1.0");
  EXPECT_NE(proxied[0].find("\r\nProxy-Authorization: Basic cHU6cHA=\r\n"), std::string::npos) << proxied[0];
  ASSERT_EQ(direct.size(), 1u);
  EXPECT_EQ(direct[0].find("Proxy-Authorization"), std::string::npos);
}

TEST_F(UrlGrabbers, FtpPassiveActiveAsciiAndErrors)
{
  const std::string binary = Pattern(3000), text = "line one\r\nline two\r\n";
  // ASCII mode gives the text with this system's line ends.
  const struct {
    const char* Name;
    std::string File;
    bool Passive;
    TXcFtpDownloadMode Mode;
    std::string Outcome;
    std::vector<std::string> Commands;  // among those the server saw
  } cases[] = {
      {"passive binary", "pub/a.bin", true, hmBinary, "done:" + binary, {"USER joe", "PASS pw", "PASV", "TYPE I", "SIZE pub/a.bin", "RETR pub/a.bin"}},
      {"active binary", "pub/a.bin", false, hmBinary, "done:" + binary, {"TYPE I", "RETR pub/a.bin"}},
      {"passive ASCII", "t.txt", true, hmAscii, "done:line one\nline two\n", {"TYPE A", "RETR t.txt"}},
      {"a missing file", "none.bin", true, hmBinary, "error:550 none.bin: No such file", {"SIZE none.bin"}},
  };
  for (const auto& c : cases) {
    TFtpServer server({{"pub/a.bin", binary}, {"t.txt", text}});
    TRecorder r;
    auto g = Make<TXcFtpUrlGrabber>(server.Address() + "/" + c.File, r);
    g->SetUserName("joe");
    g->SetPassword("pw");
    g->SetPassive(c.Passive);
    g->SetMode(c.Mode);
    g->Start();
    ASSERT_TRUE(r.Wait()) << c.Name;
    EXPECT_EQ(r.Outcome, c.Outcome) << c.Name;
    const std::vector<std::string> seen = server.Commands();
    for (const std::string& command : c.Commands)
      EXPECT_NE(std::find(seen.begin(), seen.end(), command), seen.end()) << c.Name << ": no " << command;
    if (!c.Passive) {
      EXPECT_EQ(std::find(seen.begin(), seen.end(), "PASV"), seen.end());
    }
    if (c.Outcome.compare(0, 4, "done") == 0) {
      if (c.Mode == hmBinary) {
        EXPECT_EQ(g->GetSize(), static_cast<Int64>(binary.size())) << c.Name;
      }
      EXPECT_TRUE(r.Saw("receiving")) << c.Name;
    }
  }
}

// ---- Local files ----

TEST_F(UrlGrabbers, LocalFilesCopyWithTheirAttributes)
{
  const std::string body = Pattern(2500);
  WriteBytes(Dir + "source.bin", body);
  chmod((Dir + "source.bin").c_str(), 0640);
  {
    TRecorder r;
    auto g = Make<TXcLocalFileUrlGrabber>(Dir + "source.bin", r);
    EXPECT_EQ(g->GetUrl(), "file://" + Dir + "source.bin");
    g->Start();
    ASSERT_TRUE(r.Wait());
    EXPECT_EQ(r.Outcome, "done:" + body);
    EXPECT_EQ(r.Progress, 1 + 3);  // the size, then three blocks
    struct stat st {};
    ASSERT_EQ(stat((Dir + "out.bin").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
  }
  {
    // Handed to the application: a file that happens to carry FileName's name is left alone.
    WriteBytes(Dir + "out.bin", "mine");
    chmod((Dir + "out.bin").c_str(), 0600);
    TRecorder r;
    auto g = Make<TXcLocalFileUrlGrabber>("FILE://" + Dir + "source.bin", r);
    g->SetOutputMode(omStream);
    g->Start();
    ASSERT_TRUE(r.Wait());
    EXPECT_EQ(r.Outcome, "done:" + body);
    struct stat st {};
    ASSERT_EQ(stat((Dir + "out.bin").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(ReadBytes(Dir + "out.bin"), "mine");
  }
  {
    TRecorder r;
    auto g = Make<TXcLocalFileUrlGrabber>("file://" + Dir + "missing.bin", r);
    g->Start();
    ASSERT_TRUE(r.Wait());
    EXPECT_EQ(r.Outcome, "error:File \"" + Dir + "missing.bin\" not found");
  }
  {
    TRecorder r;
    auto g = Make<TXcLocalFileUrlGrabber>("file://" + Dir + "source.bin", r);
    g->MaxSize = 1000;
    g->Start();
    ASSERT_TRUE(r.Wait());
    EXPECT_EQ(r.Outcome, "error:The resource is larger than 1000 bytes");
  }
}

// ---- The size limit ----

TEST_F(UrlGrabbers, AResourceOfTheLimitArrivesAndOneByteMoreIsRefused)
{
  enum TKind { HttpWithLength, HttpWithoutLength, LocalFile };
  const Int64 limit = 3000;
  struct {
    const char* Name;
    TKind Kind;
    std::size_t Size;
    bool Arrives;
  } const cases[] = {
      {"http_with_length_at_the_limit", HttpWithLength, 3000, true},
      {"http_with_length_one_byte_over", HttpWithLength, 3001, false},
      {"http_without_length_at_the_limit", HttpWithoutLength, 3000, true},
      {"http_without_length_one_byte_over", HttpWithoutLength, 3001, false},
      {"local_file_at_the_limit", LocalFile, 3000, true},
      {"local_file_one_byte_over", LocalFile, 3001, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string body = Pattern(c.Size);
    TRecorder r;
    std::unique_ptr<TXcCustomUrlGrabber> g;
    std::unique_ptr<TLoopbackServer> server;
    if (c.Kind == LocalFile) {
      WriteBytes(Dir + "source.bin", body);
      g = Make<TXcLocalFileUrlGrabber>(Dir + "source.bin", r);
    } else {
      const std::string answer = c.Kind == HttpWithLength ? Answer(body) : "HTTP/1.0 200 OK\r\n\r\n" + body;
      server = std::make_unique<TLoopbackServer>(
          [answer](int Client) { ServeEach(Client, [&answer](int C, const std::string&) { SendText(C, answer); }); });
      g = Make<TXcHttpUrlGrabber>(server->Address() + "/file", r);
    }
    g->MaxSize = limit;
    g->Start();
    ASSERT_TRUE(r.Wait());
    if (c.Arrives) {
      EXPECT_EQ(r.Outcome, "done:" + body);
    } else {
      EXPECT_EQ(r.Outcome.substr(0, 6), "error:") << r.Outcome;
      EXPECT_NE(r.Outcome.find("larger than 3000 bytes"), std::string::npos) << r.Outcome;
      EXPECT_FALSE(FileExists(Dir + "out.bin"));
    }
    DeleteFile(Dir + "out.bin");
  }
}

}  // namespace
