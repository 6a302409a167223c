// Child processes on Windows: CreateProcess with the program's exact path
// and a command line quoted as the C runtime splits it, no command shell; the
// child's output goes into files of the temporary folder deleted on close.

#include <windows.h>

#include <algorithm>
#include <cstdint>

#include "platform/host.h"
#include "platform/process.h"
#include "platform/queue_folder.h"

namespace orvanex::host {

namespace {

// One argument as the C runtime reads it back: quoted when it holds a blank,
// a tab or a quote, or is empty; the backslashes before a quote doubled.
std::string Quoted(const std::string& argument) {
  if (!argument.empty() && argument.find_first_of(" \t\"") == std::string::npos) return argument;
  std::string quoted = "\"";
  std::size_t backslashes = 0;
  for (char c : argument) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    if (c == '"') backslashes = backslashes * 2 + 1;
    quoted.append(backslashes, '\\');
    backslashes = 0;
    quoted += c;
  }
  quoted.append(backslashes * 2, '\\');
  quoted += '"';
  return quoted;
}

// An inheritable copy of a handle of this process; none for none.
HANDLE Inheritable(HANDLE handle) {
  HANDLE copy = nullptr;
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE ||
      !::DuplicateHandle(::GetCurrentProcess(), handle, ::GetCurrentProcess(), &copy, 0, TRUE,
                         DUPLICATE_SAME_ACCESS)) {
    return nullptr;
  }
  return copy;
}

// A file of this process's alone, in the temporary folder, deleted when
// the last handle of it closes. INVALID_HANDLE_VALUE when it cannot be had.
HANDLE UnnamedFile() {
  char folder[MAX_PATH + 1];
  char path[MAX_PATH + 16];
  const DWORD length = ::GetTempPathA(sizeof folder, folder);
  if (length == 0 || length > MAX_PATH || ::GetTempFileNameA(folder, "orv", 0, path) == 0) {
    return INVALID_HANDLE_VALUE;
  }
  return ::CreateFileA(
      path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
      nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
}

// A start that failed at `step` with the system's `error`.
Started FailedStart(StartStep step, DWORD error) {
  return Started{Child(), Status::Failed(static_cast<int>(error)), step};
}

}  // namespace

void Child::CloseOnSystem() {
  // Ended is the process handle itself, closed with it.
  for (std::intptr_t handle : {Handle, Output, Errors}) {
    if (handle != -1) ::CloseHandle(reinterpret_cast<HANDLE>(handle));
  }
  Handle = Output = Errors = Ended = -1;
}

Started StartProgram(const HostPath& program, const CommandLine& commandLine,
                     const HostPath& folder, const FileLock* lock) {
  Child child;
  HANDLE output = UnnamedFile();
  HANDLE errors = output == INVALID_HANDLE_VALUE ? INVALID_HANDLE_VALUE : UnnamedFile();
  if (output == INVALID_HANDLE_VALUE || errors == INVALID_HANDLE_VALUE) {
    const DWORD error = ::GetLastError();
    if (output != INVALID_HANDLE_VALUE) ::CloseHandle(output);
    return FailedStart(StartStep::OutputFiles, error);
  }
  child.Output = reinterpret_cast<std::intptr_t>(output);
  child.Errors = reinterpret_cast<std::intptr_t>(errors);
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE input = ::CreateFileA("NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                               OPEN_EXISTING, 0, nullptr);
  // The child's copies, inheritable; this process closes them once it started.
  HANDLE childOutput = Inheritable(output);
  HANDLE childErrors = Inheritable(errors);
  HANDLE childLock = lock != nullptr && lock->Held()
                         ? Inheritable(reinterpret_cast<HANDLE>(lock->Handle))
                         : nullptr;

  // The door reads its command line as it stands (as DOS gives a tail), so
  // the tail goes after the program's path untouched.
  std::string line = Quoted(program.Text());
  if (commandLine.Tail) {
    line += *commandLine.Tail;
  } else {
    for (const std::string& argument : commandLine.Words) line += " " + Quoted(argument);
  }
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = input == INVALID_HANDLE_VALUE ? nullptr : input;
  startup.hStdOutput = childOutput;
  startup.hStdError = childErrors;
  PROCESS_INFORMATION process{};
  // No console and a process group of its own: no Ctrl-C, Ctrl-Break or
  // closing of this process's console reaches the child, which ends its run
  // and is answered.
  const BOOL started = childOutput != nullptr && childErrors != nullptr &&
                       ::CreateProcessA(program.Text().c_str(), line.data(), nullptr, nullptr, TRUE,
                                        DETACHED_PROCESS | CREATE_NEW_PROCESS_GROUP, nullptr,
                                        folder.Text().c_str(), &startup, &process);
  const DWORD startError = ::GetLastError();
  // The child has its own copies now; this process keeps none (so that no
  // later child inherits them).
  for (HANDLE copy : {childOutput, childErrors, childLock}) {
    if (copy != nullptr) ::CloseHandle(copy);
  }
  if (input != INVALID_HANDLE_VALUE) ::CloseHandle(input);
  // CreateProcess enters the folder and runs the program in one step.
  if (!started) return FailedStart(StartStep::RunInFolder, startError);
  ::CloseHandle(process.hThread);
  child.Handle = reinterpret_cast<std::intptr_t>(process.hProcess);
  child.Ended = child.Handle;
  return Started{std::move(child), Status::Done(), StartStep::Run};
}

std::optional<ChildEnd> ChildEnded(Child& child) {
  if (!child.IsRunning()) return std::nullopt;
  HANDLE process = reinterpret_cast<HANDLE>(child.Handle);
  if (::WaitForSingleObject(process, 0) == WAIT_TIMEOUT) return std::nullopt;
  DWORD code = 127;
  if (!::GetExitCodeProcess(process, &code)) code = 127;
  ::CloseHandle(process);
  child.Handle = child.Ended = -1;
  return ChildEnd{static_cast<int>(code), 0};
}

Result<Captured> ReadCaptured(std::intptr_t file, std::size_t limit) {
  Captured captured;
  HANDLE handle = reinterpret_cast<HANDLE>(file);
  std::size_t have = 0;
  captured.Bytes.resize(std::min<std::size_t>(limit + 1, 64 * 1024));
  while (true) {
    if (have == captured.Bytes.size()) {
      if (have > limit) break;
      captured.Bytes.resize(std::min(limit + 1, have * 2));
    }
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(have & 0xFFFFFFFFu);
    at.OffsetHigh = static_cast<DWORD>(static_cast<std::uint64_t>(have) >> 32);
    DWORD got = 0;
    if (!::ReadFile(handle, captured.Bytes.data() + have,
                    static_cast<DWORD>(captured.Bytes.size() - have), &got, &at)) {
      const DWORD error = ::GetLastError();
      if (error == ERROR_HANDLE_EOF) break;
      return Result<Captured>::Failed(static_cast<int>(error));
    }
    if (got == 0) break;
    have += got;
  }
  captured.Cut = have > limit;
  captured.Bytes.resize(std::min(have, limit));
  return Result<Captured>::Done(std::move(captured));
}

std::string FolderKey(const HostPath& hostPath) {
  // The folder's volume and file index: one folder, whatever name reaches it
  // (its short name, a junction, a share of it).
  HANDLE folder = ::CreateFileA(hostPath.Text().c_str(), FILE_READ_ATTRIBUTES,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (folder != INVALID_HANDLE_VALUE) {
    BY_HANDLE_FILE_INFORMATION info;
    const bool known = ::GetFileInformationByHandle(folder, &info) != 0;
    ::CloseHandle(folder);
    if (known) {
      return std::to_string(info.dwVolumeSerialNumber) + ":" +
             std::to_string((static_cast<unsigned long long>(info.nFileIndexHigh) << 32) |
                            info.nFileIndexLow);
    }
  }
  char full[MAX_PATH * 4];
  const DWORD size = ::GetFullPathNameA(hostPath.Text().c_str(), sizeof full, full, nullptr);
  std::string path = size > 0 && size < sizeof full ? std::string(full, size) : hostPath.Text();
  // Each part without the dots and blanks Windows drops at its end, in one case.
  std::string key;
  std::string part;
  const auto addPart = [&] {
    if (part.find_first_not_of('.') != std::string::npos) {
      while (!part.empty() && (part.back() == '.' || part.back() == ' ')) part.pop_back();
    }
    for (char& c : part) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
    key += part;
    part.clear();
  };
  for (char c : path) {
    if (c == '\\' || c == '/') {
      addPart();
      key += '\\';
    } else {
      part += c;
    }
  }
  addPart();
  if (key.size() > 3 && key.back() == '\\') key.pop_back();
  return key;
}

bool SetEnvironmentValue(const std::string& name, const std::string& value) {
  return ::SetEnvironmentVariableA(name.c_str(), value.c_str()) != 0;
}

bool IsRunnable(const HostPath& hostPath) {
  const DWORD attributes = ::GetFileAttributesA(hostPath.Text().c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

long ProcessId() { return static_cast<long>(::GetCurrentProcessId()); }

HostPath ProgramBesideThisOne(Host& host, const std::string& name) {
  const std::string self = host.ExecutablePath().Text();
  const std::size_t slash = self.find_last_of("\\/");
  if (slash == std::string::npos) return HostPath();
  return HostPath(self.substr(0, slash + 1) + name + ".exe");
}

}  // namespace orvanex::host
