// The queue folder on POSIX: a descriptor of the folder, and the *at calls
// relative to it, never following a link.

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>

#include "platform/queue_folder.h"

namespace orvanex::host {

namespace {

int Fd(const HeldFolder& folder) { return static_cast<int>(folder.Handle); }

std::string NameText(std::string_view name) { return std::string(name); }

std::int64_t AgeOf(const struct stat& info) {
  return static_cast<std::int64_t>(std::time(nullptr)) - static_cast<std::int64_t>(info.st_mtime);
}

std::uint64_t VersionOf(const struct stat& info) {
  // The inode, the change time and the size: a new file, a rename over the
  // name, or a write each change one of them.
  std::uint64_t version = static_cast<std::uint64_t>(info.st_ino);
  version = version * 1000003u ^ static_cast<std::uint64_t>(info.st_ctim.tv_sec);
  version = version * 1000003u ^ static_cast<std::uint64_t>(info.st_ctim.tv_nsec);
  version = version * 1000003u ^ static_cast<std::uint64_t>(info.st_size);
  return version;
}

// Why a file looked at is not one to read or lock, or the empty text.
std::string RefusalOf(const struct stat& info) {
  if (!S_ISREG(info.st_mode)) return "not a regular file";
  if (info.st_nlink != 1) return "a file of " + std::to_string(info.st_nlink) + " names";
  return {};
}

int ErrorOr(int error) { return error != 0 ? error : -1; }

}  // namespace

void HeldFolder::CloseOnSystem() {
  if (Handle != -1) ::close(static_cast<int>(Handle));
  Handle = -1;
}

Status HoldFolder(const HostPath& path, HeldFolder& folder) {
  const int fd = ::open(path.Text().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return Status::Failed(errno);
  struct stat info;
  if (::fstat(fd, &info) != 0) {
    const int error = errno;
    ::close(fd);
    return Status::Failed(error);
  }
  HeldFolder held;
  held.Path = path;
  held.Handle = fd;
  held.Device = static_cast<std::uint64_t>(info.st_dev);
  held.Index = static_cast<std::uint64_t>(info.st_ino);
  folder = std::move(held);
  return Status();
}

FolderStanding StandingOf(const HeldFolder& folder) {
  struct stat held;
  // A folder removed while held keeps its identity but has no names left.
  if (::fstat(Fd(folder), &held) == 0 && held.st_nlink == 0) return FolderStanding::Removed;
  struct stat info;
  if (::stat(folder.Path.Text().c_str(), &info) != 0) {
    // The path gone while the folder held is still there: moved away.
    return errno == ENOENT || errno == ENOTDIR ? FolderStanding::Replaced : FolderStanding::Unreachable;
  }
  if (!S_ISDIR(info.st_mode) || static_cast<std::uint64_t>(info.st_dev) != folder.Device ||
      static_cast<std::uint64_t>(info.st_ino) != folder.Index) {
    return FolderStanding::Replaced;
  }
  return FolderStanding::Same;
}

Result<Entry> LookAt(const HeldFolder& folder, std::string_view name) {
  struct stat info;
  if (::fstatat(Fd(folder), NameText(name).c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
    return Result<Entry>::Failed(errno);
  }
  Entry entry;
  entry.Regular = S_ISREG(info.st_mode);
  entry.Links = static_cast<std::uint64_t>(info.st_nlink);
  entry.Size = static_cast<std::int64_t>(info.st_size);
  entry.AgeSeconds = AgeOf(info);
  entry.Version = VersionOf(info);
  return Result<Entry>::Done(entry);
}

Result<std::vector<std::string>> ListHeld(const HeldFolder& folder, bool (*keep)(std::string_view name),
                                          std::size_t limit) {
  using Listed = Result<std::vector<std::string>>;
  // A descriptor of its own for the listing, which the stream closes.
  const int fd = ::openat(Fd(folder), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return Listed::Failed(errno);
  DIR* dir = ::fdopendir(fd);
  if (dir == nullptr) {
    const int error = errno;
    ::close(fd);
    return Listed::Failed(error);
  }
  std::vector<std::string> names;
  errno = 0;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view name = entry->d_name;
    if (name != "." && name != ".." && keep(name) && names.size() < limit) names.emplace_back(name);
    errno = 0;
  }
  const int error = errno;  // readdir's, when it ended the list with a failure
  ::closedir(dir);
  if (error != 0) return Listed::Failed(error);
  std::sort(names.begin(), names.end());
  return Listed::Done(std::move(names));
}

SmallFile ReadSmallFile(const HeldFolder& folder, std::string_view name, std::size_t limit) {
  SmallFile file;
  const int fd = ::openat(Fd(folder), NameText(name).c_str(),
                          O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    // A link at the name is refused by the open itself.
    if (errno == ELOOP) {
      file.Refusal = "a link";
    } else {
      file.Io = Status::Failed(errno);
    }
    return file;
  }
  struct stat info;
  if (::fstat(fd, &info) != 0) {
    file.Io = Status::Failed(errno);
  } else if (std::string why = RefusalOf(info); !why.empty()) {
    file.Refusal = std::move(why);
  } else {
    file.AgeSeconds = AgeOf(info);
    file.Bytes.resize(limit + 1);
    std::size_t have = 0;
    while (have < file.Bytes.size()) {
      const ssize_t got = ::read(fd, file.Bytes.data() + have, file.Bytes.size() - have);
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) {
        file.Io = Status::Failed(errno);
        break;
      }
      if (got == 0) break;
      have += static_cast<std::size_t>(got);
    }
    file.Bytes.resize(file.Io ? have : 0);
  }
  ::close(fd);
  return file;
}

Status RenameHeld(const HeldFolder& folder, std::string_view from, std::string_view to, bool replace) {
  const std::string source = NameText(from);
  const std::string target = NameText(to);
  if (!replace) {
    // Linked first: the link fails when the name is taken, in one step.
    if (::linkat(Fd(folder), source.c_str(), Fd(folder), target.c_str(), 0) == 0) {
      if (::unlinkat(Fd(folder), source.c_str(), 0) == 0) return Status();
      return Status::Failed(errno);
    }
    if (errno != EPERM && errno != ENOTSUP && errno != EOPNOTSUPP && errno != EXDEV) {
      return Status::Failed(errno);
    }
    // A file system without links: looked at, then renamed.
    struct stat info;
    if (::fstatat(Fd(folder), target.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0) return Status::Failed(EEXIST);
  }
  if (::renameat(Fd(folder), source.c_str(), Fd(folder), target.c_str()) != 0) return Status::Failed(errno);
  return Status();
}

Status DeleteHeld(const HeldFolder& folder, std::string_view name) {
  if (::unlinkat(Fd(folder), NameText(name).c_str(), 0) != 0) return Status::Failed(errno);
  return Status();
}

Status SyncHeld(const HeldFolder& folder) {
  if (::fsync(Fd(folder)) == 0 || errno == EINVAL || errno == EROFS || errno == ENOTSUP) return Status();
  return Status::Failed(errno);
}

Status WriteNewFile(const HeldFolder& folder, std::string_view name, std::string_view bytes) {
  const std::string file = NameText(name);
  const int fd = ::openat(Fd(folder), file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) return Status::Failed(errno);
  int error = 0;
  std::size_t done = 0;
  while (done < bytes.size() && error == 0) {
    const ssize_t wrote = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) {
      error = wrote < 0 ? ErrorOr(errno) : ENOSPC;
    } else {
      done += static_cast<std::size_t>(wrote);
    }
  }
  if (error == 0 && ::fsync(fd) != 0) error = ErrorOr(errno);
  if (::close(fd) != 0 && error == 0) error = ErrorOr(errno);
  if (error != 0) {
    ::unlinkat(Fd(folder), file.c_str(), 0);
    return Status::Failed(error);
  }
  return Status();
}

void FileLock::ReleaseOnSystem() {
  // Closing this descriptor lets the lock go, unless a door given it still runs.
  if (Handle != -1) ::close(static_cast<int>(Handle));
  Handle = -1;
}

LockResult TakeLock(const HeldFolder& folder, std::string_view name, FileLock& lock) {
  LockResult result;
  const std::string file = NameText(name);
  // A lock file deleted by its holder just as it was opened is locked in
  // vain: the lock counts only while the name still gives the file locked.
  for (int attempt = 0; attempt < 3; ++attempt) {
    const int fd = ::openat(Fd(folder), file.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC,
                            0644);
    if (fd < 0) {
      if (errno == ELOOP) {
        result.Refusal = "a link";
      } else {
        result.Io = Status::Failed(errno);
      }
      return result;
    }
    struct stat info;
    struct stat named;
    if (::fstat(fd, &info) != 0) {
      result.Io = Status::Failed(errno);
    } else if (std::string why = RefusalOf(info); !why.empty()) {
      result.Refusal = std::move(why);
    } else if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      if (errno == EWOULDBLOCK) {
        result.HeldByOther = true;
      } else {
        result.Io = Status::Failed(errno);
      }
    } else if (::fstatat(Fd(folder), file.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 ||
               named.st_ino != info.st_ino || named.st_dev != info.st_dev) {
      ::close(fd);
      continue;
    } else {
      lock.Release();
      lock.Handle = fd;
      lock.Named = true;
      return result;
    }
    ::close(fd);
    return result;
  }
  result.Io = Status::Failed(EAGAIN);
  return result;
}

LockResult TakeNodeLock(const HeldFolder& folder, const HostPath& nodeFolder, std::string_view name,
                        FileLock& lock) {
  LockResult result;
  const int fd = ::open(nodeFolder.Text().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    result.Io = Status::Failed(errno);
    return result;
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
    lock.Release();
    lock.Handle = fd;
    lock.Named = false;
    return result;
  }
  const int error = errno;
  ::close(fd);
  if (error == EWOULDBLOCK) {
    result.HeldByOther = true;
    return result;
  }
  // A file system that cannot lock a folder (some network shares): the
  // queue's lock file instead.
  return TakeLock(folder, name, lock);
}

void DeleteLockFile(const HeldFolder& folder, std::string_view name, FileLock& lock) {
  if (lock.Held() && lock.Named) ::unlinkat(Fd(folder), NameText(name).c_str(), 0);
  lock.Release();
}

Status WriteLockNote(const FileLock& lock, std::string_view text) {
  const int fd = static_cast<int>(lock.Handle);
  if (::ftruncate(fd, 0) != 0) return Status::Failed(errno);
  if (::pwrite(fd, text.data(), text.size(), 0) != static_cast<ssize_t>(text.size())) {
    return Status::Failed(errno != 0 ? errno : ENOSPC);
  }
  return Status();
}

}  // namespace orvanex::host
