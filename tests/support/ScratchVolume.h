// A small volume made at test time and mounted through FUSE, for what the program does on file
// systems that keep no modes, owners or hard links (a card or disk of FAT or NTFS): an 8 MiB
// image in the test's folder, made with the volume's mkfs and mounted until the object goes.
// Mount() is false, with the reason in Why, where the tools are missing or mounting is not
// allowed: the test then skips with that reason.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

namespace qvtest {

// Runs Args, its output dropped; its exit code (-1 when it could not be started).
inline int RunQuietly(const std::vector<std::string>& Args)
{
  std::vector<char*> Argv;
  for (const std::string& A : Args) Argv.push_back(const_cast<char*>(A.c_str()));
  Argv.push_back(nullptr);
  posix_spawn_file_actions_t Actions;
  posix_spawn_file_actions_init(&Actions);
  posix_spawn_file_actions_addopen(&Actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&Actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t Pid = 0;
  const int Rc = posix_spawnp(&Pid, Argv[0], &Actions, nullptr, Argv.data(), environ);
  posix_spawn_file_actions_destroy(&Actions);
  if (Rc != 0) return -1;
  int Status = 0;
  waitpid(Pid, &Status, 0);
  return WIFEXITED(Status) ? WEXITSTATUS(Status) : -1;
}

class TScratchVolume {
public:
  enum TKind { Ntfs, Fat };
  static const char* KindName(TKind Kind) { return Kind == Ntfs ? "NTFS through ntfs-3g" : "FAT through fusefat"; }

  TScratchVolume() = default;
  TScratchVolume(const TScratchVolume&) = delete;
  TScratchVolume& operator=(const TScratchVolume&) = delete;
  ~TScratchVolume()
  {
    if (Mounted && umount2(Top.c_str(), MNT_DETACH) != 0) RunQuietly({"fusermount", "-u", Top});
  }

  // Makes the volume's image in Folder (ending in "/") and mounts it at Folder + "<kind>-mount",
  // with the mount options Options ("" for the defaults).
  bool Mount(TKind Kind, const std::string& Folder, const std::string& Options, std::string& Why)
  {
    const std::string Make = Kind == Ntfs ? "mkntfs" : "mkfs.vfat", Driver = Kind == Ntfs ? "ntfs-3g" : "fusefat";
    for (const std::string& Tool : {Make, Driver})
      if (RunQuietly({"sh", "-c", "command -v " + Tool}) != 0) {
        Why = std::string(KindName(Kind)) + ": " + Tool + " is not installed";
        return false;
      }
    const std::string Image = Folder + Make + ".img";
    Top = Folder + Make + "-mount";
    std::filesystem::create_directories(Top);
    std::ofstream(Image).close();
    std::filesystem::resize_file(Image, 8 << 20);
    std::vector<std::string> MakeArgs = Kind == Ntfs ? std::vector<std::string>{"mkntfs", "-F", "-f", "-q", Image}
                                                     : std::vector<std::string>{"mkfs.vfat", Image};
    std::string AllOptions = Kind == Fat ? "rw+" : "";
    if (!Options.empty()) AllOptions += (AllOptions.empty() ? "" : ",") + Options;
    std::vector<std::string> MountArgs = {Driver};
    if (!AllOptions.empty()) MountArgs.insert(MountArgs.end(), {"-o", AllOptions});
    MountArgs.insert(MountArgs.end(), {Image, Top});
    if (RunQuietly(MakeArgs) != 0 || RunQuietly(MountArgs) != 0) {
      Why = std::string(KindName(Kind)) + ": mounting is not allowed here";
      return false;
    }
    Mounted = true;
    MountCommand = MountArgs;
    return true;
  }
  // Takes the volume away (a card pulled out); false when it could not be unmounted.
  bool Unmount()
  {
    if (!Mounted || (umount2(Top.c_str(), 0) != 0 && RunQuietly({"fusermount", "-u", Top}) != 0)) return false;
    Mounted = false;
    return true;
  }
  // Puts it back where it was; false when it could not be mounted again.
  bool Remount()
  {
    if (Mounted || MountCommand.empty() || RunQuietly(MountCommand) != 0) return false;
    Mounted = true;
    return true;
  }
  // The volume's top folder (no "/" at its end).
  const std::string& Path() const { return Top; }

private:
  std::string Top;
  bool Mounted = false;
  std::vector<std::string> MountCommand;  // the mount's command
};

}  // namespace qvtest
