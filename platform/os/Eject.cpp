/*
 * Ejects the tray of an optical drive named by its root path or device node, and offers a small
 * CDAudio command interface on top of that. EjectMedia finds the drive in the volume table, then
 * hands the unmount and the eject request to a detached worker thread that fills a shared
 * TEjectJob. The calling thread waits on that job in short slices, running the configured pump
 * between them, until the job finishes or the time limit passes. mciSendCommandA keeps a table of
 * opened device ids, each holding the path it was opened with, and turns a door-open request into
 * EjectMedia.
 */
#include "platform/os/Eject.h"

#include <fcntl.h>
#include <linux/cdrom.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/os/Drives.h"
#include "platform/os/ShellSpawn.h"
#include "platform/os/Volumes.h"
#include "platform/rtl/Exceptions.h"

namespace {

// The optical drive of a root path or device node.
bool FindOpticalDrive(const String& Path, TVolume& Volume)
{
  // Refreshed first so that a drive attached or a disc inserted since the last look is found.
  Volumes().RefreshIfChanged();
  // A root that resolves to a volume that is not optical still falls through to the search by
  // device node.
  if (Volumes().FindRoot(Path, Volume) && Volume.Optical) return true;
  for (const TVolume& v : Volumes().Snapshot()) {
    if (v.Optical && v.Device == Path) {
      Volume = v;
      return true;
    }
  }
  return false;
}

// The eject's time limit and the caller's message pump (see Eject.h).
std::mutex WaitLock;
DWORD WaitLimitMs = EjectDefaultTimeLimitMs;
std::function<void()> WaitPump;

// One eject, run on a worker thread: unmounting and the tray's request can take long (or hang
// on a drive that does not answer), and the caller is the GUI thread.
struct TEjectJob {
  std::mutex Lock;
  std::condition_variable Done;
  // Set last and under Lock, so a waiter that sees it true also sees Ok and Error.
  bool Finished = false;
  bool Ok = false;
  DWORD Error = 0;
};

void RunEject(const TVolume& Volume, TEjectJob& Job)
{
  bool ok = false;
  DWORD error = 0;
  if (!Volume.MountPoint.empty()) {
    // A plain umount of the mount point is tried only when udisksctl exits nonzero; its result is
    // ignored, and the eject ioctl alone decides success.
    if (qvshell::SpawnAndWait({"udisksctl", "unmount", "--no-user-interaction", "-b", Volume.Device}, "") != 0)
      qvshell::SpawnAndWait({"umount", Volume.MountPoint}, "");
  }
  // O_NONBLOCK lets a CD-ROM device open even with no disc in the tray.
  const int fd = open(Volume.Device.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    error = Win32ErrorOfErrno(errno);
  } else {
    ok = ioctl(fd, CDROMEJECT, 0) == 0;
    error = ok ? 0 : Win32ErrorOfErrno(errno);
    close(fd);
  }
  std::lock_guard<std::mutex> lock(Job.Lock);
  Job.Ok = ok;
  Job.Error = error;
  Job.Finished = true;
  Job.Done.notify_all();
}

std::mutex DevicesLock;
std::map<MCIDEVICEID, String> OpenDevices;  // device id -> the drive's path as opened
// Ids start at 1 and only grow, so a closed id is not handed out again while the counter lasts.
MCIDEVICEID NextDevice = 1;

bool SameText(const char* A, const char* B)
{
  // Compares ASCII case-insensitively; the strings are equal only when both end at the same place.
  for (; *A && *B; ++A, ++B)
    if (std::tolower(static_cast<unsigned char>(*A)) != std::tolower(static_cast<unsigned char>(*B))) return false;
  return *A == *B;
}

}  // namespace

bool EjectMedia(const String& Path)
{
  TVolume volume;
  if (!FindOpticalDrive(Path, volume)) {
    SetLastError(ERROR_INVALID_DRIVE);
    return false;
  }
  // Copied under WaitLock so that a concurrent SetEjectTimeLimit or SetEjectWaitPump cannot change
  // them during the wait.
  DWORD limit;
  std::function<void()> pump;
  {
    std::lock_guard<std::mutex> lock(WaitLock);
    limit = WaitLimitMs;
    pump = WaitPump;
  }
  // Shared ownership keeps the job alive for the worker after a timeout has returned.
  auto job = std::make_shared<TEjectJob>();
  std::thread([job, volume] { RunEject(volume, *job); }).detach();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limit);
  for (;;) {
    {
      std::unique_lock<std::mutex> lock(job->Lock);
      // A slice is 20 ms with a pump, so the GUI keeps running, and 200 ms without one; a 5000 ms
      // limit with a pump takes about 250 slices.
      job->Done.wait_for(lock, std::chrono::milliseconds(pump ? 20 : 200), [&] { return job->Finished; });
      if (job->Finished) {
        SetLastError(job->Ok ? 0 : job->Error);
        return job->Ok;
      }
    }
    // The deadline is checked only after a slice, so the call can run past the limit by one slice
    // plus the pump's time.
    if (std::chrono::steady_clock::now() >= deadline) {
      // The worker finishes on its own; its result no longer matters.
      SetLastError(ERROR_TIMEOUT);
      return false;
    }
    if (pump) pump();
  }
}

void SetEjectTimeLimit(DWORD Milliseconds)
{
  std::lock_guard<std::mutex> lock(WaitLock);
  WaitLimitMs = Milliseconds;
}

void SetEjectWaitPump(std::function<void()> Pump)
{
  std::lock_guard<std::mutex> lock(WaitLock);
  WaitPump = std::move(Pump);
}

MCIERROR mciSendCommandA(MCIDEVICEID Device, UINT Message, DWORD_PTR Flags, DWORD_PTR Param)
{
  switch (Message) {
    case MCI_OPEN: {
      auto* parms = reinterpret_cast<MCI_OPEN_PARMSA*>(Param);
      if (!parms) return MCIERR_NULL_PARAMETER_BLOCK;
      TVolume volume;
      // Both flags and both strings are required, the type must be CDAudio in any letter case, and
      // the element must resolve to an optical drive.
      if (!(Flags & MCI_OPEN_TYPE) || !(Flags & MCI_OPEN_ELEMENT) || !parms->lpstrDeviceType ||
          !parms->lpstrElementName || !SameText(parms->lpstrDeviceType, "CDAudio") ||
          !FindOpticalDrive(parms->lpstrElementName, volume))
        return MCIERR_INVALID_DEVICE_NAME;
      std::lock_guard<std::mutex> lock(DevicesLock);
      parms->wDeviceID = NextDevice++;
      // The element name is stored, not the resolved device, so EjectMedia resolves the drive
      // again at eject time.
      OpenDevices[parms->wDeviceID] = parms->lpstrElementName;
      return 0;
    }
    case MCI_SET: {
      String path;
      {
        std::lock_guard<std::mutex> lock(DevicesLock);
        auto it = OpenDevices.find(Device);
        if (it == OpenDevices.end()) return MCIERR_INVALID_DEVICE_ID;
        path = it->second;
      }
      // Checked before door-open, so a request with both flags is unsupported; a set with neither
      // flag succeeds and does nothing.
      if (Flags & MCI_SET_DOOR_CLOSED) return MCIERR_UNSUPPORTED_FUNCTION;
      if (Flags & MCI_SET_DOOR_OPEN) return EjectMedia(path) ? 0 : MCIERR_HARDWARE;
      return 0;
    }
    case MCI_CLOSE: {
      std::lock_guard<std::mutex> lock(DevicesLock);
      // erase returns the count removed, so an unknown or already closed id gives
      // MCIERR_INVALID_DEVICE_ID.
      return OpenDevices.erase(Device) ? 0 : MCIERR_INVALID_DEVICE_ID;
    }
    default: return MCIERR_UNRECOGNIZED_COMMAND;
  }
}
