/*
 * Keeps a file system, an environment and a clock in memory and answers the host's calls from
 * them, with error codes in the manner of Linux. entries_ ties absolute paths to shared nodes, and
 * open_ ties handles to a node and its access rights, so a file stays usable while open even if
 * its name goes away. A DOS name passes through Mapped to a host path, and Find walks that path to
 * an entry on which the call then acts. Put, Get and MakeFolder use NormalPath instead, which
 * works on the text alone. Time stands still until SetNow or Advance moves it.
 */
#include "support/memory_host.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <stdexcept>

#include "platform/padding.h"
#include "util/text.h"

namespace orvanex::testing {
namespace {

using SysSeconds = std::chrono::sys_seconds;

// The largest file the host holds: a write past it fails as a write past a
// file system's limit does, rather than asking memory for whatever offset a
// caller (or a fuzz input) gives.
constexpr std::uint64_t kMaxFileSize = std::uint64_t{1} << 30;

SysSeconds At(std::int64_t seconds) { return SysSeconds(std::chrono::seconds(seconds)); }

// Rounds down and not toward zero, which matters before 1970: second -1 falls on 31 December 1969,
// and TimeOf makes it 23:59:59.
std::chrono::year_month_day DateOf(SysSeconds at) {
  return std::chrono::year_month_day(std::chrono::floor<std::chrono::days>(at));
}

std::chrono::hh_mm_ss<std::chrono::seconds> TimeOf(SysSeconds at) {
  return std::chrono::hh_mm_ss(at - std::chrono::floor<std::chrono::days>(at));
}

// The calendar fields and the raw seconds describe the same moment. No time zone is applied, so
// local time on this host is UTC.
host::FileStamp StampAt(std::int64_t seconds, std::int64_t nanoseconds) {
  const auto date = DateOf(At(seconds));
  const auto time = TimeOf(At(seconds));
  host::FileStamp stamp;
  stamp.Year = static_cast<int>(date.year());
  // The library's month and day convert to unsigned but not to int, hence the two casts.
  stamp.Month = static_cast<int>(static_cast<unsigned>(date.month()));
  stamp.Day = static_cast<int>(static_cast<unsigned>(date.day()));
  stamp.Hour = static_cast<int>(time.hours().count());
  stamp.Minute = static_cast<int>(time.minutes().count());
  stamp.Seconds = seconds;
  stamp.Nanoseconds = nanoseconds;
  return stamp;
}

host::File Failed(const std::string& hostName, int error) {
  host::File file;
  file.Path = host::HostPath(hostName);
  file.Error = error;
  return file;
}

// The path of the entry `name` in the folder at the normal path `folder`.
std::string Join(const std::string& folder, std::string_view name) {
  return folder == "/" ? "/" + std::string(name) : folder + "/" + std::string(name);
}

// Expects an absolute path. The parent of "/work" is "/", and so is the parent of "/" itself,
// which keeps ".." from climbing above the root.
std::string ParentOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == 0 ? "/" : path.substr(0, slash);
}

// The start of the paths of the entries below the folder at `path`.
std::string Below(const std::string& path) { return path == "/" ? "/" : path + "/"; }

// Callers pass a start made by Below, whose closing slash keeps /work2 from counting as part of
// /work.
bool StartsWith(const std::string& text, const std::string& start) {
  return text.compare(0, start.size(), start) == 0;
}

}  // namespace

MemoryHost::MemoryHost() {
  // Find begins each walk at a folder that must exist, so the root has to be there before anything
  // else.
  entries_["/"] = NewNode(true);
  entries_["/work"] = NewNode(true);
  SetNow(2024, 1, 1, 12);
}

// --- What the test sets -------------------------------------------------------

void MemoryHost::MapDrive(char letter, std::string_view hostFolder) {
  // Either case of the letter sets the same variable. Mapped reads that variable back, so
  // SetEnvironment and UnsetEnvironment can change or undo a mapping.
  const char upper =
      letter >= 'a' && letter <= 'z' ? static_cast<char>(letter - 'a' + 'A') : letter;
  SetEnvironment(host::DriveVariable(upper), hostFolder);
}

void MemoryHost::SetEnvironment(std::string_view name, std::string_view value) {
  environment_[std::string(name)] = std::string(value);
}

void MemoryHost::UnsetEnvironment(std::string_view name) {
  const auto found = environment_.find(name);
  if (found != environment_.end()) environment_.erase(found);
}

void MemoryHost::SetExecutablePath(std::string_view path) { executable_path_ = path; }

void MemoryHost::SetNow(int year, int month, int day, int hour, int minute, int second) {
  using namespace std::chrono;
  const sys_days date{std::chrono::year(year) / month / day};
  // now_ counts seconds since 1970 in UTC; noon on 1 January 2024 is 1704110400.
  now_ = (date + hours(hour) + minutes(minute) + seconds(second)).time_since_epoch().count();
}

void MemoryHost::Advance(std::int64_t seconds) { now_ += seconds; }

void MemoryHost::Put(std::string_view hostPath, std::string_view bytes) {
  const std::string path = NormalPath(hostPath);
  // Folders missing above the file are made on the way, so a test can put a file anywhere at once.
  MakeFolder(ParentOf(path));
  // A new path gets an empty pointer here, which the next line fills. An existing file keeps its
  // node, so a File already open on it sees the new bytes, and its read-only mark is neither
  // checked nor changed.
  auto& entry = entries_[path];
  if (!entry) entry = NewNode(false);
  if (entry->Folder) throw std::logic_error("MemoryHost::Put: a folder is at " + path);
  entry->Bytes = bytes;
  Touch(*entry);
}

// A missing file and a folder both give no value, while an empty file gives an empty string.
std::optional<std::string> MemoryHost::Get(std::string_view hostPath) const {
  const auto found = entries_.find(NormalPath(hostPath));
  if (found == entries_.end() || found->second->Folder) return std::nullopt;
  return found->second->Bytes;
}

bool MemoryHost::Exists(std::string_view hostPath) const {
  return entries_.count(NormalPath(hostPath)) > 0;
}

std::vector<std::string> MemoryHost::Names(std::string_view hostPath) const {
  const std::string below = Below(NormalPath(hostPath));
  std::vector<std::string> names;
  // Everything below a folder stands together in the sorted map, deeper entries included; a
  // further slash in the rest marks those and drops them. For the root, the first key is the root
  // itself and leaves an empty rest.
  for (auto entry = entries_.lower_bound(below);
       entry != entries_.end() && StartsWith(entry->first, below); ++entry) {
    const std::string rest = entry->first.substr(below.size());
    if (!rest.empty() && rest.find('/') == std::string::npos) names.push_back(rest);
  }
  return names;
}

bool MemoryHost::IsFolderAt(std::string_view hostPath) const {
  const Place place = Find(hostPath);
  return place.Error == 0 && place.Entry && place.Entry->Folder;
}

void MemoryHost::MakeFolder(std::string_view hostPath) {
  const std::string path = NormalPath(hostPath);
  // Works from the root downward, so a file in the middle of the path throws before anything is
  // made below it.
  if (path != "/") MakeFolder(ParentOf(path));
  auto& entry = entries_[path];
  if (!entry) entry = NewNode(true);
  if (!entry->Folder) throw std::logic_error("MemoryHost::MakeFolder: a file is at " + path);
}

// The mark counts when a file is opened for writing. A File that is already open keeps its access,
// since writes look only at the rights it was opened with.
void MemoryHost::SetReadOnly(std::string_view hostPath, bool readOnly) {
  const auto found = entries_.find(NormalPath(hostPath));
  if (found == entries_.end() || found->second->Folder) {
    throw std::logic_error("MemoryHost::SetReadOnly: no file at " + std::string(hostPath));
  }
  found->second->ReadOnly = readOnly;
}

// --- The process ------------------------------------------------------------

std::optional<std::string> MemoryHost::EnvironmentValue(std::string_view name) {
  const auto found = environment_.find(name);
  if (found == environment_.end()) return std::nullopt;
  return found->second;
}

bool MemoryHost::SetCurrentFolder(const host::HostPath& hostPath) {
  const Place place = Find(hostPath.Text());
  if (place.Error != 0 || !place.Entry || !place.Entry->Folder) return false;
  // Find's path is absolute and free of ".", ".." and doubled slashes, so it can serve as a map
  // key and as the base for joining names. On failure the old folder stays.
  current_folder_ = place.Path;
  return true;
}

host::Date MemoryHost::Today() {
  const auto date = DateOf(At(now_));
  return host::Date{static_cast<int>(date.year()),
                    static_cast<int>(static_cast<unsigned>(date.month())),
                    static_cast<int>(static_cast<unsigned>(date.day()))};
}

std::string MemoryHost::LocalTimeNow() {
  const host::FileStamp now = StampAt(now_, 0);
  // The stamp's Seconds counts from 1970, so the second within the minute has to come from the
  // time of day.
  const long long second = TimeOf(At(now_)).seconds().count();
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02lld", now.Year, now.Month, now.Day,
                now.Hour, now.Minute, second);
  return text;
}

// The texts are spelled out here and not asked of the C library, so they are the same on whatever
// system the tests run.
std::string MemoryHost::ErrorText(int error) {
  // The messages the C library of a Linux system gives.
  switch (error) {
    case ENOENT:
      return "No such file or directory";
    case EIO:
      return "Input/output error";
    case EBADF:
      return "Bad file descriptor";
    case EACCES:
      return "Permission denied";
    case EEXIST:
      return "File exists";
    case ENOTDIR:
      return "Not a directory";
    case EISDIR:
      return "Is a directory";
    case EINVAL:
      return "Invalid argument";
    case EFBIG:
      return "File too large";
    case ENOSPC:
      return "No space left on device";
    case ENOTEMPTY:
      return "Directory not empty";
    default:
      return "Unknown error " + std::to_string(error);
  }
}

// In both cases nothing can be at the name: a part is missing, or a file stands where Find needs a
// folder.
bool MemoryHost::IsAbsence(int error) { return error == ENOENT || error == ENOTDIR; }

// --- Names ------------------------------------------------------------------

std::optional<host::HostPath> MemoryHost::HostName(host::DosName dosName) {
  auto name = Mapped(dosName.Text());
  if (!name) return std::nullopt;
  return host::HostPath(std::move(*name));
}

// Backslashes become slashes, a drive gives way to the folder in its variable, and ResolveParts
// then finds the stored spelling. An empty name or a drive without a folder gives no value, which
// callers must tell apart from a path where nothing exists.
std::optional<std::string> MemoryHost::Mapped(std::string_view dosName) {
  if (dosName.empty()) return std::nullopt;
  std::string name(dosName);
  std::replace(name.begin(), name.end(), '\\', '/');
  const char letter = host::DriveLetter(name);
  if (letter == 0) {
    // Without a drive, a leading slash means the host's root; other names stay relative, and the
    // empty base stands for the current folder.
    if (name[0] == '/') return ResolveParts("/", std::string_view(name).substr(1));
    return ResolveParts("", name);
  }
  const auto folder = EnvironmentValue(host::DriveVariable(letter));
  if (!folder || folder->empty()) return std::nullopt;
  // There is no current folder per drive: C:PCB\X is C:\PCB\X.
  std::string_view rest = std::string_view(name).substr(2);
  while (!rest.empty() && rest.front() == '/') rest.remove_prefix(1);
  // Closing slashes are cut so that joining adds just one, but a base of "/" alone is kept.
  std::string base = *folder;
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  const std::string within = host::WithinDrive(rest, '/');
  // With nothing left after the drive, the name means the mapped folder itself.
  if (within.empty()) return base;
  return ResolveParts(base, within);
}

// Gives the letter only if the drive's variable is unset or empty, the same test by which Mapped
// refuses it. Zero covers both a name without a drive and a drive that is mapped.
char MemoryHost::UnmappedDrive(host::DosName dosName) {
  const char letter = host::DriveLetter(dosName.Text());
  if (letter == 0) return 0;
  const auto folder = EnvironmentValue(host::DriveVariable(letter));
  return folder && !folder->empty() ? 0 : letter;
}

host::HostPath MemoryHost::AbsoluteHostPath(const host::HostPath& given) {
  std::string_view hostPath = given.Text();
  if (hostPath.empty() || hostPath.front() == '/') return given;
  while (hostPath.size() >= 2 && hostPath.substr(0, 2) == "./") hostPath.remove_prefix(2);
  // Works on the text alone: from /work, "./a" becomes /work/a, while ".." and later dots stay as
  // written.
  return host::HostPath(Below(current_folder_) + std::string(hostPath));
}

// Walks `hostPath` from the root or the current folder a part at a time, as
// the system does: every part before the last must be a folder.
MemoryHost::Place MemoryHost::Find(std::string_view hostPath) const {
  // An empty path comes out as the current folder itself.
  std::string path = !hostPath.empty() && hostPath.front() == '/' ? "/" : current_folder_;
  // The current folder can be gone, since ReplaceFile can move it to another name.
  if (entries_.count(path) == 0) return Place{"", nullptr, ENOENT};
  for (std::size_t start = 0;;) {
    std::size_t end = hostPath.find('/', start);
    if (end == std::string_view::npos) end = hostPath.size();
    const std::string_view part = hostPath.substr(start, end - start);
    // A trailing slash leaves an empty last part, so the name before it is not the last and has to
    // be an existing folder.
    const bool last = end == hostPath.size();
    if (part == "..") {
      // Can go by the text, since the parts added so far were each found to be folders.
      path = ParentOf(path);
    } else if (!part.empty() && part != ".") {
      const std::string next = Join(path, part);
      const auto found = entries_.find(next);
      // A missing last part is not an error. The path comes back without an entry, so OpenPath can
      // make a file there and ReplaceFile can use it as its target.
      if (last) return Place{next, found == entries_.end() ? nullptr : found->second, 0};
      if (found == entries_.end()) return Place{"", nullptr, ENOENT};
      if (!found->second->Folder) return Place{"", nullptr, ENOTDIR};
      path = next;
    }
    if (last) break;
    start = end + 1;
  }
  return Place{path, entries_.at(path), 0};
}

bool MemoryHost::ExistsAsWritten(const std::string& hostPath) const {
  const Place place = Find(hostPath);
  return place.Error == 0 && place.Entry != nullptr;
}

// If several names differ only in case, the first in byte order wins, so README is found before
// readme.
std::optional<std::string> MemoryHost::MatchIgnoringCase(const std::string& folder,
                                                         const std::string& part) const {
  const Place place = Find(folder);
  if (place.Error != 0 || !place.Entry || !place.Entry->Folder) return std::nullopt;
  const std::string below = Below(place.Path);
  // The map holds the entries of a folder in the byte order of their names.
  for (auto at = entries_.upper_bound(below); at != entries_.end() && StartsWith(at->first, below);
       ++at) {
    // For the root, `below` equals the root's own key, and upper_bound has already stepped past
    // it.
    const std::string_view name = std::string_view(at->first).substr(below.size());
    if (name.find('/') == std::string_view::npos && EqualIgnoringAsciiCase(name, part)) {
      return std::string(name);
    }
  }
  return std::nullopt;
}

// Gives each part of `rest` below `path` (a host folder, or empty for the
// current folder) its existing spelling where only case differs.
std::string MemoryHost::ResolveParts(std::string path, std::string_view rest) const {
  // The two functions passed in give the shared walk this host's view: whether a path exists, and
  // which stored name matches a part apart from case.
  return host::ResolveParts(
      std::move(path), rest,
      {[this](const std::string& hostPath) { return ExistsAsWritten(hostPath); },
       [this](const std::string& folder, const std::string& part) {
         return MatchIgnoringCase(folder, part);
       }});
}

// The absolute normal path of `hostPath`, taken as text alone (for the test's
// own calls, which name what they mean).
std::string MemoryHost::NormalPath(std::string_view hostPath) const {
  std::string path = !hostPath.empty() && hostPath.front() == '/' ? "/" : current_folder_;
  // After the last part, start is one past the end and the loop stops. From /work, "../a//b/."
  // gives /a/b. Unlike Find, this does not notice a missing folder or a file in the middle.
  for (std::size_t start = 0; start <= hostPath.size();) {
    std::size_t end = hostPath.find('/', start);
    if (end == std::string_view::npos) end = hostPath.size();
    const std::string_view part = hostPath.substr(start, end - start);
    if (part == "..") {
      path = ParentOf(path);
    } else if (!part.empty() && part != ".") {
      path = Join(path, part);
    }
    start = end + 1;
  }
  return path;
}

std::shared_ptr<MemoryHost::Node> MemoryHost::NewNode(bool folder) const {
  auto node = std::make_shared<Node>();
  node->Folder = folder;
  Touch(*node);
  return node;
}

// The clock has whole seconds only, so two writes with no Advance between them get the same stamp.
void MemoryHost::Touch(Node& node) const {
  node.Seconds = now_;
  node.Nanoseconds = 0;
}

// --- Files ------------------------------------------------------------------

host::File MemoryHost::Open(host::DosName dosName, host::OpenMode mode) {
  const auto name = Mapped(dosName.Text());
  // A name that maps to no path gives a plain File, without the path and error that OpenPath's
  // failures carry.
  if (!name) return host::File();
  switch (mode) {
    case host::OpenMode::Read:
      return OpenPath(*name, kRead);
    case host::OpenMode::ReadWrite:
      return OpenPath(*name, kRead | kWrite);
    case host::OpenMode::OpenOrMake:
      return OpenPath(*name, kRead | kWrite | kMake);
    case host::OpenMode::Create:
      break;
  }
  return OpenPath(*name, kRead | kWrite | kMake | kEmpty);
}

host::File MemoryHost::OpenHostPathForReading(const host::HostPath& hostPath) {
  if (hostPath.Empty()) return host::File();
  return OpenPath(hostPath.Text(), kRead);
}

host::File MemoryHost::OpenHostPathForAppending(const host::HostPath& hostPath) {
  // Without kRead, ReadAt on this file fails with EBADF.
  return OpenPath(hostPath.Text(), kWrite | kMake | kAppend);
}

host::File MemoryHost::OpenPath(const std::string& hostName, unsigned access) {
  if (hostName.empty()) return Failed(hostName, ENOENT);
  Place place = Find(hostName);
  if (place.Error != 0) return Failed(hostName, place.Error);
  if (!place.Entry) {
    if ((access & kMake) == 0) return Failed(hostName, ENOENT);
    place.Entry = NewNode(false);
    // Find has checked the folders above, so the new entry has a parent, and place.Path is the
    // normal form used for keys.
    entries_[place.Path] = place.Entry;
  } else {
    // Folders are not files; a read-only file is not written, nor emptied.
    if (place.Entry->Folder) return Failed(hostName, EISDIR);
    // Comes before the emptying, so a refused Create leaves the file's bytes as they were.
    if ((access & kWrite) != 0 && place.Entry->ReadOnly) return Failed(hostName, EACCES);
    // The node stays the same, so other Files open on it find it empty as well.
    if ((access & kEmpty) != 0) {
      place.Entry->Bytes.clear();
      Touch(*place.Entry);
    }
  }
  // Numbers only go up and are not given out again, so a handle left over after Close cannot reach
  // a file opened later.
  const std::intptr_t handle = next_handle_++;
  open_[handle] = OpenFile{place.Entry, access};
  host::File file(handle, this);
  file.Path = host::HostPath(hostName);
  return file;
}

// Null stands for a handle that was not given out or is already closed; most callers turn it into
// EBADF.
const MemoryHost::OpenFile* MemoryHost::Opened(const host::File& file) const {
  const auto found = open_.find(file.Handle);
  return found == open_.end() ? nullptr : &found->second;
}

bool MemoryHost::IsReadOnlyFile(host::DosName dosName) {
  const auto name = Mapped(dosName.Text());
  if (!name) return false;
  const Place place = Find(*name);
  return place.Error == 0 && place.Entry && !place.Entry->Folder && place.Entry->ReadOnly;
}

bool MemoryHost::IsSameFile(const host::File& file, host::DosName dosName) {
  const OpenFile* open = Opened(file);
  const auto name = Mapped(dosName.Text());
  if (open == nullptr || !name) return false;
  const Place place = Find(*name);
  // Compares nodes and not names, so another spelling of the same path still matches. Once the
  // name is deleted or given to another file, it no longer does.
  return place.Error == 0 && place.Entry == open->Entry;
}

bool MemoryHost::IsFolder(host::DosName dosName) {
  const auto name = Mapped(dosName.Text());
  if (!name) return false;
  const Place place = Find(*name);
  return place.Error == 0 && place.Entry && place.Entry->Folder;
}

host::Status MemoryHost::Close(host::File& file) {
  const bool open = open_.erase(file.Handle) > 0;
  // Cleared even on failure, so a second Close gives EBADF again and touches no other file.
  file.Handle = -1;
  return open ? host::Status{} : host::Status::Failed(EBADF);
}

host::IoResult MemoryHost::ReadAt(const host::File& file, std::int64_t offset, void* buffer,
                                  std::size_t size) {
  const OpenFile* open = Opened(file);
  if (open == nullptr || (open->Access & kRead) == 0) return host::IoResult::Failed(EBADF);
  if (offset < 0) return host::IoResult::Failed(EINVAL);
  const std::string& bytes = open->Entry->Bytes;
  // Reading at or past the end is no error but gives zero bytes. It also keeps the subtraction
  // below from wrapping.
  if (static_cast<std::uint64_t>(offset) >= bytes.size()) return host::IoResult::Done(0);
  // May be less than asked for: reading 8 bytes at offset 6 of a 10-byte file gives 4.
  const std::size_t count = std::min(size, bytes.size() - static_cast<std::size_t>(offset));
  std::copy_n(bytes.data() + offset, count, static_cast<char*>(buffer));
  return host::IoResult::Done(static_cast<std::int64_t>(count));
}

host::IoResult MemoryHost::WriteAt(const host::File& file, std::int64_t offset, const void* data,
                                   std::size_t size) {
  const OpenFile* open = Opened(file);
  if (open == nullptr || (open->Access & kWrite) == 0) return host::IoResult::Failed(EBADF);
  if (offset < 0) return host::IoResult::Failed(EINVAL);
  // The size is tested first so that kMaxFileSize - size cannot wrap. A write may end exactly at
  // the limit.
  if (size > kMaxFileSize || static_cast<std::uint64_t>(offset) > kMaxFileSize - size) {
    return host::IoResult::Failed(EFBIG);
  }
  std::string& bytes = open->Entry->Bytes;
  // As on Linux, a file opened for appending takes every write at its end.
  const std::size_t at =
      (open->Access & kAppend) != 0 ? bytes.size() : static_cast<std::size_t>(offset);
  // An empty write neither lengthens the file nor changes its stamp, even far past the end.
  if (size == 0) return host::IoResult::Done(0);
  // A gap before the new bytes is filled with zeros: 2 bytes at offset 5 of a 3-byte file make it
  // 7 long, with bytes 3 and 4 zero.
  if (bytes.size() < at + size) bytes.resize(at + size);
  std::copy_n(static_cast<const char*>(data), size,
              bytes.begin() + static_cast<std::ptrdiff_t>(at));
  Touch(*open->Entry);
  return host::IoResult::Done(static_cast<std::int64_t>(size));
}

host::IoResult MemoryHost::Append(const host::File& file, std::string_view bytes) {
  const OpenFile* open = Opened(file);
  if (open == nullptr || (open->Access & kWrite) == 0) return host::IoResult::Failed(EBADF);
  // Goes to the end however the file was opened for writing, so no offset is needed.
  open->Entry->Bytes += bytes;
  Touch(*open->Entry);
  return host::IoResult::Done(static_cast<std::int64_t>(bytes.size()));
}

host::CopyResult MemoryHost::CopyContents(const host::File& from, const host::File& to) {
  const OpenFile* source = Opened(from);
  const OpenFile* target = Opened(to);
  // The source is tested first, so if neither file is usable the result is ReadFailed.
  if (source == nullptr || (source->Access & kRead) == 0) {
    return host::CopyResult{host::CopyResult::ReadFailed, EBADF};
  }
  if (target == nullptr || (target->Access & kWrite) == 0) {
    return host::CopyResult{host::CopyResult::WriteFailed, EBADF};
  }
  // The source's bytes over the start of the target; what lies beyond stays.
  const std::string bytes = source->Entry->Bytes;
  // An empty source leaves the target as it was, its stamp included.
  if (bytes.empty()) return host::CopyResult{};
  std::string& into = target->Entry->Bytes;
  // The target can grow but not shrink: 3 bytes copied over 5 leave the last 2 in place.
  if (into.size() < bytes.size()) into.resize(bytes.size());
  std::copy(bytes.begin(), bytes.end(), into.begin());
  Touch(*target->Entry);
  return host::CopyResult{};
}

host::IoResult MemoryHost::FileSize(const host::File& file) {
  const OpenFile* open = Opened(file);
  if (open == nullptr) return host::IoResult::Failed(EBADF);
  return host::IoResult::Done(static_cast<std::int64_t>(open->Entry->Bytes.size()));
}

host::StampResult MemoryHost::GetFileStamp(const host::File& file) {
  const OpenFile* open = Opened(file);
  if (open == nullptr) return host::StampResult::Failed(EBADF);
  return host::StampResult::Done(StampAt(open->Entry->Seconds, open->Entry->Nanoseconds));
}

host::Status MemoryHost::SetFileStamp(const host::File& file, const host::FileStamp& stamp) {
  const OpenFile* open = Opened(file);
  if (open == nullptr) return host::Status::Failed(EBADF);
  if (stamp.Nanoseconds < 0 || stamp.Nanoseconds > 999999999) return host::Status::Failed(EINVAL);
  // Only the raw seconds and nanoseconds set the time; the stamp's calendar fields are not looked
  // at. No write access is needed.
  open->Entry->Seconds = stamp.Seconds;
  open->Entry->Nanoseconds = stamp.Nanoseconds;
  return host::Status{};
}

// Writes reach the node at once, so there is nothing to flush and only the handle is checked.
host::Status MemoryHost::SyncFile(const host::File& file) {
  return Opened(file) == nullptr ? host::Status::Failed(EBADF) : host::Status{};
}

// Checks that the name maps to a path, not that the folder exists.
host::Status MemoryHost::SyncFolderOf(host::DosName dosName) {
  return Mapped(dosName.Text()) ? host::Status{} : host::Status::Failed(ENOENT);
}

host::Status MemoryHost::DeleteFile(host::DosName dosName) {
  const auto name = Mapped(dosName.Text());
  if (!name) return host::Status::Failed(ENOENT);
  const Place place = Find(*name);
  if (place.Error != 0) return host::Status::Failed(place.Error);
  if (!place.Entry) return host::Status::Failed(ENOENT);
  if (place.Entry->Folder) return host::Status::Failed(EISDIR);
  // Only the name goes. A File still open shares the node and can go on using its bytes, and a
  // read-only mark is no obstacle, as on Linux.
  entries_.erase(place.Path);
  return host::Status{};
}

// The name `to` is given the entry of `from` in one step; a folder takes the
// entries below it along.
host::Status MemoryHost::ReplaceFile(host::DosName from, host::DosName to) {
  const auto sourceName = Mapped(from.Text());
  const auto targetName = Mapped(to.Text());
  if (!sourceName || !targetName) return host::Status::Failed(ENOENT);
  const Place source = Find(*sourceName);
  if (source.Error != 0) return host::Status::Failed(source.Error);
  if (!source.Entry) return host::Status::Failed(ENOENT);
  const Place target = Find(*targetName);
  if (target.Error != 0) return host::Status::Failed(target.Error);
  // Renaming a file onto itself succeeds and does nothing. Without this, the erase further down
  // would remove the only name the file has.
  if (source.Entry == target.Entry) return host::Status{};
  if (!source.Entry->Folder) {
    if (target.Entry && target.Entry->Folder) return host::Status::Failed(EISDIR);
    // The old target's node loses its name but lives on for Files open on it. Setting the new name
    // and dropping the old one moves no bytes.
    entries_[target.Path] = source.Entry;
    entries_.erase(source.Path);
    return host::Status{};
  }
  if (target.Entry && !target.Entry->Folder) return host::Status::Failed(ENOTDIR);
  const std::string sourceBelow = Below(source.Path);
  const std::string targetBelow = Below(target.Path);
  // A folder cannot move into itself: for /a to /a/b, "/a/b/" starts with "/a/". The moved entries
  // would otherwise be left without a parent.
  if (source.Path == "/" || StartsWith(targetBelow, sourceBelow)) {
    return host::Status::Failed(EINVAL);
  }
  // Keys are sorted, so the first one past the target's start is enough to tell whether the folder
  // holds anything. Only an empty folder can be replaced.
  const auto firstBelowTarget = entries_.upper_bound(targetBelow);
  if (target.Entry && firstBelowTarget != entries_.end() &&
      StartsWith(firstBelowTarget->first, targetBelow)) {
    return host::Status::Failed(ENOTEMPTY);
  }
  std::map<std::string, std::shared_ptr<Node>> moved;
  for (auto at = entries_.lower_bound(sourceBelow);
       at != entries_.end() && StartsWith(at->first, sourceBelow);) {
    // Only the start of each key changes: moving /a to /c turns /a/x/y into /c/x/y. The nodes are
    // the same ones, so open Files stay valid.
    moved[targetBelow + at->first.substr(sourceBelow.size())] = at->second;
    // erase gives the entry after the removed one, so the walk goes on from there.
    at = entries_.erase(at);
  }
  entries_[target.Path] = source.Entry;
  entries_.erase(source.Path);
  // merge leaves behind any key that is already present, but nothing lies below the target at this
  // point, so all the entries go over.
  entries_.merge(moved);
  return host::Status{};
}

}  // namespace orvanex::testing
