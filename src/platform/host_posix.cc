// The host layer on a POSIX system.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

#include "platform/dos_names_posix.h"
#include "platform/host.h"
#include "platform/padding.h"

// Carries out the host layer's work with POSIX calls, behind one host object for the whole
// process. A DOS name goes through names_ to become a host path and then to the system; a name
// that maps to nothing ends there, without a system call on it. An opened file carries its
// descriptor and a pointer back to the host, so later reads, writes and syncs need no name.
// Making, deleting or replacing a file under a DOS name is passed on to names_ once the system
// call has succeeded.
extern char** environ;

namespace orvanex::host {
namespace {

int Fd(const File& file) { return static_cast<int>(file.Handle); }

// The calendar fields are local time, while Seconds and Nanoseconds keep the exact instant;
// SetFileStamp writes back those two and ignores the rest. tm counts years from 1900 and months
// from 0, so 124 and 0 mean January 2024.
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

std::optional<std::string> Environment(std::string_view name) {
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
    if (auto value = ValueOfEntry(*entry, name)) return value;
  }
  return std::nullopt;
}

// A write bit for anyone is enough: 0644 passes, 0444 does not. The bits stand in for the DOS
// read-only attribute, so it does not matter who runs the program.
bool Writable(const struct stat& info) {
  return (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0;
}

class PosixHost final : public Host {
 public:
  PosixHost() : names_([](char letter) { return Environment(DriveVariable(letter)); }) {}

  HostPath ExecutablePath() override {
    std::vector<char> buffer(4096);
    for (;;) {
      // readlink cuts a long path without saying so and adds no closing zero. A result that fills
      // the buffer may be cut, so the buffer is doubled and the call made again.
      const ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
      if (length < 0) return HostPath();
      if (static_cast<std::size_t>(length) < buffer.size()) {
        return HostPath(std::string(buffer.data(), static_cast<std::size_t>(length)));
      }
      buffer.resize(buffer.size() * 2);
    }
  }

  std::optional<std::string> EnvironmentValue(std::string_view name) override {
    return Environment(name);
  }

  bool SetCurrentFolder(const HostPath& hostPath) override {
    return ::chdir(hostPath.Text().c_str()) == 0;
  }

  Date Today() override {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    return Date{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
  }

  std::string LocalTimeNow() override {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    return LogTimeText(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                       local.tm_min, local.tm_sec);
  }

  std::string_view LineEnd() override { return "\n"; }

  bool MapsDrives() override { return true; }

  std::optional<HostPath> SystemConfigurationFile() override {
    return HostPath("/etc/orvanex/orvanex.CFG");
  }

  std::string ErrorText(int error) override { return std::strerror(error); }

  // ENOTDIR counts as well: when "a" is a plain file, there can be no "a/b".
  bool IsAbsence(int error) override { return error == ENOENT || error == ENOTDIR; }

  void WriteOutput(std::string_view bytes) override {
    std::fwrite(bytes.data(), 1, bytes.size(), stdout);
  }

  void FlushOutput() override { std::fflush(stdout); }

  void WriteErrorLine(std::string_view line) override {
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fputc('\n', stderr);
  }

  std::optional<HostPath> HostName(DosName dosName) override {
    auto name = names_.Map(dosName.Text());
    if (!name) return std::nullopt;
    return HostPath(std::move(*name));
  }

  char UnmappedDrive(DosName dosName) override { return names_.UnmappedDrive(dosName.Text()); }

  HostPath AbsoluteHostPath(const HostPath& hostPath) override {
    const std::string& given = hostPath.Text();
    if (given.empty() || given.front() == '/') return hostPath;
    std::vector<char> buffer(4096);
    while (::getcwd(buffer.data(), buffer.size()) == nullptr) {
      if (errno != ERANGE) return hostPath;
      buffer.resize(buffer.size() * 2);
    }
    std::string path(buffer.data());
    // The root already ends in a slash and gets no second one. Leading "./" pairs go, so "././a"
    // in "/w" gives "/w/a", while a lone "." stays and gives "/w/.".
    if (path.empty() || path.back() != '/') path += '/';
    std::string_view rest = given;
    while (rest.size() >= 2 && rest.substr(0, 2) == "./") rest.remove_prefix(2);
    return HostPath(path + std::string(rest));
  }

  File Open(DosName dosName, OpenMode mode) override {
    auto name = names_.Map(dosName.Text());
    if (!name) return File();
    switch (mode) {
      case OpenMode::Read:
        return OpenHost(O_RDONLY, *name);
      case OpenMode::ReadWrite:
        return OpenHost(O_RDWR, *name);
      case OpenMode::OpenOrMake:
        return OpenHost(O_RDWR | O_CREAT, *name, 0666);
      case OpenMode::Create:
        break;
    }
    struct stat info;
    const bool exists = ::stat(name->c_str(), &info) == 0;
    // DOS will not replace a read-only file; neither do we, even as root.
    if (exists && !Writable(info)) return Failed(*name, EACCES);
    // The mode given with O_CREAT applies to a new file alone; an old one keeps its bits through
    // O_TRUNC, so they are set again below. With a umask of 022 that gives 0666 & ~022, or 0644.
    File file = OpenHost(O_RDWR | O_CREAT | O_TRUNC, *name, 0666);
    // A file made anew over an old one gets the normal attributes too.
    if (exists && file.IsOpen()) ::fchmod(Fd(file), 0666 & ~Umask());
    return file;
  }

  File OpenHostPathForReading(const HostPath& hostPath) override {
    if (hostPath.Empty()) return File();
    return OpenHost(O_RDONLY, hostPath.Text());
  }

  File OpenHostPathForAppending(const HostPath& hostPath) override {
    const std::string& name = hostPath.Text();
    int fd;
    do {
      fd = ::open(name.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    } while (fd == -1 && errno == EINTR);
    if (fd == -1) return Failed(name, errno);
    File file(fd, this);
    file.Path = HostPath(name);
    return file;
  }

  bool IsReadOnlyFile(DosName dosName) override {
    auto name = names_.Map(dosName.Text());
    struct stat info;
    if (!name || ::stat(name->c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
    return !Writable(info);
  }

  bool IsSameFile(const File& file, DosName dosName) override {
    auto name = names_.Map(dosName.Text());
    struct stat other;
    struct stat self;
    // Device and inode together identify a file, so two spellings of a path, or two hard links,
    // compare equal. The open file is judged by its descriptor, which a rename does not change.
    return name && file.IsOpen() && ::stat(name->c_str(), &other) == 0 &&
           ::fstat(Fd(file), &self) == 0 && self.st_dev == other.st_dev &&
           self.st_ino == other.st_ino;
  }

  bool IsFolder(DosName dosName) override {
    const auto name = names_.Map(dosName.Text());
    struct stat info;
    return name && ::stat(name->c_str(), &info) == 0 && S_ISDIR(info.st_mode);
  }

  Status Close(File& file) override {
    if (!file.IsOpen()) return Status::Failed(EBADF);
    const int result = ::close(Fd(file));
    // The handle is dropped even when close fails. On Linux the descriptor is gone by then, and a
    // second try could close another file opened since under that number.
    file.Handle = -1;
    return result == 0 ? Status{} : Status::Failed(errno);
  }

  IoResult ReadAt(const File& file, std::int64_t offset, void* buffer, std::size_t size) override {
    if (!file.IsOpen()) return IoResult::Failed(EBADF);
    if (offset < 0) return IoResult::Failed(EINVAL);
    std::size_t done = 0;
    auto* bytes = static_cast<char*>(buffer);
    // pread may give less than asked, so it is repeated until the buffer is full or the file ends.
    // Asking for 100 bytes at offset 950 of a 1000-byte file gives 50. An error part way fails the
    // whole read, unlike in WriteAt.
    while (done < size) {
      const ssize_t got = ::pread(Fd(file), bytes + done, size - done,
                                  static_cast<off_t>(offset + static_cast<std::int64_t>(done)));
      if (got < 0) {
        if (errno == EINTR) continue;
        return IoResult::Failed(errno);
      }
      if (got == 0) break;
      done += static_cast<std::size_t>(got);
    }
    return IoResult::Done(static_cast<std::int64_t>(done));
  }

  IoResult WriteAt(const File& file, std::int64_t offset, const void* data,
                   std::size_t size) override {
    if (!file.IsOpen()) return IoResult::Failed(EBADF);
    if (offset < 0) return IoResult::Failed(EINVAL);
    std::size_t done = 0;
    const auto* bytes = static_cast<const char*>(data);
    while (done < size) {
      const ssize_t put = ::pwrite(Fd(file), bytes + done, size - done,
                                   static_cast<off_t>(offset + static_cast<std::int64_t>(done)));
      if (put < 0) {
        if (errno == EINTR) continue;
        const int error = errno;
        // Some bytes stored are a short write, the count of them; none, a
        // failure with the system's reason.
        if (done == 0) return IoResult::Failed(error);
        return IoResult::Done(static_cast<std::int64_t>(done));
      }
      if (put == 0) break;
      done += static_cast<std::size_t>(put);
    }
    return IoResult::Done(static_cast<std::int64_t>(done));
  }

  IoResult Append(const File& file, std::string_view bytes) override {
    if (!file.IsOpen()) return IoResult::Failed(EBADF);
    // The log is opened with O_APPEND, so the system finds the end for each write. A short write
    // is not carried on here: the rest would be a second write, and another process's line could
    // fall between.
    const ssize_t put = ::write(Fd(file), bytes.data(), bytes.size());
    return put < 0 ? IoResult::Failed(errno) : IoResult::Done(put);
  }

  CopyResult CopyContents(const File& from, const File& to) override {
    if (!from.IsOpen()) return CopyResult{CopyResult::ReadFailed, EBADF};
    if (!to.IsOpen()) return CopyResult{CopyResult::WriteFailed, EBADF};
    // The kernel copies between the two files itself, without the bytes
    // passing through the program. Where it cannot, or fails, the rest goes
    // the plain way, which tells a failed read from a failed write.
    off_t in = 0;
    // Both offsets start at 0 and move by the same amount, so "in" alone tells the fallback where
    // to go on in both files. If a call fails after 1 GiB has moved, copying resumes at
    // 1073741824.
    off_t out = 0;
    for (;;) {
      const ssize_t moved = ::copy_file_range(Fd(from), &in, Fd(to), &out, 1 << 30, 0);
      if (moved == 0) return CopyResult{};
      if (moved < 0) {
        if (errno == EINTR) continue;
        return CopyContentsByPieces(*this, from, to, in);
      }
    }
  }

  void StartWriteBack(const File& file, std::int64_t offset, std::size_t size) override {
#ifdef __linux__
    // Starts the writing without waiting for it, so nothing is known yet about what has reached
    // the disk; SyncFile is still needed for that.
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

  IoResult FileSize(const File& file) override {
    struct stat info;
    if (!file.IsOpen()) return IoResult::Failed(EBADF);
    if (::fstat(Fd(file), &info) != 0) return IoResult::Failed(errno);
    return IoResult::Done(static_cast<std::int64_t>(info.st_size));
  }

  StampResult GetFileStamp(const File& file) override {
    struct stat info;
    if (!file.IsOpen()) return StampResult::Failed(EBADF);
    if (::fstat(Fd(file), &info) != 0) return StampResult::Failed(errno);
    return StampResult::Done(StampOf(info.st_mtim));
  }

  Status SetFileStamp(const File& file, const FileStamp& stamp) override {
    if (!file.IsOpen()) return Status::Failed(EBADF);
    struct timespec times[2];
    times[0].tv_sec = static_cast<std::time_t>(stamp.Seconds);
    times[0].tv_nsec = static_cast<long>(stamp.Nanoseconds);
    times[1] = times[0];
    return ::futimens(Fd(file), times) == 0 ? Status{} : Status::Failed(errno);
  }

  Status SyncFile(const File& file) override {
    if (!file.IsOpen()) return Status::Failed(EBADF);
    int result;
    do {
      result = ::fsync(Fd(file));
    } while (result != 0 && errno == EINTR);
    return result == 0 ? Status{} : Status::Failed(errno);
  }

  Status SyncFolderOf(DosName dosName) override {
    auto name = names_.Map(dosName.Text());
    if (!name) return Status::Failed(ENOENT);
    // What gets synced is the folder's list of names, which fsync on a file need not cover: a
    // crash could otherwise lose a new or renamed entry. A name with no folder part lies in the
    // current folder, and open would refuse an empty path.
    const std::string folder = SplitFolder(*name).first;
    const std::string path = folder.empty() ? "." : folder;
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd == -1) return Status::Failed(errno);
    int result;
    do {
      result = ::fsync(fd);
    } while (result != 0 && errno == EINTR);
    const int error = errno;
    ::close(fd);
    // Some file systems (network shares among them) cannot sync a folder.
    if (result != 0 && (error == EINVAL || error == EBADF)) return Status{};
    return result == 0 ? Status{} : Status::Failed(error);
  }

  Status DeleteFile(DosName dosName) override {
    auto name = names_.Map(dosName.Text());
    if (!name) return Status::Failed(ENOENT);
    if (::unlink(name->c_str()) != 0) return Status::Failed(errno);
    names_.NoteChange(*name, false);
    return Status{};
  }

  Status ReplaceFile(DosName from, DosName to) override {
    auto source = names_.Map(from.Text());
    auto target = names_.Map(to.Text());
    if (!source || !target) return Status::Failed(ENOENT);
    if (::rename(source->c_str(), target->c_str()) != 0) return Status::Failed(errno);
    // In this order a file renamed to itself ends up noted as present, which it is.
    names_.NoteChange(*source, false);
    names_.NoteChange(*target, true);
    return Status{};
  }

 private:
  static mode_t Umask() {
    // The umask can be read just by setting it, so it is set to 0 for a moment and put back. This
    // happens at the first use; a later change of the umask is not seen.
    static const mode_t mask = [] {
      const mode_t current = ::umask(0);
      ::umask(current);
      return current;
    }();
    return mask;
  }

  File Failed(const std::string& name, int error) {
    File file;
    file.Path = HostPath(name);
    // A failed file must not carry error 0, which ReportCannotOpen takes as nothing to report.
    file.Error = error != 0 ? error : ENOENT;
    return file;
  }

  // Opens the host file `name`, refusing folders, which are not files.
  File OpenHost(int flags, const std::string& name, mode_t mode = 0) {
    int fd;
    do {
      fd = ::open(name.c_str(), flags | O_CLOEXEC, mode);
    } while (fd == -1 && errno == EINTR);
    if (fd == -1) return Failed(name, errno);
    struct stat info;
    // A read-only open of a folder succeeds on POSIX, so the descriptor is asked what it is. The
    // error is picked before close, which may change errno.
    const bool stated = ::fstat(fd, &info) == 0;
    if (!stated || S_ISDIR(info.st_mode)) {
      const int error = stated ? EISDIR : errno;
      ::close(fd);
      return Failed(name, error);
    }
    if (flags & O_CREAT) names_.NoteChange(name, true);
    File file(fd, this);
    file.Path = HostPath(name);
    return file;
  }

  DosNames names_;
};

}  // namespace

Host& SystemHost() {
  static PosixHost host;
  return host;
}

// Joins the arguments with single spaces and leaves out the program's name. The shell's quotes are
// gone by now, so the two arguments "a b" and "c" give the same tail as three: a b c. Without
// arguments the tail is empty.
std::string CommandTail(int argc, const char* const argv[]) {
  std::string tail;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) tail += ' ';
    tail += argv[i];
  }
  return tail;
}

}  // namespace orvanex::host
