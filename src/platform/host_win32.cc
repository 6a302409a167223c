// The host layer on Windows. DOS names go to the ANSI file calls as Windows
// takes them ("\" and case are Windows' own), without the blanks DOS pads
// names with; a drive letter is the Windows drive, or the Windows folder its
// ORVANEX_DRIVE_X variable names.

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

#include "platform/dos_names_win32.h"
#include "platform/host.h"
#include "platform/padding.h"

namespace orvanex::host {
namespace {

HANDLE Native(const File& file) { return reinterpret_cast<HANDLE>(file.Handle); }

// A file that could not be opened, and why.
File Failed(std::string name, DWORD error) {
  File file;
  file.Path = HostPath(std::move(name));
  file.Error = static_cast<int>(error != 0 ? error : ERROR_FILE_NOT_FOUND);
  return file;
}

Status LastFailure() { return Status::Failed(static_cast<int>(::GetLastError())); }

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

class Win32Host final : public Host {
 public:
  Win32Host() {
    // Standard output in binary, so that a line end is CR LF and not CR CR LF.
    _setmode(_fileno(stdout), _O_BINARY);
  }

  HostPath ExecutablePath() override {
    std::vector<char> buffer(MAX_PATH);
    for (;;) {
      const DWORD length =
          ::GetModuleFileNameA(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
      if (length == 0) return HostPath();
      if (length < buffer.size()) return HostPath(std::string(buffer.data(), length));
      buffer.resize(buffer.size() * 2);
    }
  }

  std::optional<std::string> EnvironmentValue(std::string_view name) override {
    char* block = ::GetEnvironmentStringsA();
    if (block == nullptr) return std::nullopt;
    std::optional<std::string> value;
    for (const char* entry = block; *entry != '\0'; entry += std::strlen(entry) + 1) {
      value = ValueOfEntry(entry, name);
      if (value) break;
    }
    ::FreeEnvironmentStringsA(block);
    return value;
  }

  bool SetCurrentFolder(const HostPath& hostPath) override {
    return ::SetCurrentDirectoryA(hostPath.Text().c_str()) != 0;
  }

  Date Today() override {
    SYSTEMTIME now;
    ::GetLocalTime(&now);
    return Date{now.wYear, now.wMonth, now.wDay};
  }

  std::string LocalTimeNow() override {
    SYSTEMTIME now;
    ::GetLocalTime(&now);
    return LogTimeText(now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond);
  }

  std::string_view LineEnd() override { return "\r\n"; }

  // DOS names are Windows names, a drive variable or not.
  bool MapsDrives() override { return false; }

  // Windows keeps no configuration in a fixed place of the system's.
  std::optional<HostPath> SystemConfigurationFile() override { return std::nullopt; }

  std::string ErrorText(int error) override {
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

  bool IsAbsence(int error) override {
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
  }

  void WriteOutput(std::string_view bytes) override {
    std::fwrite(bytes.data(), 1, bytes.size(), stdout);
  }

  void FlushOutput() override { std::fflush(stdout); }

  void WriteErrorLine(std::string_view line) override {
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fputc('\n', stderr);  // a text stream: CR LF
  }

  std::optional<HostPath> HostName(DosName dosName) override {
    auto name = Mapped(dosName.Text());
    if (!name) return std::nullopt;
    return HostPath(std::move(*name));
  }

  char UnmappedDrive(DosName dosName) override {
    return IsUnmappedWindowsDrive(DriveFolder(dosName.Text())) ? DriveLetter(dosName.Text()) : 0;
  }

  HostPath AbsoluteHostPath(const HostPath& hostPath) override {
    if (hostPath.Empty()) return HostPath();
    const std::string& name = hostPath.Text();
    std::vector<char> buffer(MAX_PATH);
    for (;;) {
      const DWORD length = ::GetFullPathNameA(name.c_str(), static_cast<DWORD>(buffer.size()),
                                              buffer.data(), nullptr);
      if (length == 0) return hostPath;
      if (length < buffer.size()) return HostPath(std::string(buffer.data(), length));
      buffer.resize(length + 1);
    }
  }

  File Open(DosName dosName, OpenMode mode) override {
    const auto name = Mapped(dosName.Text());
    if (!name) return File();
    switch (mode) {
      case OpenMode::Read:
        return OpenHost(*name, GENERIC_READ, OPEN_EXISTING);
      case OpenMode::ReadWrite:
        return OpenHost(*name, GENERIC_READ | GENERIC_WRITE, OPEN_EXISTING);
      case OpenMode::OpenOrMake:
        return OpenHost(*name, GENERIC_READ | GENERIC_WRITE, OPEN_ALWAYS);
      case OpenMode::Create:
        break;
    }
    // A read-only file of that name makes the create fail, as on DOS (the
    // check is made here too, for systems that let a privileged user write it).
    if (IsReadOnlyFile(dosName)) return Failed(*name, ERROR_ACCESS_DENIED);
    return OpenHost(*name, GENERIC_READ | GENERIC_WRITE, CREATE_ALWAYS);
  }

  File OpenHostPathForReading(const HostPath& hostPath) override {
    if (hostPath.Empty()) return File();
    // Shared for deleting too: a file the bridge reads (a request) may be
    // taken back by its DOS side meanwhile, and that delete must not fail
    // for the bridge's open.
    return OpenHost(hostPath.Text(), GENERIC_READ, OPEN_EXISTING, FILE_SHARE_DELETE);
  }

  File OpenHostPathForAppending(const HostPath& hostPath) override {
    return OpenHost(hostPath.Text(), FILE_APPEND_DATA, OPEN_ALWAYS);
  }

  bool IsReadOnlyFile(DosName dosName) override {
    const auto name = Mapped(dosName.Text());
    if (!name) return false;
    const DWORD attributes = ::GetFileAttributesA(name->c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY) &&
           (attributes & FILE_ATTRIBUTE_READONLY);
  }

  bool IsSameFile(const File& file, DosName dosName) override {
    const auto name = Mapped(dosName.Text());
    if (!name || !file.IsOpen()) return false;
    HANDLE other = ::CreateFileA(name->c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                 OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (other == INVALID_HANDLE_VALUE) return false;
    BY_HANDLE_FILE_INFORMATION a;
    BY_HANDLE_FILE_INFORMATION b;
    const bool same = ::GetFileInformationByHandle(Native(file), &a) &&
                      ::GetFileInformationByHandle(other, &b) &&
                      a.dwVolumeSerialNumber == b.dwVolumeSerialNumber &&
                      a.nFileIndexHigh == b.nFileIndexHigh && a.nFileIndexLow == b.nFileIndexLow;
    ::CloseHandle(other);
    return same;
  }

  bool IsFolder(DosName dosName) override {
    const auto name = Mapped(dosName.Text());
    if (!name) return false;
    const DWORD attributes = ::GetFileAttributesA(name->c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
  }

  Status Close(File& file) override {
    if (!file.IsOpen()) return Status::Failed(ERROR_INVALID_HANDLE);
    const BOOL closed = ::CloseHandle(Native(file));
    file.Handle = -1;
    return closed ? Status{} : LastFailure();
  }

  IoResult ReadAt(const File& file, std::int64_t offset, void* buffer, std::size_t size) override {
    if (!file.IsOpen() || offset < 0) return IoResult::Failed(ERROR_INVALID_HANDLE);
    std::size_t done = 0;
    auto* bytes = static_cast<char*>(buffer);
    while (done < size) {
      OVERLAPPED at = At(offset, done);
      const DWORD piece = Piece(size - done);
      DWORD got = 0;
      if (!::ReadFile(Native(file), bytes + done, piece, &got, &at)) {
        const DWORD error = ::GetLastError();
        if (error == ERROR_HANDLE_EOF) break;
        return IoResult::Failed(static_cast<int>(error));
      }
      if (got == 0) break;
      done += got;
    }
    return IoResult::Done(static_cast<std::int64_t>(done));
  }

  IoResult WriteAt(const File& file, std::int64_t offset, const void* data,
                   std::size_t size) override {
    if (!file.IsOpen() || offset < 0) return IoResult::Failed(ERROR_INVALID_HANDLE);
    std::size_t done = 0;
    const auto* bytes = static_cast<const char*>(data);
    while (done < size) {
      OVERLAPPED at = At(offset, done);
      const DWORD piece = Piece(size - done);
      DWORD put = 0;
      if (!::WriteFile(Native(file), bytes + done, piece, &put, &at)) {
        const int error = static_cast<int>(::GetLastError());
        // Some bytes stored are a short write, the count of them; none, a
        // failure with the system's reason.
        if (done == 0) return IoResult::Failed(error);
        return IoResult::Done(static_cast<std::int64_t>(done));
      }
      if (put == 0) break;
      done += put;
    }
    return IoResult::Done(static_cast<std::int64_t>(done));
  }

  IoResult Append(const File& file, std::string_view bytes) override {
    if (!file.IsOpen()) return IoResult::Failed(ERROR_INVALID_HANDLE);
    DWORD put = 0;
    if (!::WriteFile(Native(file), bytes.data(), static_cast<DWORD>(bytes.size()), &put, nullptr)) {
      return IoResult::Failed(static_cast<int>(::GetLastError()));
    }
    return IoResult::Done(put);
  }

  CopyResult CopyContents(const File& from, const File& to) override {
    if (!from.IsOpen()) return CopyResult{CopyResult::ReadFailed, ERROR_INVALID_HANDLE};
    if (!to.IsOpen()) return CopyResult{CopyResult::WriteFailed, ERROR_INVALID_HANDLE};
    return CopyContentsByPieces(*this, from, to, 0);
  }

  // Windows writes a renamed file's data out in its own time.
  void StartWriteBack(const File&, std::int64_t, std::size_t) override {}

  IoResult FileSize(const File& file) override {
    LARGE_INTEGER size;
    if (!file.IsOpen()) return IoResult::Failed(ERROR_INVALID_HANDLE);
    if (!::GetFileSizeEx(Native(file), &size)) {
      return IoResult::Failed(static_cast<int>(::GetLastError()));
    }
    return IoResult::Done(size.QuadPart);
  }

  StampResult GetFileStamp(const File& file) override {
    FILETIME written;
    if (!file.IsOpen()) return StampResult::Failed(ERROR_INVALID_HANDLE);
    if (!::GetFileTime(Native(file), nullptr, nullptr, &written)) {
      return StampResult::Failed(static_cast<int>(::GetLastError()));
    }
    // Local time with the daylight-saving offset of the file's own date, not
    // of today's (as FileTimeToLocalFileTime would give).
    SYSTEMTIME universal;
    SYSTEMTIME parts;
    if (!::FileTimeToSystemTime(&written, &universal) ||
        !::SystemTimeToTzSpecificLocalTime(nullptr, &universal, &parts)) {
      return StampResult::Failed(static_cast<int>(::GetLastError()));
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
    return StampResult::Done(stamp);
  }

  Status SetFileStamp(const File& file, const FileStamp& stamp) override {
    if (!file.IsOpen()) return Status::Failed(ERROR_INVALID_HANDLE);
    const std::int64_t ticks = stamp.Seconds * kTicksPerSecond + stamp.Nanoseconds / 100;
    FILETIME time;
    time.dwLowDateTime = static_cast<DWORD>(ticks & 0xFFFFFFFF);
    time.dwHighDateTime = static_cast<DWORD>(ticks >> 32);
    return ::SetFileTime(Native(file), nullptr, &time, &time) ? Status{} : LastFailure();
  }

  Status SyncFile(const File& file) override {
    if (!file.IsOpen()) return Status::Failed(ERROR_INVALID_HANDLE);
    return ::FlushFileBuffers(Native(file)) ? Status{} : LastFailure();
  }

  // Windows has no call that writes out a folder; its renames are written
  // through instead.
  Status SyncFolderOf(DosName) override { return Status{}; }

  Status DeleteFile(DosName dosName) override {
    const auto name = Mapped(dosName.Text());
    if (!name) return Status::Failed(ERROR_FILE_NOT_FOUND);
    return ::DeleteFileA(name->c_str()) ? Status{} : LastFailure();
  }

  Status ReplaceFile(DosName from, DosName to) override {
    const auto source = Mapped(from.Text());
    const auto target = Mapped(to.Text());
    if (!source || !target) return Status::Failed(ERROR_FILE_NOT_FOUND);
    const bool moved = ::MoveFileExA(source->c_str(), target->c_str(),
                                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
    return moved ? Status{} : LastFailure();
  }

 private:
  // The Windows name of `dosName` (see HostName).
  std::optional<std::string> Mapped(std::string_view dosName) {
    return WindowsName(dosName, DriveFolder(dosName));
  }

  // The value of the drive variable of `dosName`'s drive letter; none when
  // it has no letter or the variable is unset.
  std::optional<std::string> DriveFolder(std::string_view dosName) {
    const char letter = DriveLetter(dosName);
    if (letter == 0) return std::nullopt;
    return EnvironmentValue(DriveVariable(letter));
  }

  File OpenHost(const std::string& name, DWORD access, DWORD disposition, DWORD share = 0) {
    HANDLE handle = ::CreateFileA(name.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | share,
                                  nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return Failed(name, ::GetLastError());
    File file(reinterpret_cast<std::intptr_t>(handle), this);
    file.Path = HostPath(name);
    return file;
  }
};

}  // namespace

Host& SystemHost() {
  static Win32Host host;
  return host;
}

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

}  // namespace orvanex::host
