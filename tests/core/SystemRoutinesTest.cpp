// The shared routines that reach the system: shortcuts as desktop entries, power-off, disc
// eject, the browser, the encoder's registry key and the update check against a local server.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <thread>

#include "MainFormTestSupport.h"
#include "core/RunControl.h"
#include "core/qv_functions.h"
#include "platform/os/Power.h"
#include "platform/os/Registry.h"
#include "platform/os/Shell.h"
#include "platform/os/ShellFolders.h"
#include "platform/rtl/Thread.h"

using mainformtest::TMainFormTest;

namespace {

// Fixture for routines that start outside programs; each test points a routine at a script in Dir,
// and TearDown puts the registry file, shell opener and power command back so later tests start
// from those settings.
class SystemRoutines : public TMainFormTest {
protected:
  // An executable script in Dir that writes its arguments, one per line, to Name + ".out". The
  // file appears whole (written aside, then renamed), so once it is there it can be read.
  std::string Recorder(const std::string& Name)
  {
    // The script lives in the test's own Dir, so its output file sits next to it and the test can
    // look for it by name.
    const std::string Path = Dir + Name;
    // The loop prints each argument on its own line, so a URL split at a space shows up as two
    // lines. Writing to the .tmp file and then using mv in the same folder means the .out file
    // appears complete in one step and is never read half-written.
    WriteBytes(Path, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + Path + ".tmp' && mv '" +
                         Path + ".tmp' '" + Path + ".out'\n");
    // 0755 makes the script runnable when a routine starts it as a command.
    chmod(Path.c_str(), 0755);
    return Path;
  }
  // The recorder's file once it is there (empty after 20 seconds without it).
  std::string WaitForFile(const std::string& Path)
  {
    // Polls every millisecond until the file exists or 20000 ms have passed, then reads whatever
    // is at Path either way.
    const Int64 Start = GetTickCount64();
    while (!std::filesystem::exists(Path) && GetTickCount64() - Start < 20000) usleep(1000);
    return ReadBytes(Path);
  }
  // Resets the three hooks before the base TearDown; "systemctl" is the power command the other
  // tests expect.
  void TearDown() override
  {
    SetRegistryFileName("");
    SetShellOpener("");
    SetPowerCommand("systemctl");
    TMainFormTest::TearDown();
  }
};

// The shortcut routines work with .desktop files in the autostart folder under Dir, while
// ResolveShortcut is given the .lnk name and must still find the program.
TEST_F(SystemRoutines, ShortcutIsADesktopEntryThatResolvesToTheProgram)
{
  const std::string Autostart = Dir + "home/.config/autostart/";
  EXPECT_EQ(ShortcutFileName(CSIDL_STARTUP, "Quelvo 3"), Autostart + "Quelvo 3.desktop");
  CreateShortcut(CSIDL_STARTUP, "Quelvo 3");
  ASSERT_TRUE(std::filesystem::exists(Autostart + "Quelvo 3.desktop"));
  const std::string Entry = ReadBytes(Autostart + "Quelvo 3.desktop");
  EXPECT_NE(Entry.find("[Desktop Entry]"), std::string::npos);
  EXPECT_NE(Entry.find("Exec="), std::string::npos);
  // The file on disk is "Quelvo 3.desktop", yet the .lnk path resolves to the program, and the
  // next line shows the extension matches in any letter case.
  EXPECT_EQ(ResolveShortcut(Autostart + "Quelvo 3.lnk"), Application->GetExeName());
  EXPECT_EQ(ResolveShortcut(Autostart + "Quelvo 3.LnK"), Application->GetExeName());
  DeleteShortcut(CSIDL_STARTUP, "Quelvo 3");
  EXPECT_FALSE(std::filesystem::exists(Autostart + "Quelvo 3.desktop"));
  // A second delete, with the file already gone, must pass without error.
  DeleteShortcut(CSIDL_STARTUP, "Quelvo 3");  // nothing there: nothing happens
  // The Send To folder is made when missing.
  CreateShortcut(CSIDL_SENDTO, "Quelvo 3");
  EXPECT_TRUE(std::filesystem::exists(ShortcutFileName(CSIDL_SENDTO, "Quelvo 3")));

  // Paths without a .lnk extension must return exactly the text given here, and a missing .lnk
  // must return an empty string.
  const struct {
    std::string Path;
    const char* Expected;
  } Cases[] = {{Dir + "a.txt", "NOT a shortuct by extension!"},
               {Dir + "noext", "NOT a shortuct by extension!"},
               {Dir + "missing.lnk", ""}};
  for (const auto& C : Cases) EXPECT_EQ(ResolveShortcut(C.Path), C.Expected) << C.Path;
}

// ShutdownWindows must pass only a known mode to the power command, as that command's single
// argument.
TEST_F(SystemRoutines, PowerOffGoesThroughTheServiceManager)
{
  SetPowerCommand(Recorder("systemctl"));
  ShutdownWindows("sleep");  // not a mode: nothing starts
  // A fixed 100 ms wait gives a wrongly started recorder time to write, so the missing file is
  // reasonable proof that nothing was run.
  usleep(100000);
  EXPECT_FALSE(std::filesystem::exists(Dir + "systemctl.out"));
  ShutdownWindows("poweroff");
  EXPECT_EQ(WaitForFile(Dir + "systemctl.out"), "poweroff\n");
}

// For a folder, a drive-letter path and an empty path, EjectDisc must still set EjectDone, so
// nothing waiting on it hangs.
TEST_F(SystemRoutines, EjectOfSomethingThatIsNoDiscDriveEndsTheWait)
{
  for (const std::string& Path : {Dir, std::string("Y:\\"), std::string()}) {
    EjectDone = false;
    EjectDisc(Path);
    EXPECT_TRUE(EjectDone) << Path;
  }
  // The waiting eject returns at once instead of after its time limit.
  const Int64 Start = GetTickCount64();
  // Dir is no disc drive, so EjectAndWait must return well before its time limit, checked here as
  // under 5000 ms.
  EjectAndWait(Dir);
  EXPECT_LT(GetTickCount64() - Start, 5000);
}

// First is minimized and hidden behind Second. ForceForegroundWindow must report success, make
// First the foreground window and restore it from minimized. A second call on a window that is
// already in front must also return true.
TEST_F(SystemRoutines, ForegroundWindowIsRestoredAndRaised)
{
  TForm First(nullptr), Second(nullptr);
  First.SetBounds(10, 10, 100, 100);
  Second.SetBounds(50, 50, 100, 100);
  First.Show();
  Second.Show();
  ShowWindow(First.GetHandle(), SW_MINIMIZE);
  runnertest::PumpUntil([] { return true; }, 0);
  EXPECT_TRUE(ForceForegroundWindow(First.GetHandle()));
  EXPECT_EQ(GetForegroundWindow(), First.GetHandle());
  EXPECT_FALSE(IsIconic(First.GetHandle()));
  EXPECT_TRUE(ForceForegroundWindow(First.GetHandle()));  // already there
}

// The registry file does not exist yet, so the URL goes to the desktop opener as a single
// argument.
TEST_F(SystemRoutines, BrowserFromTheRegistryElseTheDesktopOpener)
{
  SetRegistryFileName(Dir + "registry.ini");
  SetShellOpener(Recorder("opener"));
  OpenUrlInBrowser("http://www.example.com/help");
  EXPECT_EQ(WaitForFile(Dir + "opener.out"), "http://www.example.com/help\n");
  const std::string Browser = Recorder("browser");
  // The registry file is written as INI text: the section names the key and "@" is its default
  // value. That value is the browser's command line, with "%1" standing for the URL.
  WriteBytes(Dir + "registry.ini", "[HKCR\\htmlfile\\shell\\open\\command]\n@=\"" + Browser + "\" -- \"%1\"\n");
  OpenUrlInBrowser("http://www.example.com/a b");
  // The browser gets the URL split at its space into two arguments, and the "--" from the command
  // line is not among them.
  EXPECT_EQ(WaitForFile(Dir + "browser.out"), "http://www.example.com/a\nb\n");
}

// Without the desktop's opener, or with the page missing, the user is told so instead of
// nothing happening.
TEST_F(SystemRoutines, APageThatCannotBeOpenedIsReported)
{
  // Each failure must produce exactly one message, which names the URL and says why: the opener is
  // missing ("xdg-utils") or the page is missing ("not found"). OpenUrlInBrowser returns false in
  // both cases.
  SetRegistryFileName(Dir + "registry.ini");
  std::vector<String> Told;
  // The hook holds a reference to the local Told, so RunHooks is reset before the test ends so the
  // hook does not outlive it.
  RunHooks.MessageBox = [&Told](const String& Text) { Told.push_back(Text); };
  const std::string Page = Dir + "manual.html";
  WriteBytes(Page, "<html></html>");
  struct {
    const char* Name;
    std::string Opener, Url, Says;
  } Cases[] = {
      {"no opener", Dir + "no-such-opener", Page, "xdg-utils"},
      {"no page", Recorder("opener"), Dir + "missing.html", "not found"},
  };
  for (const auto& C : Cases) {
    SetShellOpener(C.Opener);
    Told.clear();
    EXPECT_FALSE(OpenUrlInBrowser(C.Url)) << C.Name;
    ASSERT_EQ(Told.size(), 1u) << C.Name;
    EXPECT_NE(Told[0].find(C.Url), String::npos) << Told[0];
    EXPECT_NE(Told[0].find(C.Says), String::npos) << Told[0];
  }
  Told.clear();
  EXPECT_TRUE(OpenUrlInBrowser(Page));
  // The opener runs on by itself: the test ends once it has been.
  EXPECT_NE(WaitForFile(Dir + "opener.out").find(Page), std::string::npos);
  EXPECT_TRUE(Told.empty());
  RunHooks = TRunHooks();
}

// With no registry file, or with the encoder key present but no Version value, the check is false.
// Only a Version value makes it true.
TEST_F(SystemRoutines, EncoderInstalledOnlyWithItsVersionValue)
{
  SetRegistryFileName(Dir + "registry.ini");
  EXPECT_FALSE(WindowsMediaEncoderInstalled());
  WriteBytes(Dir + "registry.ini", "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows Media\\Encoder]\nOther=1\n");
  EXPECT_FALSE(WindowsMediaEncoderInstalled());
  WriteBytes(Dir + "registry.ini", "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows Media\\Encoder]\nVersion=9.0\n");
  EXPECT_TRUE(WindowsMediaEncoderInstalled());
}

// A one-connection HTTP server on loopback: answers the first request with Reply (or stays
// silent when Reply is empty) and keeps the request text.
class TLocalServer {
public:
  // Zero-initialising A leaves sin_port at 0, so bind takes a free port chosen by the system;
  // getsockname reads that port back into FPort. The thread accepts one connection, reads until
  // the blank line that ends the headers, or until end of data, and then answers.
  explicit TLocalServer(std::string Reply) : FReply(std::move(Reply))
  {
    FSocket = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in A{};
    A.sin_family = AF_INET;
    A.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(FSocket, reinterpret_cast<sockaddr*>(&A), sizeof(A));
    socklen_t L = sizeof(A);
    getsockname(FSocket, reinterpret_cast<sockaddr*>(&A), &L);
    FPort = ntohs(A.sin_port);
    listen(FSocket, 1);
    FThread = std::thread([this] {
      const int C = accept(FSocket, nullptr, nullptr);
      if (C < 0) return;
      char Buffer[4096];
      while (FRequest.find("\r\n\r\n") == std::string::npos) {
        const ssize_t N = read(C, Buffer, sizeof(Buffer));
        if (N <= 0) break;
        FRequest.append(Buffer, static_cast<size_t>(N));
      }
      // With no reply the connection stays open and silent until the destructor sets FStop, so the
      // client can only give up through its read time-out.
      if (!FReply.empty()) {
        [[maybe_unused]] ssize_t W = write(C, FReply.data(), FReply.size());
      } else {
        while (!FStop) usleep(1000);
      }
      close(C);
    });
  }
  // FStop is set first so a silent thread stops waiting. shutdown then wakes an accept that is
  // still blocked because no client came, and accept returns below 0. Only after that is the
  // thread joined; joining first would hang whenever nobody connected.
  ~TLocalServer()
  {
    FStop = true;
    shutdown(FSocket, SHUT_RDWR);
    close(FSocket);
    FThread.join();
  }
  // The address has no path; the update check adds "/qv3v.txt", as the request text in the first
  // UpdateCheck test shows.
  String Address() const { return "http://127.0.0.1:" + std::to_string(FPort); }
  // Filled by the server thread; read it only after Run has waited for the check to end.
  std::string FRequest;

private:
  std::string FReply;
  int FSocket = -1;
  int FPort = 0;
  std::atomic<bool> FStop{false};
  std::thread FThread;
};

// Content-Length is the body's length in bytes. For example, "Build 3.83.1\r\nFixed the crop.\r\n"
// is 12+2+15+2 = 31.
std::string Answer(const std::string& Body)
{
  return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(Body.size()) + "\r\n\r\n" + Body;
}

// BuildTag is the current version, compared with the first line of the server's reply. The ask
// hook records every question and always answers No.
class UpdateCheck : public SystemRoutines {
protected:
  struct TAsked {
    std::string Caption, Text;
    bool YesNo;
  };
  std::vector<TAsked> Asked;
  std::vector<std::string> Captions;

  void SetUp() override
  {
    SystemRoutines::SetUp();
    SetUpdateAskProc([this](const String& Caption, const String& Text, bool YesNo) {
      Asked.push_back({Caption, Text, YesNo});
      return static_cast<int>(mrNo);
    });
    WindowTitle = "Quelvo 3";
    BuildTag = "Build 3.83.1";
  }
  void TearDown() override
  {
    SetUpdateAskProc(nullptr);
    SetUpdateSite(TUpdateSite());
    SystemRoutines::TearDown();
  }
  // The caption is recorded right after the start, while "Connecting to …" shows, and again once
  // the check has ended. CheckSynchronize runs the calls the check's thread has queued for the
  // main thread, and up to 2000 passes limit how long the test waits.
  void Run(const String& Address, Cardinal ReadTimeoutMs = 5000)
  {
    TUpdateSite Site;
    Site.Name = "test site";
    Site.Address = Address;
    Site.ReadTimeoutMs = ReadTimeoutMs;
    SetUpdateSite(Site);
    CheckForUpdate();
    Captions.push_back(Form->GetCaption());
    CheckForUpdate();  // a second start while one runs does nothing
    for (int I = 0; I < 2000 && UpdateCheckRunning(); ++I) CheckSynchronize(5);
    ASSERT_FALSE(UpdateCheckRunning());
    Captions.push_back(Form->GetCaption());
  }
};

TEST_F(UpdateCheck, SameVersionShowsTheLatestVersionMessage)
{
  TLocalServer Server(Answer("Build 3.83.1\r\nFixed the crop.\r\n"));
  Run(Server.Address());
  EXPECT_NE(Server.FRequest.find("GET /qv3v.txt HTTP/1.1\r\n"), std::string::npos) << Server.FRequest;
  EXPECT_NE(Server.FRequest.find("User-Agent: Mozilla/3.0 (compatible; Indy Library)"), std::string::npos);
  ASSERT_EQ(Asked.size(), 1u);
  EXPECT_EQ(Asked[0].Caption, "Quelvo 3");
  // The message is the notice, then "\r\r", then the whole reply body unchanged.
  EXPECT_EQ(Asked[0].Text, "You are using the latest version of Quelvo 3\r\rBuild 3.83.1\r\nFixed the crop.\r\n");
  EXPECT_FALSE(Asked[0].YesNo);
  EXPECT_EQ(Captions, (std::vector<std::string>{"Connecting to test site", "Quelvo 3"}));
  // The first line of the reply also ends up as the first line of the form's v control.
  EXPECT_EQ(Form->v->GetLines()->Get(0), "Build 3.83.1");
}

TEST_F(UpdateCheck, NewVersionAsksWithTheWholeFile)
{
  TLocalServer Server(Answer("Build 3.90.0\r\nNew presets.\r\n"));
  Run(Server.Address());
  ASSERT_EQ(Asked.size(), 1u);
  EXPECT_EQ(Asked[0].Caption, "Version Build 3.90.0 availiable");
  // The question lists the current and new versions, then the whole new file, and ends with
  // "Download?"; YesNo asks the user for an answer.
  EXPECT_EQ(Asked[0].Text, "Current: Build 3.83.1\r\rNew: Build 3.90.0\r\nNew presets.\r\n\r\rDownload?\r");
  EXPECT_TRUE(Asked[0].YesNo);
  EXPECT_EQ(Captions.back(), "Quelvo 3");
}

TEST_F(UpdateCheck, FailuresShowOnlyInTheCaption)
{
  {
    // A server that never answers: the read time-out ends the check.
    TLocalServer Silent("");
    // A 300 ms read time-out keeps the test short; the silent server holds the connection until
    // its block ends and the destructor runs.
    Run(Silent.Address(), 300);
    EXPECT_EQ(Captions.back(), "Can not make a connection with test site");
  }
  {
    TLocalServer Missing("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n");
    Run(Missing.Address());
    EXPECT_EQ(Captions.back(), "Can not make a connection with test site");
  }
  // Port 1 on loopback has no listener here, so the connection is refused straight away.
  Run("http://127.0.0.1:1");  // refused
  EXPECT_EQ(Captions.back(), "Can not make a connection with test site");
  EXPECT_TRUE(Asked.empty());
}

TEST_F(UpdateCheck, AnOversizedAnswerIsAFailure)
{
  // Far more than a version file announced: the body is not read at all.
  TLocalServer Huge("HTTP/1.1 200 OK\r\nContent-Length: 200000\r\n\r\nBuild 3.90.0\r\n");
  Run(Huge.Address());
  // A Content-Length far larger than a version file fails the check with the same caption as a
  // failed connection, and the user is asked nothing.
  EXPECT_EQ(Captions.back(), "Can not make a connection with test site");
  EXPECT_TRUE(Asked.empty());
}

}  // namespace
