// The bridge's queue folder: a folder that parties the bridge does not trust
// can write (the DOS machine, anyone on a shared folder). It is held open and
// its files are reached through it, never through its path again; a name is
// never followed through a link, a file is created only new, and what is read
// is read only from a regular file of one name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host.h"

namespace orvanex::host {

class BridgeHost;

/// The queue folder, held open while it lives.
class HeldFolder {
 public:
  HeldFolder() = default;
  HeldFolder(HeldFolder&& other) noexcept;
  HeldFolder& operator=(HeldFolder&& other) noexcept;
  HeldFolder(const HeldFolder&) = delete;
  HeldFolder& operator=(const HeldFolder&) = delete;
  ~HeldFolder();

  bool IsOpen() const { return Handle != -1; }
  /// Lets go of it, through its Owner when it has one.
  void Close();
  /// Close for a folder the system's HoldFolder held.
  void CloseOnSystem();

  /// The host path it was held by, for what the bridge says.
  HostPath Path;
  /// The system's handle of the folder (POSIX: its descriptor).
  std::intptr_t Handle = -1;
  /// The folder's identity when it was held (device and inode, or volume and index).
  std::uint64_t Device = 0;
  std::uint64_t Index = 0;
  /// The bridge host that holds it, none when the system's HoldFolder does.
  BridgeHost* Owner = nullptr;
};

/// Holds the folder at the host path `path` (absolute). Fails, with the
/// system's error, when it is not a folder that can be opened.
Status HoldFolder(const HostPath& path, HeldFolder& folder);

/// Whether the held folder's path still names it.
enum class FolderStanding {
  Same,         // the path names the held folder
  Unreachable,  // the path cannot be looked at now (a share away), the folder held is still there
  Removed,      // the folder held was removed: no name can come into it again
  Replaced,     // the folder held was moved away, or the path names another folder or file
};
FolderStanding StandingOf(const HeldFolder& folder);

/// What a name of the folder is, looked at without following a link.
struct Entry {
  bool Regular = false;
  std::uint64_t Links = 0;
  std::int64_t Size = 0;
  std::int64_t AgeSeconds = 0;  // since its last change, by this machine's clock
  /// Changes whenever the name is given another file or the file is written.
  std::uint64_t Version = 0;
};
/// What the name is, or the system's error when it could not be looked at.
Result<Entry> LookAt(const HeldFolder& folder, std::string_view name);

/// The names of the folder that `keep` accepts, at most `limit` of them
/// (sorted in byte order), or the system's error when it cannot be listed.
/// Names it does not accept take no memory, however many the folder holds.
/// The first `limit` names found are kept: a caller that must not miss some
/// names lists those alone.
Result<std::vector<std::string>> ListHeld(const HeldFolder& folder,
                                          bool (*keep)(std::string_view name), std::size_t limit);

/// A file's bytes, read through the held folder: opened without following a
/// link and without blocking (a FIFO or a device never holds the bridge), and
/// read only when it is a regular file of one name. Three outcomes: read; a
/// failure of the system (`Io`); or opened and refused (`Refusal`).
struct SmallFile {
  Status Io;  // done, or the system's failure of the open or a read
  /// Why it is not read though it opened: not a regular file, or more names than one.
  std::string Refusal;
  std::string Bytes;  // at most limit + 1 bytes: more says it holds more than the limit
  std::int64_t AgeSeconds = 0;
  bool Read() const { return Io.Ok() && Refusal.empty(); }
};
SmallFile ReadSmallFile(const HeldFolder& folder, std::string_view name, std::size_t limit);

/// Renames `from` to `to` in the folder; an existing `to` is replaced when
/// `replace`, else the rename fails with the system's "exists" error.
Status RenameHeld(const HeldFolder& folder, std::string_view from, std::string_view to, bool replace);

/// Deletes the name (a link itself, never what it points to).
Status DeleteHeld(const HeldFolder& folder, std::string_view name);

/// Writes the folder's names out to the disk (a refusal of the file system,
/// as some shares give, counts as done).
Status SyncHeld(const HeldFolder& folder);

/// Creates `name` new (failing when any file or link has the name), writes
/// `bytes`, writes them out to the disk and closes it.
Status WriteNewFile(const HeldFolder& folder, std::string_view name, std::string_view bytes);

/// A lock on a file of the folder, held while it lives (and while any door
/// that was given it runs: the lock goes with the file's handle).
class FileLock {
 public:
  FileLock() = default;
  FileLock(FileLock&& other) noexcept;
  FileLock& operator=(FileLock&& other) noexcept;
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;
  ~FileLock();

  bool Held() const { return Handle != -1; }
  /// Lets go of it, through its Owner when it has one.
  void Release();
  /// Release for a lock the system's calls took.
  void ReleaseOnSystem();

  std::intptr_t Handle = -1;
  /// True when the lock is a file of the queue folder (which DeleteLockFile
  /// removes), false when it is held on a node's folder itself.
  bool Named = false;
  /// The bridge host that took it, none when the system's calls did.
  BridgeHost* Owner = nullptr;
};

/// How taking a lock went: taken; held by another process; opened and
/// refused (`Refusal`); or a failure of the system (`Io`).
struct LockResult {
  Status Io;                 // done, or the system's failure when the file could not be used
  bool HeldByOther = false;  // another process holds it
  std::string Refusal;       // not a regular file of one name
  bool Taken() const { return Io.Ok() && !HeldByOther && Refusal.empty(); }
};

/// Takes the lock of the file `name`, created when missing, without waiting.
LockResult TakeLock(const HeldFolder& folder, std::string_view name, FileLock& lock);

/// Takes the lock of a node, without waiting: on the node's host folder
/// `nodeFolder` itself where the system can lock a folder (POSIX), so that
/// no writer of the queue can take it away; else the lock file `name` of the
/// queue folder, which no one can delete or rename while it is held
/// (Windows).
LockResult TakeNodeLock(const HeldFolder& folder, const HostPath& nodeFolder, std::string_view name,
                        FileLock& lock);

/// Deletes the locked file `name` (when the lock is a file of the queue) and
/// lets the lock go, so that no lock file is left behind.
void DeleteLockFile(const HeldFolder& folder, std::string_view name, FileLock& lock);

/// Replaces what the locked file holds with `text` (who holds it).
Status WriteLockNote(const FileLock& lock, std::string_view text);

}  // namespace orvanex::host
