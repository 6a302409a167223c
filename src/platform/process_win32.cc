// Child processes on Windows: CreateProcess with the program's exact path
// and a command line quoted as the C runtime splits it, no command shell.

#include <windows.h>

#include "platform/host.h"
#include "platform/process.h"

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

std::string SystemMessage(DWORD error) { return ErrorText(static_cast<int>(error)); }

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

}  // namespace

Child StartProgram(const std::string& program, const CommandLine& commandLine,
                   const std::string& folder, const std::string& outputPath, std::string& why) {
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE output = ::CreateFileA(outputPath.c_str(), GENERIC_WRITE,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, &inherit,
                                CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (output == INVALID_HANDLE_VALUE) {
    why = "cannot create " + outputPath + ": " + SystemMessage(::GetLastError());
    return Child();
  }
  HANDLE input = ::CreateFileA("NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                               OPEN_EXISTING, 0, nullptr);
  HANDLE error = Inheritable(::GetStdHandle(STD_ERROR_HANDLE));

  // The door reads its command line as it stands (as DOS gives a tail), so
  // the tail goes after the program's path untouched.
  std::string line = Quoted(program);
  if (commandLine.Tail) {
    line += *commandLine.Tail;
  } else {
    for (const std::string& argument : commandLine.Words) line += " " + Quoted(argument);
  }
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = input == INVALID_HANDLE_VALUE ? nullptr : input;
  startup.hStdOutput = output;
  startup.hStdError = error;
  PROCESS_INFORMATION process{};
  // A process group of its own: the Ctrl-C that asks this process to stop
  // does not reach the child, which ends its run and is answered.
  const BOOL started = ::CreateProcessA(program.c_str(), line.data(), nullptr, nullptr, TRUE,
                                        CREATE_NEW_PROCESS_GROUP, nullptr, folder.c_str(), &startup,
                                        &process);
  const DWORD startError = ::GetLastError();
  // The child has its own copies now; this process keeps none (so that no
  // later child inherits them).
  ::CloseHandle(output);
  if (input != INVALID_HANDLE_VALUE) ::CloseHandle(input);
  if (error != nullptr) ::CloseHandle(error);
  if (!started) {
    why = "cannot run " + program + " in " + folder + ": " + SystemMessage(startError);
    return Child();
  }
  ::CloseHandle(process.hThread);
  return Child{reinterpret_cast<std::intptr_t>(process.hProcess)};
}

std::optional<int> ChildEnded(Child& child) {
  if (!child.IsRunning()) return std::nullopt;
  HANDLE process = reinterpret_cast<HANDLE>(child.Handle);
  if (::WaitForSingleObject(process, 0) == WAIT_TIMEOUT) return std::nullopt;
  DWORD code = 127;
  if (!::GetExitCodeProcess(process, &code)) code = 127;
  ::CloseHandle(process);
  child.Handle = -1;
  return static_cast<int>(code);
}

std::string FolderKey(const std::string& hostPath) {
  char full[MAX_PATH * 4];
  const DWORD size = ::GetFullPathNameA(hostPath.c_str(), sizeof full, full, nullptr);
  std::string path = size > 0 && size < sizeof full ? std::string(full, size) : hostPath;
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

std::string ProgramBesideThisOne(const std::string& name) {
  const std::string self = ExecutablePath();
  const std::size_t slash = self.find_last_of("\\/");
  if (slash == std::string::npos) return {};
  return self.substr(0, slash + 1) + name + ".exe";
}

}  // namespace orvanex::host
