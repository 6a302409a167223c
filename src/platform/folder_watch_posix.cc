// Watching a folder on POSIX: inotify on Linux, a poll elsewhere. The stop
// signals are blocked but for the waits, which take them (pselect), so that
// a stop asked for just before a wait still ends it at once.

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/select.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>

#ifdef __linux__
#include <sys/inotify.h>
#endif

#include "platform/folder_watch.h"

namespace orvanex::host {

namespace {

// Set by the signal handler: the one thing a handler may safely do.
volatile sig_atomic_t stop_requested = 0;

// The signal mask of the waits: the program's own, with the stop signals let through.
sigset_t wait_mask;
bool wait_mask_set = false;

void OnStopSignal(int) { stop_requested = 1; }

constexpr int kPollMilliseconds = 100;

// Waits up to `milliseconds` (negative: no limit) for `fd` (-1: none) or one
// of `more` to be readable or a stop signal to come.
void WaitFor(int fd, int milliseconds, const std::vector<std::intptr_t>& more = {}, bool evenStopped = false) {
  if (stop_requested && !evenStopped) return;
  fd_set readable;
  FD_ZERO(&readable);
  if (fd >= 0 && fd < FD_SETSIZE) FD_SET(fd, &readable);
  int top = fd;
  for (std::intptr_t other : more) {
    if (other < 0 || other >= FD_SETSIZE) continue;
    FD_SET(static_cast<int>(other), &readable);
    top = std::max(top, static_cast<int>(other));
  }
  timespec limit{};
  if (milliseconds >= 0) {
    limit.tv_sec = milliseconds / 1000;
    limit.tv_nsec = static_cast<long>(milliseconds % 1000) * 1000000L;
  }
  sigset_t current;
  if (!wait_mask_set) ::sigprocmask(SIG_SETMASK, nullptr, &current);
  ::pselect(top + 1, top >= 0 ? &readable : nullptr, nullptr, nullptr,
            milliseconds >= 0 ? &limit : nullptr, wait_mask_set ? &wait_mask : &current);
}

}  // namespace

void FolderWatch::CloseOnSystem() {
  if (Handle != -1) ::close(static_cast<int>(Handle));
}

Status WatchFolder(FolderWatch& watch, const HostPath& folder) {
  DIR* dir = ::opendir(folder.Text().c_str());
  if (dir == nullptr) return Status::Failed(errno);
  ::closedir(dir);
  watch.Folder = folder;
#ifdef __linux__
  const int fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (fd >= 0) {
    if (::inotify_add_watch(fd, folder.Text().c_str(), IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF) >= 0) {
      watch.Handle = fd;
    } else {
      ::close(fd);
    }
  }
#endif
  return Status::Done();
}

bool IsWatchedBySystem(const FolderWatch& watch) { return watch.Handle != -1; }

void WaitForChange(const FolderWatch& watch, int milliseconds, const std::vector<std::intptr_t>& ends) {
  if (watch.Handle == -1) {
    WaitFor(-1, milliseconds < 0 ? kPollMilliseconds : std::min(milliseconds, kPollMilliseconds), ends);
    return;
  }
  const int fd = static_cast<int>(watch.Handle);
  WaitFor(fd, milliseconds, ends);
  // The events only wake the wait; the folder is listed afresh after it.
  alignas(8) char events[4096];
  while (::read(fd, events, sizeof events) > 0) {
  }
}

HostPath JoinHostPath(const HostPath& folder, std::string_view name) {
  std::string path = folder.Text();
  if (!path.empty() && path.back() != '/') path += '/';
  return HostPath(path + std::string(name));
}

Status IsHostFolder(const HostPath& hostPath) {
  struct stat info;
  if (::stat(hostPath.Text().c_str(), &info) != 0) return Status::Failed(errno);
  return S_ISDIR(info.st_mode) ? Status() : Status::Failed(ENOTDIR);
}

void WaitForEnds(const std::vector<std::intptr_t>& ends, int milliseconds) {
  WaitFor(-1, milliseconds, ends, true);
}

std::int64_t MonotonicMilliseconds() {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

void CatchStopRequests() {
  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no restart: a wait ends on the signal
  sigset_t stops;
  sigemptyset(&stops);
  // A closed terminal (SIGHUP) stops the bridge as a stop does: its doors end first.
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
    ::sigaction(signal, &action, nullptr);
    sigaddset(&stops, signal);
  }
  // A standard error that went away (a pipe whose reader ended) fails the
  // write, and ends nothing.
  ::signal(SIGPIPE, SIG_IGN);
  ::sigprocmask(SIG_BLOCK, &stops, &wait_mask);
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigdelset(&wait_mask, signal);
  wait_mask_set = true;
}

bool StopRequested() { return stop_requested != 0; }

// The process ends on its own once a stop is done.
void StopDone() {}

}  // namespace orvanex::host
