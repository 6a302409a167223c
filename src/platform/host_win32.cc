// The host layer on Windows. DOS names go to the ANSI file calls unchanged:
// drive letters, "\", case and padding blanks are Windows' own.

#include <fcntl.h>
#include <io.h>
#include <windows.h>
// The system's names for its ANSI calls would rename the layer's own.
#undef CreateFile
#undef DeleteFile
#undef ReplaceFile

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/host.h"
#include "platform/padding.h"
#ifdef ORVANEX_FAULT_INJECTION
#include "platform/faults.h"
#endif

namespace orvanex::host {
namespace {

HANDLE Native(const File& file) { return reinterpret_cast<HANDLE>(file.Handle); }

// Standard output in binary, so that a line end is CR LF and not CR CR LF.
const bool binary_console = [] {
  _setmode(_fileno(stdout), _O_BINARY);
  return true;
}();

// The name Windows is given: the DOS name without the blanks DOS pads its
// parts with, which Windows would keep as part of the name.
std::string HostNameOf(std::string_view dosName) { return DropPaddingOfEveryPart(dosName, "\\/"); }

// A file that could not be opened, and why.
File Failed(std::string name, DWORD error) {
  File file;
  file.HostPath = std::move(name);
  file.Error = static_cast<int>(error != 0 ? error : ERROR_FILE_NOT_FOUND);
  return file;
}

File Open(std::string_view dosName, DWORD access, DWORD disposition) {
  if (dosName.empty()) return File();
  const std::string name = HostNameOf(dosName);
#ifdef ORVANEX_FAULT_INJECTION
  const bool creates = disposition == CREATE_ALWAYS || disposition == OPEN_ALWAYS;
  if (creates) faults::BeforeCreate(name);
  if (creates && faults::Strikes("failcreate", name)) return Failed(name, ERROR_WRITE_FAULT);
  faults::BeforeOpen(name, (access & GENERIC_WRITE) != 0);
#endif
  HANDLE handle = ::CreateFileA(name.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return Failed(name, ::GetLastError());
#ifdef ORVANEX_FAULT_INJECTION
  faults::NoteOpen(reinterpret_cast<std::intptr_t>(handle), name, (access & GENERIC_WRITE) != 0,
                   creates);
#endif
  File file(reinterpret_cast<std::intptr_t>(handle));
  file.HostPath = name;
  return file;
}

constexpr std::int64_t kTicksPerSecond = 10000000;  // FILETIME counts 100 ns

// The position of a read or write `done` bytes past `offset`.
OVERLAPPED At(std::int64_t offset, std::size_t done) {
  OVERLAPPED at{};
  const std::uint64_t position = static_cast<std::uint64_t>(offset) + done;
  at.Offset = static_cast<DWORD>(position & 0xFFFFFFFF);
  at.OffsetHigh = static_cast<DWORD>(position >> 32);
  return at;
}

// One call moves at most 1 GiB.
DWORD Piece(std::size_t left) { return static_cast<DWORD>(std::min<std::size_t>(left, 1u << 30)); }

}  // namespace

std::string CommandTail(int, const char* const[]) {
  // The command line as typed, without the program's name (quoted or not).
  const char* line = ::GetCommandLineA();
  if (line == nullptr) return {};
  if (*line == '"') {
    ++line;
    while (*line != '\0' && *line != '"') ++line;
    if (*line == '"') ++line;
  } else {
    while (*line != '\0' && *line != ' ' && *line != '\t') ++line;
  }
  return std::string(line);
}

std::string ExecutablePath() {
  std::vector<char> buffer(MAX_PATH);
  for (;;) {
    const DWORD length =
        ::GetModuleFileNameA(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0) return {};
    if (length < buffer.size()) return std::string(buffer.data(), length);
    buffer.resize(buffer.size() * 2);
  }
}

std::optional<std::string> EnvironmentValue(std::string_view name) {
  char* block = ::GetEnvironmentStringsA();
  if (block == nullptr) return std::nullopt;
  std::optional<std::string> value;
  for (const char* entry = block; *entry != '\0'; entry += std::strlen(entry) + 1) {
    const std::string_view text(entry);
    if (text.size() > name.size() && text.substr(0, name.size()) == name &&
        text[name.size()] == '=') {
      value = std::string(text.substr(name.size() + 1));
      break;
    }
  }
  ::FreeEnvironmentStringsA(block);
  return value;
}

std::string_view HostLineEnd() { return "\r\n"; }

bool MapsDrives() { return false; }

bool SetCurrentFolder(std::string_view hostPath) {
  return ::SetCurrentDirectoryA(std::string(hostPath).c_str()) != 0;
}

Date Today() {
  SYSTEMTIME now;
  ::GetLocalTime(&now);
  return Date{now.wYear, now.wMonth, now.wDay};
}

bool File::Close() {
  if (Handle == -1) return false;
#ifdef ORVANEX_FAULT_INJECTION
  faults::NoteClose(Handle);
#endif
  const BOOL closed = ::CloseHandle(reinterpret_cast<HANDLE>(Handle));
  Handle = -1;
  return closed != 0;
}

File OpenForReading(std::string_view dosName) { return Open(dosName, GENERIC_READ, OPEN_EXISTING); }

File OpenHostPathForReading(std::string_view hostPath) {
  if (hostPath.empty()) return File();
  const std::string name(hostPath);
  HANDLE handle = ::CreateFileA(name.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return Failed(name, ::GetLastError());
#ifdef ORVANEX_FAULT_INJECTION
  faults::NoteOpen(reinterpret_cast<std::intptr_t>(handle), name);
#endif
  File file(reinterpret_cast<std::intptr_t>(handle));
  file.HostPath = name;
  return file;
}

// Windows keeps no configuration in a fixed place of the system's.
std::optional<std::string> SystemConfigurationFile() { return std::nullopt; }

File OpenForReadWrite(std::string_view dosName) {
  return Open(dosName, GENERIC_READ | GENERIC_WRITE, OPEN_EXISTING);
}

File OpenOrCreate(std::string_view dosName) {
  return Open(dosName, GENERIC_READ | GENERIC_WRITE, OPEN_ALWAYS);
}

bool IsReadOnlyFile(std::string_view dosName) {
  if (dosName.empty()) return false;
  const DWORD attributes = ::GetFileAttributesA(HostNameOf(dosName).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY) &&
         (attributes & FILE_ATTRIBUTE_READONLY);
}

File CreateFile(std::string_view dosName) {
  // A read-only file of that name makes the create fail, as on DOS (the check
  // is made here too, for systems that let a privileged user write it).
  if (IsReadOnlyFile(dosName)) return Failed(HostNameOf(dosName), ERROR_ACCESS_DENIED);
  return Open(dosName, GENERIC_READ | GENERIC_WRITE, CREATE_ALWAYS);
}

std::int64_t ReadAt(const File& file, std::int64_t offset, void* buffer, std::size_t size) {
  if (!file.IsOpen() || offset < 0) return -1;
#ifdef ORVANEX_FAULT_INJECTION
  if (faults::Strikes("failread", faults::NameOf(file.Handle))) {
    ::SetLastError(ERROR_READ_FAULT);
    return -1;
  }
#endif
  std::size_t done = 0;
  auto* bytes = static_cast<char*>(buffer);
  while (done < size) {
    OVERLAPPED at = At(offset, done);
    const DWORD piece = Piece(size - done);
    DWORD got = 0;
    if (!::ReadFile(Native(file), bytes + done, piece, &got, &at)) {
      if (::GetLastError() == ERROR_HANDLE_EOF) break;
      return -1;
    }
    if (got == 0) break;
    done += got;
  }
  return static_cast<std::int64_t>(done);
}

std::int64_t WriteAt(const File& file, std::int64_t offset, const void* data, std::size_t size) {
  if (!file.IsOpen() || offset < 0) return -1;
#ifdef ORVANEX_FAULT_INJECTION
  faults::BeforeFileChange("write", file.Handle);
  if (size > 0 && faults::Strikes("shortwrite", faults::NameOf(file.Handle))) size /= 2;
#endif
  std::size_t done = 0;
  const auto* bytes = static_cast<const char*>(data);
  while (done < size) {
    OVERLAPPED at = At(offset, done);
    const DWORD piece = Piece(size - done);
    DWORD put = 0;
    if (!::WriteFile(Native(file), bytes + done, piece, &put, &at)) {
      return done > 0 ? static_cast<std::int64_t>(done) : -1;
    }
    if (put == 0) break;
    done += put;
  }
  return static_cast<std::int64_t>(done);
}

CopyResult CopyContents(const File& from, const File& to) {
  if (!from.IsOpen()) return CopyResult::ReadFailed;
  if (!to.IsOpen()) return CopyResult::WriteFailed;
  return CopyContentsByPieces(from, to, 0);
}

// Windows writes a renamed file's data out in its own time.
void StartWriteBack(const File&, std::int64_t, std::size_t) {}

std::int64_t FileSize(const File& file) {
  LARGE_INTEGER size;
#ifdef ORVANEX_FAULT_INJECTION
  if (file.IsOpen() && faults::Strikes("failsize", faults::NameOf(file.Handle))) {
    ::SetLastError(ERROR_READ_FAULT);
    return -1;
  }
#endif
  if (!file.IsOpen() || !::GetFileSizeEx(Native(file), &size)) return -1;
  return size.QuadPart;
}

std::optional<FileStamp> GetFileStamp(const File& file) {
  FILETIME written;
#ifdef ORVANEX_FAULT_INJECTION
  if (file.IsOpen() && faults::Strikes("failtime", faults::NameOf(file.Handle))) {
    ::SetLastError(ERROR_READ_FAULT);
    return std::nullopt;
  }
#endif
  if (!file.IsOpen() || !::GetFileTime(Native(file), nullptr, nullptr, &written))
    return std::nullopt;
  // Local time with the daylight-saving offset of the file's own date, not of
  // today's (as FileTimeToLocalFileTime would give).
  SYSTEMTIME universal;
  SYSTEMTIME parts;
  if (!::FileTimeToSystemTime(&written, &universal) ||
      !::SystemTimeToTzSpecificLocalTime(nullptr, &universal, &parts)) {
    return std::nullopt;
  }
  const std::int64_t ticks =
      (static_cast<std::int64_t>(written.dwHighDateTime) << 32) | written.dwLowDateTime;
  FileStamp stamp;
  stamp.Year = parts.wYear;
  stamp.Month = parts.wMonth;
  stamp.Day = parts.wDay;
  stamp.Hour = parts.wHour;
  stamp.Minute = parts.wMinute;
  stamp.Seconds = ticks / kTicksPerSecond;
  stamp.Nanoseconds = (ticks % kTicksPerSecond) * 100;
  return stamp;
}

bool SetFileStamp(const File& file, const FileStamp& stamp) {
  if (!file.IsOpen()) return false;
#ifdef ORVANEX_FAULT_INJECTION
  faults::BeforeFileChange("settime", file.Handle);
#endif
  const std::int64_t ticks = stamp.Seconds * kTicksPerSecond + stamp.Nanoseconds / 100;
  FILETIME time;
  time.dwLowDateTime = static_cast<DWORD>(ticks & 0xFFFFFFFF);
  time.dwHighDateTime = static_cast<DWORD>(ticks >> 32);
  return ::SetFileTime(Native(file), nullptr, &time, &time) != 0;
}

File CreateCopyDestination(const File& source, std::string_view dosName, bool& isSource) {
  isSource = false;
  if (dosName.empty()) return File();
  HANDLE other = ::CreateFileA(HostNameOf(dosName).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE,
                               nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (other != INVALID_HANDLE_VALUE) {
    BY_HANDLE_FILE_INFORMATION a;
    BY_HANDLE_FILE_INFORMATION b;
    isSource = source.IsOpen() && ::GetFileInformationByHandle(Native(source), &a) &&
               ::GetFileInformationByHandle(other, &b) &&
               a.dwVolumeSerialNumber == b.dwVolumeSerialNumber &&
               a.nFileIndexHigh == b.nFileIndexHigh && a.nFileIndexLow == b.nFileIndexLow;
    ::CloseHandle(other);
    if (isSource) return File();
  }
  return CreateFile(dosName);
}

std::string ErrorText(int error) {
  char text[512];
  DWORD length =
      ::FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                       static_cast<DWORD>(error), 0, text, sizeof text, nullptr);
  // The system's message ends with a line end and often a full stop.
  while (length > 0 && (text[length - 1] == '\r' || text[length - 1] == '\n' ||
                        text[length - 1] == ' ' || text[length - 1] == '.')) {
    --length;
  }
  if (length == 0) return "error " + std::to_string(error);
  return std::string(text, length);
}

int LastError() { return static_cast<int>(::GetLastError()); }

bool IsAbsence(int error) {
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

std::string AbsoluteHostPath(std::string_view hostPath) {
  if (hostPath.empty()) return {};
  const std::string name(hostPath);
  std::vector<char> buffer(MAX_PATH);
  for (;;) {
    const DWORD length =
        ::GetFullPathNameA(name.c_str(), static_cast<DWORD>(buffer.size()), buffer.data(), nullptr);
    if (length == 0) return name;
    if (length < buffer.size()) return std::string(buffer.data(), length);
    buffer.resize(length + 1);
  }
}

std::string HostPathOf(std::string_view dosName) {
  if (dosName.empty()) return {};
  return AbsoluteHostPath(HostNameOf(dosName));
}

namespace {

HANDLE log_handle = INVALID_HANDLE_VALUE;  // the log, when one is open

}  // namespace

bool OpenLog(std::string_view hostPath, std::string& why) {
  const std::string name(hostPath);
  HANDLE handle = ::CreateFileA(name.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    why = ErrorText(static_cast<int>(::GetLastError()));
    return false;
  }
  log_handle = handle;
  return true;
}

void Log(std::string_view text) {
  if (log_handle == INVALID_HANDLE_VALUE) return;
  SYSTEMTIME now;
  ::GetLocalTime(&now);
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, "%04u-%02u-%02u %02u:%02u:%02u ", now.wYear, now.wMonth,
                now.wDay, now.wHour, now.wMinute, now.wSecond);
  char folder[MAX_PATH * 4];
  const DWORD length = ::GetCurrentDirectoryA(sizeof folder, folder);
  std::string line = stamp;
  if (length > 0 && length < sizeof folder) line.append(folder, length);
  line += ' ';
  line += text;
  line += "\r\n";
  // One write a line: appended data of several nodes never mixes.
  DWORD put = 0;
  ::WriteFile(log_handle, line.data(), static_cast<DWORD>(line.size()), &put, nullptr);
}

bool SyncFile(const File& file) {
  if (!file.IsOpen()) return false;
#ifdef ORVANEX_FAULT_INJECTION
  faults::BeforeFileChange("sync", file.Handle);
  if (faults::Strikes("failsync", faults::NameOf(file.Handle))) {
    ::SetLastError(ERROR_WRITE_FAULT);
    return false;
  }
#endif
  const bool flushed = ::FlushFileBuffers(Native(file)) != 0;
#ifdef ORVANEX_FAULT_INJECTION
  if (flushed) faults::AfterSync(file.Handle);
#endif
  return flushed;
}

// Windows has no call that writes out a folder; its renames are written
// through instead.
bool SyncFolderOf(std::string_view) { return true; }

bool DeleteFile(std::string_view dosName) {
  if (dosName.empty()) return false;
  const std::string name = HostNameOf(dosName);
#ifdef ORVANEX_FAULT_INJECTION
  faults::BeforeNameChange("delete", name);
#endif
  const bool deleted = ::DeleteFileA(name.c_str()) != 0;
#ifdef ORVANEX_FAULT_INJECTION
  if (deleted) faults::AfterDelete(name);
#endif
  return deleted;
}

bool ReplaceFile(std::string_view from, std::string_view to) {
  if (from.empty() || to.empty()) return false;
  const std::string target = HostNameOf(to);
  const std::string source = HostNameOf(from);
#ifdef ORVANEX_FAULT_INJECTION
  faults::BeforeNameChange("rename", source, target);
  if (faults::Strikes("failrename", target)) {
    ::SetLastError(ERROR_WRITE_FAULT);
    return false;
  }
#endif
  const bool moved = ::MoveFileExA(source.c_str(), target.c_str(),
                                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
#ifdef ORVANEX_FAULT_INJECTION
  if (moved) faults::AfterRename(source, target, true);
#endif
  return moved;
}

#ifdef ORVANEX_FAULT_INJECTION
void faults::CloseForPowerLoss(std::intptr_t handle) {
  ::CloseHandle(reinterpret_cast<HANDLE>(handle));
}
#endif

}  // namespace orvanex::host
