// What the bridge asks of the system beyond the Host: its queue folder and
// the node folders, the doors it runs as child processes, the folder watch,
// the clock of its waits, its waiting and the stop request. The real one
// (SystemBridgeHost) is the calls of process.h, folder_watch.h and
// queue_folder.h; a test gives one of its own, which scripts the queue, the
// doors and the clock. It travels with the bridge's state, beside the
// Context.
//
// The handles it makes (a held folder, a lock, a child, a watch) name it as
// their Owner and are closed through it; those the system's calls make have
// none and are closed by the system.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/folder_watch.h"
#include "platform/host.h"
#include "platform/process.h"
#include "platform/queue_folder.h"

namespace orvanex::host {

class BridgeHost {
 public:
  virtual ~BridgeHost() = default;

  // The queue folder (see queue_folder.h).
  virtual Status HoldFolder(const HostPath& path, HeldFolder& folder) = 0;
  virtual FolderStanding StandingOf(const HeldFolder& folder) = 0;
  virtual Result<Entry> LookAt(const HeldFolder& folder, std::string_view name) = 0;
  virtual Result<std::vector<std::string>> ListHeld(const HeldFolder& folder,
                                                    bool (*keep)(std::string_view name),
                                                    std::size_t limit) = 0;
  virtual SmallFile ReadSmallFile(const HeldFolder& folder, std::string_view name,
                                  std::size_t limit) = 0;
  virtual Status RenameHeld(const HeldFolder& folder, std::string_view from, std::string_view to,
                            bool replace) = 0;
  virtual Status DeleteHeld(const HeldFolder& folder, std::string_view name) = 0;
  virtual Status SyncHeld(const HeldFolder& folder) = 0;
  virtual Status WriteNewFile(const HeldFolder& folder, std::string_view name,
                              std::string_view bytes) = 0;
  virtual LockResult TakeLock(const HeldFolder& folder, std::string_view name, FileLock& lock) = 0;
  virtual LockResult TakeNodeLock(const HeldFolder& folder, const HostPath& nodeFolder,
                                  std::string_view name, FileLock& lock) = 0;
  virtual void DeleteLockFile(const HeldFolder& folder, std::string_view name, FileLock& lock) = 0;
  virtual Status WriteLockNote(const FileLock& lock, std::string_view text) = 0;

  // Host folders (see folder_watch.h and process.h).
  virtual Status IsHostFolder(const HostPath& hostPath) = 0;
  virtual std::string FolderKey(const HostPath& hostPath) = 0;

  // The doors (see process.h).
  virtual Started StartProgram(const HostPath& program, const CommandLine& line,
                               const HostPath& folder, const FileLock* lock) = 0;
  virtual std::optional<ChildEnd> ChildEnded(Child& child) = 0;
  /// What the child wrote into `file`, its Child::Output or Child::Errors.
  virtual Result<Captured> ReadCaptured(std::intptr_t file, std::size_t limit) = 0;
  virtual bool SetEnvironmentValue(const std::string& name, const std::string& value) = 0;
  virtual HostPath ProgramBesideThisOne(Host& host, const std::string& name) = 0;
  virtual bool IsRunnable(const HostPath& hostPath) = 0;
  virtual long ProcessId() = 0;

  // The watch, the clock, the waits and the stop (see folder_watch.h). The
  // waits take the children's Child::Ended.
  virtual Status WatchFolder(FolderWatch& watch, const HostPath& folder) = 0;
  virtual bool IsWatchedBySystem(const FolderWatch& watch) = 0;
  virtual void WaitForChange(const FolderWatch& watch, int milliseconds,
                             const std::vector<std::intptr_t>& ends) = 0;
  virtual void WaitForEnds(const std::vector<std::intptr_t>& ends, int milliseconds) = 0;
  virtual std::int64_t MonotonicMilliseconds() = 0;
  virtual void CatchStopRequests() = 0;
  virtual bool StopRequested() = 0;
  virtual void StopDone() = 0;

  // Letting go of the handles it made (called by their Close or Release,
  // which then mark them closed).
  virtual void Close(HeldFolder& folder) = 0;
  virtual void Release(FileLock& lock) = 0;
  virtual void Close(Child& child) = 0;
  virtual void Close(FolderWatch& watch) = 0;
};

/// The bridge host of the system the program was built for.
BridgeHost& SystemBridgeHost();

}  // namespace orvanex::host
