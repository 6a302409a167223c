// Watching a folder, for the bridge: a wait for a change of it or for a
// door's end that costs no processor time (inotify on Linux, a change
// notification on Windows, a poll with sleeps where neither is had), the
// clock of the waits, and the stop that SIGTERM, SIGINT, SIGHUP or Ctrl-C
// asks for.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host.h"

namespace orvanex::host {

class BridgeHost;

/// A watched folder. Closed when it goes out of scope.
struct FolderWatch {
  FolderWatch() = default;
  FolderWatch(const FolderWatch&) = delete;
  FolderWatch& operator=(const FolderWatch&) = delete;
  /// Closed through its Owner when it has one.
  ~FolderWatch();
  /// The close of a watch the system's WatchFolder made.
  void CloseOnSystem();

  HostPath Folder;
  /// The system's watch (inotify's descriptor), or -1 when the folder is polled.
  std::intptr_t Handle = -1;
  /// The bridge host that watches, none when the system's WatchFolder does.
  BridgeHost* Owner = nullptr;
};

/// Starts watching the host folder `folder`: the system's error when it is
/// not a folder that can be listed. Falls back on polling where the system
/// cannot watch it.
Status WatchFolder(FolderWatch& watch, const HostPath& folder);

/// True when the folder is watched by the system, false when it is polled.
bool IsWatchedBySystem(const FolderWatch& watch);

/// Waits until a name is renamed into the folder (as every request and answer
/// is), the folder itself is removed or renamed,
/// until one of the children whose `Child::Ended` are in `ends` ends, until a
/// stop is asked for, or until `milliseconds` have passed (a negative number:
/// no limit but the stop). A polled folder is looked at again after at most
/// the poll interval; so are the children where the system has no such wait.
void WaitForChange(const FolderWatch& watch, int milliseconds, const std::vector<std::intptr_t>& ends = {});

/// The host path of `name` in the host folder `folder`, joined with the
/// host's separator.
HostPath JoinHostPath(const HostPath& folder, std::string_view name);

/// Done when the host path names an existing folder; else the system's error
/// (the one for "not a folder" when it names something else).
Status IsHostFolder(const HostPath& hostPath);

/// Waits until one of the children whose `Child::Ended` are in `ends` ends,
/// or `milliseconds` have passed, a stop asked for or not.
void WaitForEnds(const std::vector<std::intptr_t>& ends, int milliseconds);

/// Milliseconds on a clock that only goes forward, from an arbitrary start.
std::int64_t MonotonicMilliseconds();

/// Makes SIGTERM, SIGINT and SIGHUP (Windows: Ctrl-C, Ctrl-Break and the
/// closing of the console) ask the program to stop instead of ending it, and
/// a broken pipe fail a write instead of ending it.
void CatchStopRequests();

/// True once a stop was asked for.
bool StopRequested();

/// Says that the stop asked for is done: on Windows, a closing console or a
/// shutdown waits for it (as long as the system allows) before the process
/// is ended.
void StopDone();

}  // namespace orvanex::host
