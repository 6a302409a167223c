// The host layer on a POSIX system.

#include "platform/host_posix.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

#include "platform/host.h"
#include "platform/padding.h"
#include "util/text.h"
#ifdef ORVANEX_FAULT_INJECTION
#include "platform/faults.h"
#endif

extern char** environ;

namespace orvanex::host {
namespace {

bool Exists(const std::string& path) {
  struct stat info;
  return ::lstat(path.c_str(), &info) == 0;
}

// The names in folders looked through for a case-insensitive match, kept
// while the folder's time of change says they are current, so that a run
// creating many files in one folder reads that folder once.
struct FolderListing {
  std::string Folder;
  struct timespec Changed {};
  std::vector<std::string> Names;  // in byte order
};

std::vector<FolderListing> listings;

bool SameTime(const struct timespec& a, const struct timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

FolderListing* FindListing(const std::string& folder) {
  for (FolderListing& listing : listings) {
    if (listing.Folder == folder) return &listing;
  }
  return nullptr;
}

const std::vector<std::string>* ListFolder(const std::string& folder) {
  const std::string path = folder.empty() ? "." : folder;
  struct stat info;
  if (::stat(path.c_str(), &info) != 0) return nullptr;
  FolderListing* listing = FindListing(folder);
  if (listing != nullptr && SameTime(listing->Changed, info.st_mtim)) return &listing->Names;
  DIR* dir = ::opendir(path.c_str());
  if (dir == nullptr) return nullptr;
  if (listing == nullptr) {
    listings.push_back(FolderListing{folder, {}, {}});
    listing = &listings.back();
  }
  listing->Changed = info.st_mtim;
  listing->Names.clear();
  while (const dirent* entry = ::readdir(dir)) listing->Names.emplace_back(entry->d_name);
  ::closedir(dir);
  std::sort(listing->Names.begin(), listing->Names.end());
  return &listing->Names;
}

std::pair<std::string, std::string> SplitFolder(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {"", path};
  return {path.substr(0, slash + 1), path.substr(slash + 1)};
}

// Keeps a held listing current after the program itself added or removed a
// name in that folder.
void NoteChange(const std::string& path, bool present) {
  auto [folder, name] = SplitFolder(path);
  FolderListing* listing = FindListing(folder);
  if (listing == nullptr) return;
  struct stat info;
  if (::stat(folder.empty() ? "." : folder.c_str(), &info) != 0) return;
  auto at = std::lower_bound(listing->Names.begin(), listing->Names.end(), name);
  const bool held = at != listing->Names.end() && *at == name;
  if (present && !held) listing->Names.insert(at, name);
  if (!present && held) listing->Names.erase(at);
  listing->Changed = info.st_mtim;
}

// The entry of `folder` equal to `part` ignoring case, the first in byte order.
std::optional<std::string> MatchIgnoringCase(const std::string& folder, const std::string& part) {
  const std::vector<std::string>* names = ListFolder(folder);
  if (names == nullptr) return std::nullopt;
  for (const std::string& name : *names) {
    if (EqualIgnoringAsciiCase(name, part)) return name;
  }
  return std::nullopt;
}

// Walks the parts of `rest` below `path` (a host folder, or empty for the
// current folder), giving each part its existing spelling where only case
// differs.
std::string ResolveParts(std::string path, std::string_view rest) {
  std::vector<std::string> parts;
  std::string written = path;
  for (std::size_t start = 0;;) {
    std::size_t end = rest.find('/', start);
    if (end == std::string_view::npos) end = rest.size();
    parts.push_back(DropPadding(rest.substr(start, end - start)));
    if (!written.empty() && written.back() != '/') written += '/';
    written += parts.back();
    if (end == rest.size()) break;
    start = end + 1;
  }
  // Most names exist as written.
  if (Exists(written)) return written;
  for (std::string& part : parts) {
    if (!path.empty() && path.back() != '/') path += '/';
    if (!part.empty() && part != "." && part != ".." && !Exists(path + part)) {
      if (auto match = MatchIgnoringCase(path, part)) part = *match;
    }
    path += part;
  }
  return path;
}

std::array<bool, 26> drive_reported{};

#ifdef ORVANEX_FAULT_INJECTION
using namespace faults;
#endif

// Opens the host file `name`; -1 on failure, with errno saying why.
int OpenHost(int flags, const std::string& name, mode_t mode = 0) {
#ifdef ORVANEX_FAULT_INJECTION
  if (flags & O_CREAT) BeforeCreate(name);
  if ((flags & O_CREAT) && Strikes("failcreate", name)) {
    errno = EIO;
    return -1;
  }
  BeforeOpen(name, (flags & O_RDWR) != 0);
#endif
  int fd;
  do {
    fd = ::open(name.c_str(), flags | O_CLOEXEC, mode);
  } while (fd == -1 && errno == EINTR);
  if (fd == -1) return -1;
  struct stat info;
  const bool stated = ::fstat(fd, &info) == 0;
  if (!stated || S_ISDIR(info.st_mode)) {
    const int error = stated ? EISDIR : errno;
    ::close(fd);
    errno = error;
    return -1;
  }
  if (flags & O_CREAT) NoteChange(name, true);
#ifdef ORVANEX_FAULT_INJECTION
  NoteOpen(fd, name, (flags & O_RDWR) != 0, (flags & O_CREAT) != 0);
#endif
  return fd;
}

// A file opened by host name, carrying the name and, on failure, the reason.
File OpenedFile(int fd, std::string hostPath) {
  File file(fd);
  file.HostPath = std::move(hostPath);
  if (fd == -1) file.Error = errno != 0 ? errno : ENOENT;
  return file;
}

File OpenFlags(int flags, std::string_view dosName, mode_t mode = 0) {
  auto name = HostName(dosName);
  if (!name) return File();
  const int fd = OpenHost(flags, *name, mode);
  return OpenedFile(fd, std::move(*name));
}

int Fd(const File& file) { return static_cast<int>(file.Handle); }

FileStamp StampOf(const struct timespec& time) {
  FileStamp stamp;
  std::tm local{};
  const std::time_t seconds = time.tv_sec;
  ::localtime_r(&seconds, &local);
  stamp.Year = local.tm_year + 1900;
  stamp.Month = local.tm_mon + 1;
  stamp.Day = local.tm_mday;
  stamp.Hour = local.tm_hour;
  stamp.Minute = local.tm_min;
  stamp.Seconds = time.tv_sec;
  stamp.Nanoseconds = time.tv_nsec;
  return stamp;
}

}  // namespace

std::optional<std::string> HostName(std::string_view dosName) {
  if (dosName.empty()) return std::nullopt;
  std::string name(dosName);
  for (char& c : name) {
    if (c == '\\') c = '/';
  }
  const bool hasDrive = name.size() >= 2 && name[1] == ':' &&
                        ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z'));
  if (!hasDrive) {
    if (name[0] == '/') return ResolveParts("/", std::string_view(name).substr(1));
    return ResolveParts("", name);
  }
  const char letter = AsciiUpper(name[0]);
  const std::string variable = std::string("ORVANEX_DRIVE_") + letter;
  auto folder = EnvironmentValue(variable);
  if (!folder || folder->empty()) {
    bool& reported = drive_reported[static_cast<std::size_t>(letter - 'A')];
    if (!reported) {
      reported = true;
      PrintDiagnostic(std::string(ProgramName()) + ": drive " + letter + ": is not mapped; set " +
                      variable + " to its host folder");
    }
    return std::nullopt;
  }
  // There is no current folder per drive: C:PCB\X is C:\PCB\X.
  std::string_view rest = std::string_view(name).substr(2);
  while (!rest.empty() && rest.front() == '/') rest.remove_prefix(1);
  std::string base = *folder;
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  if (rest.empty()) return base;
  return ResolveParts(base, rest);
}

std::string CommandTail(int argc, const char* const argv[]) {
  std::string tail;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) tail += ' ';
    tail += argv[i];
  }
  return tail;
}

std::string ExecutablePath() {
  std::vector<char> buffer(4096);
  for (;;) {
    const ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (length < 0) return {};
    if (static_cast<std::size_t>(length) < buffer.size()) {
      return std::string(buffer.data(), static_cast<std::size_t>(length));
    }
    buffer.resize(buffer.size() * 2);
  }
}

std::optional<std::string> EnvironmentValue(std::string_view name) {
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
    std::string_view text(*entry);
    if (text.size() > name.size() && text.substr(0, name.size()) == name &&
        text[name.size()] == '=') {
      return std::string(text.substr(name.size() + 1));
    }
  }
  return std::nullopt;
}

std::string_view HostLineEnd() { return "\n"; }

bool MapsDrives() { return true; }

bool SetCurrentFolder(std::string_view hostPath) {
  return ::chdir(std::string(hostPath).c_str()) == 0;
}

Date Today() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  ::localtime_r(&now, &local);
  return Date{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

bool File::Close() {
  if (Handle == -1) return false;
#ifdef ORVANEX_FAULT_INJECTION
  faults::NoteClose(Handle);
#endif
  const int result = ::close(static_cast<int>(Handle));
  Handle = -1;
  return result == 0;
}

File OpenForReading(std::string_view dosName) { return OpenFlags(O_RDONLY, dosName); }

File OpenForReadWrite(std::string_view dosName) { return OpenFlags(O_RDWR, dosName); }

File OpenHostPathForReading(std::string_view hostPath) {
  if (hostPath.empty()) return File();
  const std::string name(hostPath);
  return OpenedFile(OpenHost(O_RDONLY, name), name);
}

std::optional<std::string> SystemConfigurationFile() { return "/etc/orvanex/orvanex.CFG"; }

File OpenOrCreate(std::string_view dosName) { return OpenFlags(O_RDWR | O_CREAT, dosName, 0666); }

std::string ErrorText(int error) { return std::strerror(error); }

bool IsAbsence(int error) { return error == ENOENT || error == ENOTDIR; }

int LastError() { return errno; }

std::string AbsoluteHostPath(std::string_view hostPath) {
  if (hostPath.empty() || hostPath.front() == '/') return std::string(hostPath);
  std::vector<char> buffer(4096);
  while (::getcwd(buffer.data(), buffer.size()) == nullptr) {
    if (errno != ERANGE) return std::string(hostPath);
    buffer.resize(buffer.size() * 2);
  }
  std::string path(buffer.data());
  if (path.empty() || path.back() != '/') path += '/';
  std::string_view rest = hostPath;
  while (rest.size() >= 2 && rest.substr(0, 2) == "./") rest.remove_prefix(2);
  return path + std::string(rest);
}

std::string HostPathOf(std::string_view dosName) {
  auto name = HostName(dosName);
  return name ? AbsoluteHostPath(*name) : std::string();
}

namespace {

// Creates `name`, or empties it when it exists (`existing` holds its state).
File CreateHost(const std::string& name, const struct stat* existing) {
  // DOS will not replace a read-only file; neither do we, even as root.
  if (existing != nullptr && (existing->st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
    errno = EACCES;
    return OpenedFile(-1, name);
  }
  File file = OpenedFile(OpenHost(O_RDWR | O_CREAT | O_TRUNC, name, 0666), name);
  // A file made anew over an old one gets the normal attributes too.
  if (existing != nullptr && file.IsOpen()) {
    static const mode_t mask = [] {
      const mode_t current = ::umask(0);
      ::umask(current);
      return current;
    }();
    ::fchmod(Fd(file), 0666 & ~mask);
  }
  return file;
}

}  // namespace

bool IsReadOnlyFile(std::string_view dosName) {
  auto name = HostName(dosName);
  struct stat info;
  if (!name || ::stat(name->c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
  return (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

File CreateFile(std::string_view dosName) {
  auto name = HostName(dosName);
  if (!name) return File();
  struct stat info;
  return CreateHost(*name, ::stat(name->c_str(), &info) == 0 ? &info : nullptr);
}

File CreateCopyDestination(const File& source, std::string_view dosName, bool& isSource) {
  isSource = false;
  auto name = HostName(dosName);
  if (!name) return File();
  struct stat info;
  struct stat from;
  const bool exists = ::stat(name->c_str(), &info) == 0;
  if (exists && source.IsOpen() && ::fstat(Fd(source), &from) == 0 && from.st_dev == info.st_dev &&
      from.st_ino == info.st_ino) {
    isSource = true;
    return File();
  }
  return CreateHost(*name, exists ? &info : nullptr);
}

std::int64_t ReadAt(const File& file, std::int64_t offset, void* buffer, std::size_t size) {
  if (!file.IsOpen() || offset < 0) return -1;
#ifdef ORVANEX_FAULT_INJECTION
  if (Strikes("failread", NameOf(file.Handle))) {
    errno = EIO;
    return -1;
  }
#endif
  std::size_t done = 0;
  auto* bytes = static_cast<char*>(buffer);
  while (done < size) {
    const ssize_t got = ::pread(Fd(file), bytes + done, size - done,
                                static_cast<off_t>(offset + static_cast<std::int64_t>(done)));
    if (got < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    if (got == 0) break;
    done += static_cast<std::size_t>(got);
  }
  return static_cast<std::int64_t>(done);
}

std::int64_t WriteAt(const File& file, std::int64_t offset, const void* data, std::size_t size) {
  if (!file.IsOpen() || offset < 0) return -1;
#ifdef ORVANEX_FAULT_INJECTION
  BeforeFileChange("write", file.Handle);
  if (size > 0 && Strikes("shortwrite", NameOf(file.Handle))) size /= 2;
#endif
  std::size_t done = 0;
  const auto* bytes = static_cast<const char*>(data);
  while (done < size) {
    const ssize_t put = ::pwrite(Fd(file), bytes + done, size - done,
                                 static_cast<off_t>(offset + static_cast<std::int64_t>(done)));
    if (put < 0) {
      if (errno == EINTR) continue;
      return done > 0 ? static_cast<std::int64_t>(done) : -1;
    }
    if (put == 0) break;
    done += static_cast<std::size_t>(put);
  }
  return static_cast<std::int64_t>(done);
}

CopyResult CopyContents(const File& from, const File& to) {
  if (!from.IsOpen()) return CopyResult::ReadFailed;
  if (!to.IsOpen()) return CopyResult::WriteFailed;
#ifdef ORVANEX_FAULT_INJECTION
  // The faults strike the plain reads and writes.
  return CopyContentsByPieces(from, to, 0);
#endif
  // The kernel copies between the two files itself, without the bytes
  // passing through the program; where it cannot, they go the plain way.
  off_t in = 0;
  off_t out = 0;
  for (;;) {
    const ssize_t moved = ::copy_file_range(Fd(from), &in, Fd(to), &out, 1 << 30, 0);
    if (moved == 0) return CopyResult::Copied;
    if (moved < 0) {
      if (errno == EINTR) continue;
      // Where the kernel cannot copy, and where it failed (its error does
      // not say which side), the plain way goes on from there: it copies, or
      // tells a failed read from a failed write.
      return CopyContentsByPieces(from, to, in);
    }
  }
}

void StartWriteBack(const File& file, std::int64_t offset, std::size_t size) {
#ifdef __linux__
  if (file.IsOpen() && offset >= 0) {
    ::sync_file_range(Fd(file), static_cast<off_t>(offset), static_cast<off_t>(size),
                      SYNC_FILE_RANGE_WRITE);
  }
#else
  (void)file;
  (void)offset;
  (void)size;
#endif
}

namespace {

int log_fd = -1;  // the log, when one is open: a run-wide service, as standard error is

}  // namespace

bool OpenLog(std::string_view hostPath, std::string& why) {
  const std::string name(hostPath);
  int fd;
  do {
    fd = ::open(name.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
  } while (fd == -1 && errno == EINTR);
  if (fd == -1) {
    why = std::strerror(errno);
    return false;
  }
  log_fd = fd;
  return true;
}

void Log(std::string_view text) {
  if (log_fd == -1) return;
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  ::localtime_r(&now, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S ", &local);
  std::string line = stamp + AbsoluteHostPath(".");
  if (line.size() > 2 && line.compare(line.size() - 2, 2, "/.") == 0) line.resize(line.size() - 2);
  line += ' ';
  line += text;
  line += '\n';
  // One write a line: with O_APPEND the lines of several nodes never mix.
  const ssize_t put = ::write(log_fd, line.data(), line.size());
  (void)put;
}

bool SyncFile(const File& file) {
  if (!file.IsOpen()) return false;
#ifdef ORVANEX_FAULT_INJECTION
  BeforeFileChange("sync", file.Handle);
  if (Strikes("failsync", NameOf(file.Handle))) {
    errno = EIO;
    return false;
  }
#endif
  int result;
  do {
    result = ::fsync(Fd(file));
  } while (result != 0 && errno == EINTR);
#ifdef ORVANEX_FAULT_INJECTION
  if (result == 0) AfterSync(file.Handle);
#endif
  return result == 0;
}

bool SyncFolderOf(std::string_view dosName) {
  auto name = HostName(dosName);
  if (!name) return false;
  const std::string folder = SplitFolder(*name).first;
  const std::string path = folder.empty() ? "." : folder;
#ifdef ORVANEX_FAULT_INJECTION
  std::string absolute = AbsoluteHostPath(path);
  while (absolute.size() > 1 && (absolute.back() == '/' || absolute.back() == '.')) {
    absolute.pop_back();
  }
  BeforeChange("syncfolder", Key(absolute));
  if (Strikes("failsync", absolute)) {
    errno = EIO;
    return false;
  }
#endif
  const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd == -1) return false;
  int result;
  do {
    result = ::fsync(fd);
  } while (result != 0 && errno == EINTR);
  const int error = errno;
  ::close(fd);
#ifdef ORVANEX_FAULT_INJECTION
  if (result == 0) AfterFolderSync(absolute);
#endif
  // Some file systems (network shares among them) cannot sync a folder.
  if (result != 0 && (error == EINVAL || error == EBADF)) return true;
  errno = error;
  return result == 0;
}

std::int64_t FileSize(const File& file) {
  struct stat info;
#ifdef ORVANEX_FAULT_INJECTION
  if (file.IsOpen() && Strikes("failsize", NameOf(file.Handle))) {
    errno = EIO;
    return -1;
  }
#endif
  if (!file.IsOpen() || ::fstat(Fd(file), &info) != 0) return -1;
  return static_cast<std::int64_t>(info.st_size);
}

std::optional<FileStamp> GetFileStamp(const File& file) {
  struct stat info;
#ifdef ORVANEX_FAULT_INJECTION
  if (file.IsOpen() && Strikes("failtime", NameOf(file.Handle))) {
    errno = EIO;
    return std::nullopt;
  }
#endif
  if (!file.IsOpen() || ::fstat(Fd(file), &info) != 0) return std::nullopt;
  return StampOf(info.st_mtim);
}

bool SetFileStamp(const File& file, const FileStamp& stamp) {
  if (!file.IsOpen()) return false;
#ifdef ORVANEX_FAULT_INJECTION
  BeforeFileChange("settime", file.Handle);
#endif
  struct timespec times[2];
  times[0].tv_sec = static_cast<std::time_t>(stamp.Seconds);
  times[0].tv_nsec = static_cast<long>(stamp.Nanoseconds);
  times[1] = times[0];
  return ::futimens(Fd(file), times) == 0;
}

bool DeleteFile(std::string_view dosName) {
  auto name = HostName(dosName);
  if (!name) return false;
#ifdef ORVANEX_FAULT_INJECTION
  BeforeNameChange("delete", *name);
#endif
  if (::unlink(name->c_str()) != 0) return false;
#ifdef ORVANEX_FAULT_INJECTION
  AfterDelete(*name);
#endif
  NoteChange(*name, false);
  return true;
}

bool ReplaceFile(std::string_view from, std::string_view to) {
  auto source = HostName(from);
  auto target = HostName(to);
  if (!source || !target) return false;
#ifdef ORVANEX_FAULT_INJECTION
  BeforeNameChange("rename", *source, *target);
  if (Strikes("failrename", *target)) {
    errno = EIO;
    return false;
  }
#endif
  if (::rename(source->c_str(), target->c_str()) != 0) return false;
#ifdef ORVANEX_FAULT_INJECTION
  AfterRename(*source, *target, false);
#endif
  NoteChange(*source, false);
  NoteChange(*target, true);
  return true;
}

#ifdef ORVANEX_FAULT_INJECTION
void faults::CloseForPowerLoss(std::intptr_t handle) { ::close(static_cast<int>(handle)); }
#endif

}  // namespace orvanex::host
