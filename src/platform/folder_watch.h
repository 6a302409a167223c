// Watching a folder, for the bridge: its names, the age of a file in it, and
// a wait for a change that costs no processor time (inotify on Linux, a
// poll with sleeps elsewhere); and the stop that SIGTERM, SIGINT or Ctrl-C
// asks for.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvanex::host {

/// A watched folder. Closed when it goes out of scope.
struct FolderWatch {
  FolderWatch() = default;
  FolderWatch(const FolderWatch&) = delete;
  FolderWatch& operator=(const FolderWatch&) = delete;
  ~FolderWatch();

  std::string Folder;
  /// The system's watch (inotify's descriptor), or -1 when the folder is polled.
  std::intptr_t Handle = -1;
};

/// Starts watching the host folder `folder`: false, with the reason in `why`,
/// when it is not a folder that can be listed. Falls back on polling where
/// the system cannot watch it.
bool WatchFolder(FolderWatch& watch, const std::string& folder, std::string& why);

/// True when the folder is watched by the system, false when it is polled.
bool IsWatchedBySystem(const FolderWatch& watch);

/// Waits until a name in the folder is created, renamed into it or written,
/// until a stop is asked for, or until `milliseconds` have passed (a negative
/// number: no limit but the stop). A polled folder is looked at again after
/// at most the poll interval.
void WaitForChange(const FolderWatch& watch, int milliseconds);

/// The names in the host folder `folder` (no "." or ".."), in byte order.
std::vector<std::string> ListFolder(const std::string& folder);

/// The host path of `name` in the host folder `folder`, joined with the
/// host's separator.
std::string JoinHostPath(std::string_view folder, std::string_view name);

/// True when the host path names an existing folder.
bool IsFolder(const std::string& hostPath);

/// How many whole seconds ago the host file was last changed (negative for a
/// time in the future); none when it cannot be looked at.
std::optional<std::int64_t> FileAgeSeconds(const std::string& hostPath);

/// Sleeps for `milliseconds`, or less when a stop is asked for.
void Sleep(int milliseconds);

/// Makes SIGTERM and SIGINT (Windows: Ctrl-C, Ctrl-Break and the closing of
/// the console) ask the program to stop instead of ending it.
void CatchStopRequests();

/// True once a stop was asked for.
bool StopRequested();

}  // namespace orvanex::host
