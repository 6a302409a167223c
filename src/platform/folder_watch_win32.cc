// Watching a folder on Windows: a change notification of the folder's names
// (a poll with sleeps where the system gives none), the same on every
// version from XP on; Ctrl-C, Ctrl-Break and the closing of the console ask
// for the stop.

#include <windows.h>

#include <algorithm>
#include <vector>

#include "platform/folder_watch.h"

namespace orvanex::host {

namespace {

// Set by the console's control handler, which runs on a thread of its own;
// the event wakes a wait. The second event is set once the stop is done.
volatile LONG stop_requested = 0;
HANDLE stop_event = nullptr;
HANDLE stopped_event = nullptr;

constexpr int kPollMilliseconds = 100;
constexpr int kSleepStepMilliseconds = 20;

BOOL WINAPI OnControl(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
      ::InterlockedExchange(&stop_requested, 1);
      if (stop_event != nullptr) ::SetEvent(stop_event);
      return TRUE;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      // Windows ends the process once this returns: the running doors are
      // given the time the system allows to end and be answered.
      ::InterlockedExchange(&stop_requested, 1);
      if (stop_event != nullptr) ::SetEvent(stop_event);
      if (stopped_event != nullptr)
        ::WaitForSingleObject(stopped_event, event == CTRL_CLOSE_EVENT ? 4500 : 15000);
      return TRUE;
    default:
      return FALSE;
  }
}

// Sleeps for `milliseconds`, or less when a stop is asked for.
void SleepUnlessStopped(int milliseconds) {
  for (int left = milliseconds; left > 0 && !StopRequested(); left -= kSleepStepMilliseconds) {
    ::Sleep(static_cast<DWORD>(std::min(left, kSleepStepMilliseconds)));
  }
}

}  // namespace

void FolderWatch::CloseOnSystem() {
  if (Handle != -1) ::FindCloseChangeNotification(reinterpret_cast<HANDLE>(Handle));
}

Status WatchFolder(FolderWatch& watch, const HostPath& folder) {
  if (const Status folderTest = IsHostFolder(folder); !folderTest) return folderTest;
  watch.Folder = folder;
  HANDLE change =
      ::FindFirstChangeNotificationA(folder.Text().c_str(), FALSE, FILE_NOTIFY_CHANGE_FILE_NAME);
  watch.Handle = change == INVALID_HANDLE_VALUE ? -1 : reinterpret_cast<std::intptr_t>(change);
  return Status::Done();
}

bool IsWatchedBySystem(const FolderWatch& watch) { return watch.Handle != -1; }

void WaitForChange(const FolderWatch& watch, int milliseconds,
                   const std::vector<std::intptr_t>& ends) {
  if (StopRequested()) return;
  // The stop, the folder's change and the children's ends, as many as one wait takes.
  std::vector<HANDLE> handles;
  if (stop_event != nullptr) handles.push_back(stop_event);
  HANDLE change = watch.Handle == -1 ? nullptr : reinterpret_cast<HANDLE>(watch.Handle);
  if (change != nullptr) handles.push_back(change);
  for (std::intptr_t end : ends) {
    if (end != -1 && handles.size() < MAXIMUM_WAIT_OBJECTS)
      handles.push_back(reinterpret_cast<HANDLE>(end));
  }
  int wait = milliseconds < 0 ? kPollMilliseconds : milliseconds;
  if (change == nullptr) wait = std::min(wait, kPollMilliseconds);
  if (handles.empty()) return SleepUnlessStopped(wait);
  const DWORD woke = ::WaitForMultipleObjects(static_cast<DWORD>(handles.size()), handles.data(),
                                              FALSE, static_cast<DWORD>(wait));
  // The notification is asked for again at once: a change while the folder
  // is looked at wakes the next wait.
  if (change != nullptr && woke >= WAIT_OBJECT_0 && woke < WAIT_OBJECT_0 + handles.size() &&
      handles[woke - WAIT_OBJECT_0] == change) {
    ::FindNextChangeNotification(change);
  }
}

void WaitForEnds(const std::vector<std::intptr_t>& ends, int milliseconds) {
  // The children's process handles, as many as one wait takes.
  std::vector<HANDLE> handles;
  for (std::intptr_t end : ends) {
    if (end != -1 && handles.size() < MAXIMUM_WAIT_OBJECTS)
      handles.push_back(reinterpret_cast<HANDLE>(end));
  }
  if (handles.empty()) {
    ::Sleep(static_cast<DWORD>(std::max(milliseconds, 0)));
    return;
  }
  ::WaitForMultipleObjects(static_cast<DWORD>(handles.size()), handles.data(), FALSE,
                           static_cast<DWORD>(std::max(milliseconds, 0)));
}

std::int64_t MonotonicMilliseconds() {
  // The performance counter, which every Windows from XP on has and which
  // does not wrap as GetTickCount does after 49 days.
  LARGE_INTEGER frequency;
  LARGE_INTEGER count;
  if (!::QueryPerformanceFrequency(&frequency) || frequency.QuadPart <= 0 ||
      !::QueryPerformanceCounter(&count)) {
    return static_cast<std::int64_t>(::GetTickCount());
  }
  return count.QuadPart / frequency.QuadPart * 1000 +
         count.QuadPart % frequency.QuadPart * 1000 / frequency.QuadPart;
}

HostPath JoinHostPath(const HostPath& folder, std::string_view name) {
  std::string path = folder.Text();
  if (!path.empty() && path.back() != '\\' && path.back() != '/' && path.back() != ':')
    path += '\\';
  return HostPath(path + std::string(name));
}

Status IsHostFolder(const HostPath& hostPath) {
  const DWORD attributes = ::GetFileAttributesA(hostPath.Text().c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES)
    return Status::Failed(static_cast<int>(::GetLastError()));
  return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? Status() : Status::Failed(ERROR_DIRECTORY);
}

void CatchStopRequests() {
  stop_event = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
  stopped_event = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
  ::SetConsoleCtrlHandler(OnControl, TRUE);
}

void StopDone() {
  if (stopped_event != nullptr) ::SetEvent(stopped_event);
}

bool StopRequested() { return ::InterlockedCompareExchange(&stop_requested, 0, 0) != 0; }

}  // namespace orvanex::host
