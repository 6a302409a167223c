// A bridge host that keeps the queue folder in memory and lets the test
// script the rest: the doors (started, their console and standard error,
// ended with a code when the test says), the clock of the waits (it stands
// still until the test or a wait that runs out moves it), what happens
// during each wait, and the stop request. Nothing touches the disk, starts a
// process or sleeps.
//
// The node folders are the folders of a MemoryHost (the one the test's
// Context has), so that a request's folder maps to the host as the program
// maps it. A node folder's lock is taken on the folder itself, as on POSIX.
//
// The waits: a wait returns at once when what it waits for is there (a door
// of `ends` that ended; for WaitForChange also a name renamed into the queue
// since the last such wait, or a stop asked for). Else it runs the next step
// of the script (AtWait) and looks again; when still nothing is there, the
// wait runs out and the clock moves on by its time. When the script is done
// a wait asks for a stop; a wait after that which nothing can end throws, so
// that a test never hangs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/bridge_host.h"
#include "support/memory_host.h"

namespace orvanex::testing {

class MemoryBridgeHost final : public host::BridgeHost {
 public:
  /// The queue folder is the host path `queue`; the door beside the bridge
  /// is /usr/bin/orvanex.
  explicit MemoryBridgeHost(MemoryHost& nodes, std::string queue = "/queue");
  ~MemoryBridgeHost() override;
  MemoryBridgeHost(const MemoryBridgeHost&) = delete;
  MemoryBridgeHost& operator=(const MemoryBridgeHost&) = delete;

  // --- The queue folder -----------------------------------------------------

  /// Puts `name` into the queue with `bytes`, as a writer renames a file
  /// into place (the watch sees it), last changed `ageMilliseconds` ago.
  void Put(std::string_view name, std::string_view bytes, std::int64_t ageMilliseconds = 0);
  /// The bytes of `name`; none when the queue has no such name.
  std::optional<std::string> Get(std::string_view name) const;
  /// Removes `name` from the queue, as a writer deletes it.
  void Remove(std::string_view name);
  /// The queue's names, in byte order.
  std::vector<std::string> Names() const;
  /// What StandingOf says of the queue folder from now on.
  void SetStanding(host::FolderStanding standing) { standing_ = standing; }

  // --- The clock, the waits and the stop -------------------------------------

  /// Moves the clock on by `milliseconds`.
  void Advance(std::int64_t milliseconds) { now_ += milliseconds; }
  std::int64_t Now() const { return now_; }
  /// Adds a step to the script: what happens during a wait.
  void AtWait(std::function<void()> step) { script_.push_back(std::move(step)); }
  /// Asks the bridge to stop.
  void RequestStop() { stop_ = true; }
  /// How many waits the bridge waited.
  std::size_t Waits() const { return waits_; }

  // --- The doors ----------------------------------------------------------------

  struct Door {
    host::HostPath Program;
    host::CommandLine Line;
    host::HostPath Folder;
    std::string LockKey;  // the node lock it holds while it runs (empty: none)
    bool Ended = false;   // it ended (whether or not the bridge has seen it)
    bool Reaped = false;  // the bridge saw its end
    bool Closed = false;  // the bridge let go of its files
    host::ChildEnd End;
    std::string Console;
    std::string Errors;
  };
  /// Every door started, in the order they were.
  const std::vector<Door>& Doors() const { return doors_; }
  /// How many doors run (started and not ended).
  std::size_t Running() const;
  /// Ends door `index` with `code`, having written `console` and `errors`.
  void EndDoor(std::size_t index, int code, std::string_view console = {},
               std::string_view errors = {});
  /// The next start fails at `step`, with the system's `error`.
  void FailNextStart(host::StartStep step, int error) {
    start_failure_ = host::Started{host::Child(), host::Status::Failed(error), step};
  }
  /// Holds the lock of the node folder `hostPath` as a door of another
  /// bridge would, or lets it go.
  void HoldNodeElsewhere(const host::HostPath& hostPath, bool held = true);

  // --- The bridge host ------------------------------------------------------------

  host::Status HoldFolder(const host::HostPath& path, host::HeldFolder& folder) override;
  host::FolderStanding StandingOf(const host::HeldFolder&) override { return standing_; }
  host::Result<host::Entry> LookAt(const host::HeldFolder& folder, std::string_view name) override;
  host::Result<std::vector<std::string>> ListHeld(const host::HeldFolder& folder,
                                                  bool (*keep)(std::string_view name),
                                                  std::size_t limit) override;
  host::SmallFile ReadSmallFile(const host::HeldFolder& folder, std::string_view name,
                                std::size_t limit) override;
  host::Status RenameHeld(const host::HeldFolder& folder, std::string_view from,
                          std::string_view to, bool replace) override;
  host::Status DeleteHeld(const host::HeldFolder& folder, std::string_view name) override;
  host::Status SyncHeld(const host::HeldFolder& folder) override;
  host::Status WriteNewFile(const host::HeldFolder& folder, std::string_view name,
                            std::string_view bytes) override;
  host::LockResult TakeLock(const host::HeldFolder& folder, std::string_view name,
                            host::FileLock& lock) override;
  host::LockResult TakeNodeLock(const host::HeldFolder& folder, const host::HostPath& nodeFolder,
                                std::string_view name, host::FileLock& lock) override;
  void DeleteLockFile(const host::HeldFolder& folder, std::string_view name,
                      host::FileLock& lock) override;
  host::Status WriteLockNote(const host::FileLock& lock, std::string_view text) override;

  host::Status IsHostFolder(const host::HostPath& hostPath) override;
  std::string FolderKey(const host::HostPath& hostPath) override;

  host::Started StartProgram(const host::HostPath& program, const host::CommandLine& line,
                             const host::HostPath& folder, const host::FileLock* lock) override;
  std::optional<host::ChildEnd> ChildEnded(host::Child& child) override;
  host::Result<host::Captured> ReadCaptured(std::intptr_t file, std::size_t limit) override;
  bool SetEnvironmentValue(const std::string& name, const std::string& value) override;
  host::HostPath ProgramBesideThisOne(host::Host& host, const std::string& name) override;
  bool IsRunnable(const host::HostPath& hostPath) override { return hostPath == door_; }
  long ProcessId() override { return 4242; }

  host::Status WatchFolder(host::FolderWatch& watch, const host::HostPath& folder) override;
  bool IsWatchedBySystem(const host::FolderWatch&) override { return true; }
  void WaitForChange(const host::FolderWatch& watch, int milliseconds,
                     const std::vector<std::intptr_t>& ends) override;
  void WaitForEnds(const std::vector<std::intptr_t>& ends, int milliseconds) override;
  std::int64_t MonotonicMilliseconds() override { return now_; }
  void CatchStopRequests() override {}
  bool StopRequested() override { return stop_; }
  void StopDone() override {}

  void Close(host::HeldFolder& folder) override;
  void Release(host::FileLock& lock) override;
  void Close(host::Child& child) override;
  void Close(host::FolderWatch& watch) override;

 private:
  struct QueueFile {
    std::string Bytes;
    std::int64_t Changed = 0;  // on the clock, milliseconds
    std::uint64_t Version = 0;
  };

  bool IsQueue(const host::HeldFolder& folder) const;
  const QueueFile* Find(std::string_view name) const;
  void Write(std::string_view name, std::string_view bytes, std::int64_t changed);
  bool LockHeld(const std::string& key) const;
  // Gives `lock` the lock of `key`: a file of the queue when `named`.
  void Grant(host::FileLock& lock, const std::string& key, bool named);
  std::optional<std::size_t> DoorOf(std::intptr_t handle, int which) const;
  bool Awake(const std::vector<std::intptr_t>& ends, bool forChange) const;
  void Wait(int milliseconds, const std::vector<std::intptr_t>& ends, bool forChange);

  MemoryHost& nodes_;
  host::HostPath queue_;
  host::HostPath door_{"/usr/bin/orvanex"};
  std::map<std::string, QueueFile, std::less<>> files_;
  std::uint64_t next_version_ = 1;
  host::FolderStanding standing_ = host::FolderStanding::Same;
  std::int64_t now_ = 1000000;
  bool stop_ = false;
  bool changed_ = false;  // a name was renamed into the queue since the last WaitForChange
  std::size_t waits_ = 0;
  std::deque<std::function<void()>> script_;
  std::vector<Door> doors_;
  std::optional<host::Started> start_failure_;
  std::map<std::intptr_t, std::string> locks_;  // lock handle -> what it locks
  std::set<std::string> held_elsewhere_;
  std::intptr_t next_handle_ = 100;
  std::size_t open_ = 0;  // held folders and watches not yet closed
};

}  // namespace orvanex::testing
