// The user's stored files when something is wrong with them: a file that is there but cannot be
// read is never written over, a file far too large is refused before it is read, values with
// line breaks stay on their line, and mencoder.conf is written only when it changes.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../support/UnreadableFile.h"
#include "ScanTestSupport.h"
#include "core/History.h"
#include "core/MainForm.h"
#include "core/SavedProfiles.h"
#include "core/StoredFiles.h"
#include "core/qv_functions.h"
#include "core/qv_settings.h"

namespace {

using scantest::TScanTest;

class StoredFiles : public TScanTest {
protected:
  void SetUp() override
  {
    TScanTest::SetUp();
    SetSettingsMessageProc([this](const String& Text) { Messages.push_back(Text); });
  }
  void TearDown() override
  {
    SetSettingsMessageProc(nullptr);
    TScanTest::TearDown();
  }
  std::string Settings() const { return Dir + "settings.txt"; }
  bool Told(const std::string& Part) const
  {
    for (const std::string& M : Messages)
      if (M.find(Part) != std::string::npos) return true;
    return false;
  }
  std::vector<std::string> Messages;
};

TEST_F(StoredFiles, SettingsThatCannotBeReadAreNotReplacedAtExit)
{
  // A folder in the settings file's place.
  std::filesystem::create_directories(Settings());
  LoadSettings();
  EXPECT_TRUE(Told("it is a folder"));
  Messages.clear();
  SaveSettings();
  EXPECT_TRUE(std::filesystem::is_directory(Settings()));
  EXPECT_TRUE(Told("not saved"));
  std::filesystem::remove(Settings());

  // A file without read permission keeps its bytes; the device queue is still saved.
  WriteBytes(Settings(), "DoIgnore\r\n");
  {
    testsupport::TUnreadableFile Locked(Settings());
    if (!Locked.Usable()) GTEST_SKIP() << "no file here can be made unreadable: " << Locked.Why;
    Messages.clear();
    LoadSettings();
    EXPECT_FALSE(Form->checkbox13->GetChecked());
    EXPECT_TRUE(Told("cannot be read (it cannot be opened: Access is denied.)"));
    Messages.clear();
    SaveSettings();
    EXPECT_TRUE(Told("not saved"));
  }
  EXPECT_EQ(ReadBytes(Settings()), "DoIgnore\r\n");
  EXPECT_TRUE(std::filesystem::exists(Dir + "profiles/lastprofile.prf"));
  // Once it reads again, the next start loads it and the exit writes it.
  LoadSettings();
  EXPECT_TRUE(Form->checkbox13->GetChecked());
  SaveSettings();
  EXPECT_NE(ReadBytes(Settings()).find("Prio:"), std::string::npos);
}

TEST_F(StoredFiles, ASettingsFileOverItsLimitIsRefusedAndLeftAsItIs)
{
  const std::string Big = "DoIgnore\r\n" + std::string(1024 * 1024, 'x');
  WriteBytes(Settings(), Big);
  LoadSettings();
  EXPECT_FALSE(Form->checkbox13->GetChecked());
  EXPECT_TRUE(Told("larger than 1 MB"));
  // Not copied anywhere, and not written over by the exit.
  SaveSettings();
  EXPECT_EQ(ReadBytes(Settings()), Big);
  EXPECT_FALSE(std::filesystem::exists(Settings() + ".damaged"));
  EXPECT_TRUE(Told("not saved"));
}

// A 1 GB sparse file in the place of each stored file the core reads: the load refuses it by its
// size without reading it, says so, and the saves leave it byte for byte.
TEST_F(StoredFiles, HugeStoredFilesAreNeitherReadNorWrittenOver)
{
  const struct {
    const char* File;
    void (*Load)();
    void (*Save)();
    const char* Told;
  } Cases[] = {
      {"settings.txt", [] { LoadSettings(); }, [] { SaveSettings(); }, "settings.txt"},
      {"filelist.db", [] { HistoryFormCreate(); }, [] { HistorySave(); }, "filelist.db"},
      {"folders.db", [] { HistoryFormCreate(); }, [] { HistorySave(); }, "folders.db"},
      {"mplayer/mencoder.conf", [] { LoadSubtitleScale(); }, [] { WriteMencoderConf(); }, "mencoder.conf"},
      {"profiles/lastprofile.prf", [] { Form1->profileboxChange(Form1); }, [] { SaveSettings(); }, "lastprofile.prf"},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.File);
    ForgetLeftStoredFiles();
    const std::string Path = Dir + C.File;
    std::filesystem::create_directories(std::filesystem::path(Path).parent_path());
    WriteBytes(Path, "DoIgnore\r\n");
    std::filesystem::resize_file(Path, 1ull << 30);
    if (std::string(C.File) == "profiles/lastprofile.prf") {
      LoadProfileList();
    }
    Messages.clear();
    Form->status->SetCaption("");
    C.Load();
    const std::string Said = Form->status->GetCaption() + Form->log->GetText();
    EXPECT_TRUE(Told(C.Told) || Said.find(C.Told) != std::string::npos) << Said;
    C.Save();
    EXPECT_EQ(std::filesystem::file_size(Path), 1ull << 30);
    std::ifstream In(Path, std::ios::binary);
    char Head[10] = {};
    In.read(Head, sizeof Head);
    EXPECT_EQ(std::string(Head, sizeof Head), "DoIgnore\r\n");
    std::filesystem::remove(Path);
  }
}

// A stored name that is a FIFO, or a link to one or (as root) to a device node of our own: the
// load says so without opening it (opening a FIFO would wait for a writer), and the saves leave
// the node as it is.
TEST_F(StoredFiles, StoredNamesOfDevicesAndFifosAreNotedAndLeftAsTheyAre)
{
  const struct {
    const char* File;
    void (*Load)();
    void (*Save)();
  } Files[] = {
      {"settings.txt", [] { LoadSettings(); }, [] { SaveSettings(); }},
      {"filelist.db", [] { HistoryFormCreate(); }, [] { HistorySave(); }},
      {"folders.db", [] { HistoryFormCreate(); }, [] { HistorySave(); }},
      {"mplayer/mencoder.conf", [] { LoadSubtitleScale(); }, [] { WriteMencoderConf(); }},
  };
  enum TKind { Fifo, LinkToFifo, LinkToDevice };
  for (const TKind Kind : {Fifo, LinkToFifo, LinkToDevice})
    for (const auto& C : Files) {
      SCOPED_TRACE(std::string(C.File) + " kind " + std::to_string(Kind));
      ForgetLeftStoredFiles();
      const std::string Path = Dir + C.File, Node = Dir + "nodes/" + std::filesystem::path(C.File).filename().string();
      std::filesystem::create_directories(std::filesystem::path(Path).parent_path());
      std::filesystem::create_directories(Dir + "nodes");
      std::filesystem::remove(Path);  // a save of the case before may have written it
      if (Kind == LinkToDevice) {
        // A node like /dev/zero, but ours: a save that replaced it would harm nothing else.
        if (mknod(Node.c_str(), S_IFCHR | 0600, makedev(1, 5)) != 0) {
          std::printf("no device node can be made here (%s): the device case is left out\n", std::strerror(errno));
          break;
        }
      } else {
        ASSERT_EQ(mkfifo((Kind == Fifo ? Path : Node).c_str(), 0600), 0);
      }
      if (Kind != Fifo) std::filesystem::create_symlink(Node, Path);
      Messages.clear();
      Form->status->SetCaption("");
      C.Load();
      const std::string Said = Form->status->GetCaption() + Form->log->GetText();
      EXPECT_TRUE(Told("not a regular file") || Said.find("not a regular file") != std::string::npos) << Said;
      C.Save();
      struct stat St {};
      ASSERT_EQ(stat(Path.c_str(), &St), 0);
      EXPECT_TRUE(Kind == LinkToDevice ? S_ISCHR(St.st_mode) : S_ISFIFO(St.st_mode)) << "replaced";
      if (Kind != Fifo) {
        EXPECT_TRUE(std::filesystem::is_symlink(Path));
      }
      std::filesystem::remove(Path);
      std::filesystem::remove(Node);
    }
}

// Damaged files go aside by renaming, each under a name of its own: nothing is copied, and a
// later damaged start does not overwrite what an earlier one kept (the oldest beyond a few goes).
TEST_F(StoredFiles, DamagedFilesGoAsideByRenamingUnderNamesOfTheirOwn)
{
  for (int Start = 1; Start <= MaxKeptStoredFiles + 2; ++Start) {
    WriteBytes(Settings(), "Prio:" + std::to_string(Start) + "\r\nnot a settings line\r\n");
    struct stat Before {};
    ASSERT_EQ(stat(Settings().c_str(), &Before), 0);
    Messages.clear();
    LoadSettings();
    EXPECT_TRUE(Told("kept as \"" + Settings() + ".damaged\"")) << (Messages.empty() ? "" : Messages.back());
    struct stat Kept {};
    ASSERT_EQ(stat((Settings() + ".damaged").c_str(), &Kept), 0);
    EXPECT_EQ(Kept.st_ino, Before.st_ino) << "renamed, not copied";
  }
  // The newest at ".damaged", the ones before it in order, the oldest two gone.
  EXPECT_EQ(ReadBytes(Settings() + ".damaged"), "Prio:7\r\nnot a settings line\r\n");
  EXPECT_EQ(ReadBytes(Settings() + ".damaged2"), "Prio:6\r\nnot a settings line\r\n");
  EXPECT_EQ(ReadBytes(Settings() + ".damaged" + std::to_string(MaxKeptStoredFiles)), "Prio:3\r\nnot a settings line\r\n");
  EXPECT_FALSE(std::filesystem::exists(Settings() + ".damaged" + std::to_string(MaxKeptStoredFiles + 1)));
}

// A settings file that is a link stays a link: the exit writes its target, and nothing is set
// aside.
TEST_F(StoredFiles, ALinkedSettingsFileIsWrittenThroughTheLink)
{
  const std::string Target = Dir + "elsewhere/settings.txt";
  std::filesystem::create_directories(Dir + "elsewhere");
  WriteBytes(Target, "DoIgnore\r\n");
  std::filesystem::create_symlink(Target, Settings());
  LoadSettings();
  EXPECT_TRUE(Form->checkbox13->GetChecked());
  EXPECT_TRUE(Messages.empty()) << Messages.front();
  Form->checkbox12->SetChecked(true);
  SaveSettings();
  EXPECT_TRUE(std::filesystem::is_symlink(Settings()));
  EXPECT_NE(ReadBytes(Target).find("DoRemember\r\n"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(Settings() + ".damaged"));

  // The history likewise.
  const std::string Db = Dir + "filelist.db", DbTarget = Dir + "elsewhere/filelist.db";
  const std::string Rows = "4\r\n2\r\n#\r\nDate\r\nDevice\r\nName\r\n00001\r\n01/02/2020\r\nzune\r\nMovie.avi\r\n";
  WriteBytes(DbTarget, Rows);
  std::filesystem::create_symlink(DbTarget, Db);
  HistoryFormCreate();
  HistorySave();
  EXPECT_TRUE(std::filesystem::is_symlink(Db));
  EXPECT_NE(ReadBytes(DbTarget).find("Movie.avi\r\n"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(Db + ".damaged"));
}

TEST_F(StoredFiles, LineBreaksInValuesStayOnTheirLine)
{
  TivoMak = "key\nshutdown";
  Form->skSkinLabel2->SetCaption("run\r\nbeforecmd:rm -rf x");
  Form->skSkinLabel3->SetCaption("done\rexplorer");
  SaveSettings();
  const std::string Bytes = ReadBytes(Settings());
  EXPECT_NE(Bytes.find("\r\nTivo:key shutdown\r\n"), std::string::npos);
  EXPECT_NE(Bytes.find("\r\nbeforecmd:run  beforecmd:rm -rf x\r\n"), std::string::npos);
  EXPECT_NE(Bytes.find("\r\nafter cmd:done explorer\r\n"), std::string::npos);
  TivoMak.clear();
  LoadSettings();
  EXPECT_EQ(TivoMak, "key shutdown");
  EXPECT_FALSE(Form->checkbox1->GetChecked());
  EXPECT_TRUE(Form->skSkinCheckRadioBox4->GetChecked());
  EXPECT_EQ(Form->skSkinLabel2->GetCaption(), "run  beforecmd:rm -rf x");
}

TEST_F(StoredFiles, ProfileNamesWithControlCharactersAreNotListed)
{
  std::filesystem::create_directories(Dir + "profiles");
  for (const char* Name : {"Phone", "two\nlines", "tab\tbed", "Zune"}) WriteBytes(Dir + "profiles/" + Name + ".prf", "1\r\n1\r\nx\r\n");
  LoadProfileList();
  EXPECT_EQ(Items(Form->profilebox->GetItems()), (std::vector<std::string>{"Phone", "Zune"}));
  EXPECT_TRUE(Told("two?lines.prf\" is not listed: its name holds control characters"));
}

TEST(ProfileNames, TheFaultSaysWhatIsWrong)
{
  const struct {
    const char* Name;
    const char* Fault;
  } Cases[] = {
      {"Phone", ""},
      {"two\nlines", "control characters"},
      {"tab\tbed", "control characters"},
      {"../up", "\"/\", \"\\\" or \"..\""},
      {"a/b", "\"/\", \"\\\" or \"..\""},
      {"   ", "empty"},
  };
  for (const auto& C : Cases) {
    const std::string Fault = ProfileNameFault(C.Name);
    if (*C.Fault == 0)
      EXPECT_EQ(Fault, "") << C.Name;
    else
      EXPECT_NE(Fault.find(C.Fault), std::string::npos) << C.Name << ": " << Fault;
  }
}

TEST_F(StoredFiles, MencoderConfChangesOnlyWhenItMust)
{
  const std::string Conf = Dir + "mplayer/mencoder.conf";
  const struct {
    const char* Name;
    const char* Before;
    const char* After;  // nullptr: not written at all
  } Cases[] = {
      {"already as it would be written", "ao=null\r\nsubfont-text-scale=15\r\n", nullptr},
      {"a comment naming the key stays",
       "# subfont-text-scale=5 is small\r\nsubfont-text-scale=15\r\nao=null\r\n",
       "# subfont-text-scale=5 is small\r\nao=null\r\nsubfont-text-scale=15\r\n"},
      {"another option holding the text stays", "subfont-text-scale=15\r\nx-subfont-text-scale=3\r\n",
       "x-subfont-text-scale=3\r\nsubfont-text-scale=15\r\n"},
  };
  std::filesystem::create_directories(Dir + "mplayer");
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    Form->skSkinSpinEdit6->SetValue(20);
    WriteBytes(Conf, C.Before);
    const auto Stamp = std::filesystem::last_write_time(Conf) - std::chrono::hours(1);
    std::filesystem::last_write_time(Conf, Stamp);
    LoadSubtitleScale();
    EXPECT_EQ(Form->skSkinSpinEdit6->GetValue(), 15);
    EXPECT_EQ(ReadBytes(Conf), C.After ? C.After : C.Before);
    if (!C.After) {
      EXPECT_EQ(std::filesystem::last_write_time(Conf), Stamp);
    }
  }
}

TEST_F(StoredFiles, MencoderConfIsNotWrittenOverWhenUnreadableAndAFailedWriteIsTold)
{
  const std::string Conf = Dir + "mplayer/mencoder.conf";
  Form->mencoder_conf->GetItems()->Add("subfont-text-scale=30");
  std::filesystem::create_directories(Dir + "mplayer");
  // A folder in the way: the write fails, and the status line says so.
  std::filesystem::create_directories(Conf);
  EXPECT_FALSE(WriteMencoderConf());
  EXPECT_NE(Form->status->GetCaption().find("mencoder.conf"), std::string::npos);
  std::filesystem::remove(Conf);

  WriteBytes(Conf, "vf=scale\r\n");
  testsupport::TUnreadableFile Locked(Conf);
  if (!Locked.Usable()) GTEST_SKIP() << "no file here can be made unreadable: " << Locked.Why;
  Form->status->SetCaption("");
  EXPECT_FALSE(WriteMencoderConf());
  EXPECT_NE(Form->status->GetCaption().find("cannot be read"), std::string::npos);
  struct stat St {};
  ASSERT_EQ(stat(Conf.c_str(), &St), 0);
  EXPECT_EQ(St.st_size, 10);
}

TEST_F(StoredFiles, AHistoryThatCannotBeReadIsNotWrittenAtExit)
{
  const std::string Db = Dir + "filelist.db";
  const std::string Rows = "4\r\n2\r\n#\r\nDate\r\nDevice\r\nName\r\n00001\r\n01/02/2020\r\nzune\r\nMovie.avi\r\n";
  WriteBytes(Db, Rows);
  {
    testsupport::TUnreadableFile Locked(Db);
    if (!Locked.Usable()) GTEST_SKIP() << "no file here can be made unreadable: " << Locked.Why;
    HistoryFormCreate();
    EXPECT_NE(Form->status->GetCaption().find("cannot be read"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(Db + ".damaged"));
    HistorySave();
  }
  EXPECT_EQ(ReadBytes(Db), Rows);
  EXPECT_NE(Form->status->GetCaption().find("not saved"), std::string::npos);
}

TEST_F(StoredFiles, AFailedCopyOfADamagedHistoryIsTold)
{
  WriteBytes(Dir + "filelist.db", "sixty\r\nrows\r\n");
  // Folders in the way of every kept name: the file cannot go aside.
  for (int N = 1; N <= MaxKeptStoredFiles; ++N)
    std::filesystem::create_directories(Dir + "filelist.db.damaged" + (N > 1 ? std::to_string(N) : "") + "/x");
  HistoryFormCreate();
  EXPECT_NE(Form->status->GetCaption().find("could not be kept"), std::string::npos);
  // Then it is not written over at exit either.
  HistorySave();
  EXPECT_EQ(ReadBytes(Dir + "filelist.db"), "sixty\r\nrows\r\n");
}

}  // namespace
