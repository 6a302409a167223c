// The queue folder on Windows: held open without letting it be deleted or
// renamed (so that its path keeps naming it), its names opened without
// following a reparse point, and a lock as a file open that no one else may
// open for writing.

#include <windows.h>

#include <algorithm>

#include "platform/queue_folder.h"

namespace orvanex::host {

namespace {

std::string InFolder(const HeldFolder& folder, std::string_view name) {
  std::string path = folder.Path.Text();
  if (!path.empty() && path.back() != '\\' && path.back() != '/') path += '\\';
  return path + std::string(name);
}

// Must run straight after the failed call, before a CloseHandle can overwrite the code. A code of
// 0 becomes -1, because WriteNewFile uses 0 for "no error yet" and would otherwise take the
// failure for success.
int LastError() {
  const DWORD error = ::GetLastError();
  return error != 0 ? static_cast<int>(error) : -1;
}

// Joins the two 32-bit halves into one count of 100-nanosecond units. The high half is widened
// before the shift, since a 32-bit value cannot be shifted by 32: high 1 and low 5 give
// 4294967301.
std::int64_t Ticks(const FILETIME& time) {
  return static_cast<std::int64_t>((static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime);
}

std::int64_t AgeOf(const FILETIME& written) {
  FILETIME now;
  ::GetSystemTimeAsFileTime(&now);
  // Ten million units make a second, and the division drops the fraction: 25000000 units give 2. A
  // write time a second or more ahead of the clock gives a negative age.
  return (Ticks(now) - Ticks(written)) / 10000000;
}

// Opens a name of the folder as it is: a reparse point (a link) itself,
// never what it points to.
HANDLE OpenName(const std::string& path, DWORD access, DWORD share, DWORD disposition) {
  // The backup flag lets the open succeed on a directory as well, so LookAt can describe one and
  // RefusalOf can name it as the reason.
  return ::CreateFileA(path.c_str(), access, share, nullptr, disposition,
                       FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

// Why an open name is not a file to read or lock, or the empty text.
std::string RefusalOf(HANDLE file, BY_HANDLE_FILE_INFORMATION& info) {
  // Fills info as a side effect, and ReadSmallFile takes the file's age from it afterwards.
  if (!::GetFileInformationByHandle(file, &info)) return "cannot be looked at";
  // Asked before the directory test, because a link to a folder carries both attributes and would
  // otherwise be called "not a regular file".
  if ((info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) return "a link";
  if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 || ::GetFileType(file) != FILE_TYPE_DISK) {
    return "not a regular file";
  }
  if (info.nNumberOfLinks != 1) return "a file of " + std::to_string(info.nNumberOfLinks) + " names";
  return {};
}

// A file's index on its volume, which names it whatever path reaches it.
std::uint64_t FileIndex(const BY_HANDLE_FILE_INFORMATION& info) {
  return (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
}

// For opens that only look or read: they leave others free to write, rename or delete the file
// meanwhile.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

}  // namespace

// INVALID_HANDLE_VALUE is -1 as an integer, so -1 stands for nothing held and a second call does
// nothing.
void HeldFolder::CloseOnSystem() {
  if (Handle != -1) ::CloseHandle(reinterpret_cast<HANDLE>(Handle));
  Handle = -1;
}

Status HoldFolder(const HostPath& path, HeldFolder& folder) {
  // No FILE_SHARE_DELETE: while held, the folder can be neither removed nor renamed.
  HANDLE handle = ::CreateFileA(path.Text().c_str(), FILE_LIST_DIRECTORY, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return Status::Failed(LastError());
  BY_HANDLE_FILE_INFORMATION info;
  // The backup flag needed to open a folder opens a plain file too, so the attribute has to be
  // checked before the handle counts as a folder.
  if (!::GetFileInformationByHandle(handle, &info) || (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    ::CloseHandle(handle);
    return Status::Failed(ERROR_DIRECTORY);
  }
  // Filled aside and moved over at the end, so a failed call leaves the caller's folder as it was.
  HeldFolder held;
  held.Path = path;
  held.Handle = reinterpret_cast<std::intptr_t>(handle);
  held.Device = info.dwVolumeSerialNumber;
  held.Index = FileIndex(info);
  folder = std::move(held);
  return Status();
}

// Opens the path afresh and compares volume and index with those HoldFolder noted. Both are
// needed, as an index is unique only within its volume.
FolderStanding StandingOf(const HeldFolder& folder) {
  HANDLE handle = ::CreateFileA(folder.Path.Text().c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr, OPEN_EXISTING,
                                FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    const DWORD error = ::GetLastError();
    // A missing path means the folder is no longer there. Other errors, such as a denied access,
    // tell nothing about which folder the path names.
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? FolderStanding::Replaced
                                                                          : FolderStanding::Unreachable;
  }
  BY_HANDLE_FILE_INFORMATION info;
  const bool looked = ::GetFileInformationByHandle(handle, &info) != 0;
  ::CloseHandle(handle);
  if (!looked) return FolderStanding::Unreachable;
  const std::uint64_t index = FileIndex(info);
  return info.dwVolumeSerialNumber == folder.Device && index == folder.Index ? FolderStanding::Same
                                                                            : FolderStanding::Replaced;
}

Result<Entry> LookAt(const HeldFolder& folder, std::string_view name) {
  // Asking for attributes alone does not clash with other opens, so even a file that WriteNewFile
  // still has open unshared can be looked at.
  HANDLE file = OpenName(InFolder(folder, name), FILE_READ_ATTRIBUTES, kShareAll, OPEN_EXISTING);
  if (file == INVALID_HANDLE_VALUE) return Result<Entry>::Failed(LastError());
  BY_HANDLE_FILE_INFORMATION info;
  if (!::GetFileInformationByHandle(file, &info)) {
    const int error = LastError();
    ::CloseHandle(file);
    return Result<Entry>::Failed(error);
  }
  Entry entry;
  // A folder or a link is still a successful look, only with Regular false.
  entry.Regular = (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0 &&
                  ::GetFileType(file) == FILE_TYPE_DISK;
  entry.Links = info.nNumberOfLinks;
  entry.Size = static_cast<std::int64_t>((static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow);
  entry.AgeSeconds = AgeOf(info.ftLastWriteTime);
  // Folds index, write time and size into one number, wrapping on overflow. Index 2, time 5 and
  // size 3 give 2000006 ^ 5 = 2000003, then 2000009000009 ^ 3 = 2000009000010. Different numbers
  // mean something changed; equal ones do not prove that nothing did.
  std::uint64_t version = FileIndex(info);
  version = version * 1000003u ^ static_cast<std::uint64_t>(Ticks(info.ftLastWriteTime));
  version = version * 1000003u ^ static_cast<std::uint64_t>(entry.Size);
  entry.Version = version;
  ::CloseHandle(file);
  return Result<Entry>::Done(entry);
}

Result<std::vector<std::string>> ListHeld(const HeldFolder& folder, bool (*keep)(std::string_view name),
                                          std::size_t limit) {
  using Listed = Result<std::vector<std::string>>;
  WIN32_FIND_DATAA entry;
  HANDLE find = ::FindFirstFileA(InFolder(folder, "*").c_str(), &entry);
  if (find == INVALID_HANDLE_VALUE) return Listed::Failed(LastError());
  std::vector<std::string> names;
  do {
    const std::string_view name = entry.cFileName;
    // Past the limit the loop goes on without storing, so a later failure is still noticed. The
    // limit applies before the sort: with limit 2, names arriving as C, A, B give A, C.
    if (name != "." && name != ".." && keep(name) && names.size() < limit) names.emplace_back(name);
  } while (::FindNextFileA(find, &entry));
  // Read before FindClose, which may change it.
  const DWORD error = ::GetLastError();
  ::FindClose(find);
  // Any other ending means the list was cut short, and a partial list is not handed out as whole.
  if (error != ERROR_NO_MORE_FILES) return Listed::Failed(static_cast<int>(error != 0 ? error : 1));
  std::sort(names.begin(), names.end());
  return Listed::Done(std::move(names));
}

SmallFile ReadSmallFile(const HeldFolder& folder, std::string_view name, std::size_t limit) {
  SmallFile small;
  HANDLE file = OpenName(InFolder(folder, name), GENERIC_READ, kShareAll, OPEN_EXISTING);
  if (file == INVALID_HANDLE_VALUE) {
    small.Io = Status::Failed(LastError());
    return small;
  }
  BY_HANDLE_FILE_INFORMATION info;
  if (std::string why = RefusalOf(file, info); !why.empty()) {
    small.Refusal = std::move(why);
  } else {
    small.AgeSeconds = AgeOf(info.ftLastWriteTime);
    // One byte more than the limit, so the caller can tell a file that is too big: with limit 100,
    // a file of 100 bytes gives 100 and a longer one gives 101.
    small.Bytes.resize(limit + 1);
    std::size_t have = 0;
    while (have < small.Bytes.size()) {
      DWORD got = 0;
      if (!::ReadFile(file, small.Bytes.data() + have, static_cast<DWORD>(small.Bytes.size() - have), &got, nullptr)) {
        small.Io = Status::Failed(LastError());
        break;
      }
      if (got == 0) break;
      have += got;
    }
    // Cuts the unused tail, or drops everything after a failed read so that a part is not taken
    // for the whole.
    small.Bytes.resize(small.Io ? have : 0);
  }
  ::CloseHandle(file);
  return small;
}

Status RenameHeld(const HeldFolder& folder, std::string_view from, std::string_view to, bool replace) {
  // Without the replace flag the move itself fails when the target exists, so no separate look at
  // the name is needed.
  const DWORD flags = MOVEFILE_WRITE_THROUGH | (replace ? MOVEFILE_REPLACE_EXISTING : 0);
  if (!::MoveFileExA(InFolder(folder, from).c_str(), InFolder(folder, to).c_str(), flags)) {
    return Status::Failed(LastError());
  }
  return Status();
}

// Fails while someone has the file open without sharing deletion, as the holder of a TakeLock lock
// does.
Status DeleteHeld(const HeldFolder& folder, std::string_view name) {
  if (!::DeleteFileA(InFolder(folder, name).c_str())) return Status::Failed(LastError());
  return Status();
}

// The renames are written through; Windows has no call that writes a folder out.
Status SyncHeld(const HeldFolder&) { return Status(); }

Status WriteNewFile(const HeldFolder& folder, std::string_view name, std::string_view bytes) {
  const std::string path = InFolder(folder, name);
  // CREATE_NEW fails if the name exists, so nothing is overwritten, and share mode 0 keeps others
  // from reading the file half written.
  HANDLE file = OpenName(path, GENERIC_WRITE, 0, CREATE_NEW);
  if (file == INVALID_HANDLE_VALUE) return Status::Failed(LastError());
  int error = 0;
  std::size_t done = 0;
  while (done < bytes.size() && error == 0) {
    DWORD wrote = 0;
    if (!::WriteFile(file, bytes.data() + done, static_cast<DWORD>(bytes.size() - done), &wrote, nullptr)) {
      error = LastError();
    } else if (wrote == 0) {
      // A write that succeeds with no bytes would repeat forever, so it ends the loop as a full
      // disk.
      error = ERROR_DISK_FULL;
    } else {
      done += wrote;
    }
  }
  if (error == 0 && !::FlushFileBuffers(file)) error = LastError();
  // The close is checked too, but the first error is the one kept.
  if (!::CloseHandle(file) && error == 0) error = LastError();
  // Deletion comes after the close, since this handle shares nothing and would block it.
  if (error != 0) {
    ::DeleteFileA(path.c_str());
    return Status::Failed(error);
  }
  return Status();
}

void FileLock::ReleaseOnSystem() {
  // Closing this handle lets the lock go, unless a door given it still runs.
  if (Handle != -1) ::CloseHandle(reinterpret_cast<HANDLE>(Handle));
  Handle = -1;
}

LockResult TakeLock(const HeldFolder& folder, std::string_view name, FileLock& lock) {
  LockResult result;
  // Open for writing, shared for reading only: while this handle (or a
  // door's copy of it) is open, no one else opens it to write, delete or
  // rename it; the file goes when the last of them closes.
  HANDLE file = ::CreateFileA(InFolder(folder, name).c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, FILE_SHARE_READ,
                              nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    const DWORD error = ::GetLastError();
    // Another holder shows up as a failed open. A caller that already holds this same lock gets
    // HeldByOther as well.
    if (error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION) {
      result.HeldByOther = true;
    } else {
      result.Io = Status::Failed(static_cast<int>(error));
    }
    return result;
  }
  BY_HANDLE_FILE_INFORMATION info;
  if (std::string why = RefusalOf(file, info); !why.empty()) {
    result.Refusal = std::move(why);
    ::CloseHandle(file);
    return result;
  }
  // An earlier lock is let go only once the new one is certain, so a failed attempt leaves it in
  // place.
  lock.Release();
  lock.Handle = reinterpret_cast<std::intptr_t>(file);
  lock.Named = true;
  return result;
}

// The node folder is not used here: the named lock file in the queue folder serves instead.
LockResult TakeNodeLock(const HeldFolder& folder, const HostPath&, std::string_view name, FileLock& lock) {
  return TakeLock(folder, name, lock);
}

// The lock file goes by itself when its last handle closes.
void DeleteLockFile(const HeldFolder&, std::string_view, FileLock& lock) { lock.Release(); }

Status WriteLockNote(const FileLock& lock, std::string_view text) {
  HANDLE file = reinterpret_cast<HANDLE>(lock.Handle);
  // Emptied first so that a shorter note leaves no tail: 12 written over 4567 would otherwise read
  // 1267. The lock must be held, as its handle is used unchecked.
  if (::SetFilePointer(file, 0, nullptr, FILE_BEGIN) == INVALID_SET_FILE_POINTER || !::SetEndOfFile(file)) {
    return Status::Failed(LastError());
  }
  DWORD wrote = 0;
  // A note written only in part counts as a failure.
  if (!::WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &wrote, nullptr) || wrote != text.size()) {
    return Status::Failed(LastError());
  }
  return Status();
}

}  // namespace orvanex::host
