/*
 * Answers the bridge's host calls from containers in memory. Queue files sit in a map by name, and
 * the bridge's calls on them need a folder opened by HoldFolder, else they fail with EBADF.
 * StartProgram appends a door and hands out four handles computed from its index; EndDoor marks it
 * ended, ChildEnded then reaps it, and ReadCaptured serves its output until the child is closed. A
 * lock is a string key, held through a granted lock, a running door or a mark set by the test.
 * Both kinds of wait end in Wait, which runs the script and moves the clock that file ages are
 * measured by.
 */
#include "bridge/memory_bridge_host.h"

#include <algorithm>
#include <cerrno>
#include <stdexcept>
#include <utility>

namespace orvanex::testing {

namespace {

// A door's handles: its process, its console, its standard error and its end.
constexpr std::intptr_t kDoorHandles = 1000;
constexpr int kProcess = 0;
constexpr int kConsole = 1;
constexpr int kErrors = 2;
constexpr int kEnd = 3;

// Each door owns four consecutive numbers, so a handle alone tells door and kind: the standard
// error of door 2 is 1000 + 2 * 4 + 2 = 1010. DoorOf reverses this, so the two must change
// together.
std::intptr_t DoorHandle(std::size_t index, int which) {
  return kDoorHandles + static_cast<std::intptr_t>(index) * 4 + which;
}

// The lock of a node folder, and the one of a file of the queue.
std::string NodeLockKey(const std::string& folderKey) { return "node:" + folderKey; }
// The prefix keeps a queue file and a node folder of the same text from sharing a lock.
// WriteLockNote cuts off these five characters to get the name back.
std::string FileLockKey(std::string_view name) { return "file:" + std::string(name); }

}  // namespace

MemoryBridgeHost::MemoryBridgeHost(MemoryHost& nodes, std::string queue)
    : nodes_(nodes), queue_(host::HostPath(std::move(queue))) {}

MemoryBridgeHost::~MemoryBridgeHost() = default;

void MemoryBridgeHost::Put(std::string_view name, std::string_view bytes,
                           std::int64_t ageMilliseconds) {
  // The age is turned into a point on the clock: at 1000000, an age of 5000 stores 995000, and
  // LookAt then reports 5 seconds, more once the clock moves on.
  Write(name, bytes, now_ - ageMilliseconds);
  // Set here and in RenameHeld but not in Write, so lock files, lock notes and WriteNewFile do not
  // wake a wait for change.
  changed_ = true;
}

std::optional<std::string> MemoryBridgeHost::Get(std::string_view name) const {
  const QueueFile* file = Find(name);
  if (file == nullptr) return std::nullopt;
  return file->Bytes;
}

void MemoryBridgeHost::Remove(std::string_view name) {
  if (const auto found = files_.find(name); found != files_.end()) files_.erase(found);
}

std::vector<std::string> MemoryBridgeHost::Names() const {
  std::vector<std::string> names;
  for (const auto& [name, file] : files_) names.push_back(name);
  return names;
}

std::size_t MemoryBridgeHost::Running() const {
  return static_cast<std::size_t>(
      std::count_if(doors_.begin(), doors_.end(), [](const Door& door) { return !door.Ended; }));
}

void MemoryBridgeHost::EndDoor(std::size_t index, int code, std::string_view console,
                               std::string_view errors) {
  Door& door = doors_.at(index);
  // An unknown index has already thrown from at(); a second end throws here, so the first code and
  // output are never overwritten.
  if (door.Ended) throw std::logic_error("door " + std::to_string(index) + " ended already");
  door.Ended = true;
  door.End = host::ChildEnd{code, 0};
  door.Console = console;
  door.Errors = errors;
}

// The mark is a set entry and not a count: holding twice and letting go once frees it. It has no
// lock handle, so Release does not touch it.
void MemoryBridgeHost::HoldNodeElsewhere(const host::HostPath& hostPath, bool held) {
  const std::string key = NodeLockKey(FolderKey(hostPath));
  if (held) {
    held_elsewhere_.insert(key);
  } else {
    held_elsewhere_.erase(key);
  }
}

// --- The queue folder -------------------------------------------------------

bool MemoryBridgeHost::IsQueue(const host::HeldFolder& folder) const {
  return folder.Owner == this && folder.IsOpen();
}

const MemoryBridgeHost::QueueFile* MemoryBridgeHost::Find(std::string_view name) const {
  const auto found = files_.find(name);
  return found == files_.end() ? nullptr : &found->second;
}

void MemoryBridgeHost::Write(std::string_view name, std::string_view bytes, std::int64_t changed) {
  // Replaces the whole entry and gives it a fresh version, so a rewrite with the same bytes at the
  // same clock time can still be told apart.
  files_[std::string(name)] = QueueFile{std::string(bytes), changed, next_version_++};
}

host::Status MemoryBridgeHost::HoldFolder(const host::HostPath& path, host::HeldFolder& folder) {
  if (path != queue_) return host::Status::Failed(ENOENT);
  // Close comes before the fields are overwritten, so that a folder already held is let go under
  // its old handle. A wrong path has returned above and leaves the folder as it was.
  folder.Close();
  folder.Path = path;
  folder.Handle = next_handle_++;
  folder.Owner = this;
  ++open_;
  return host::Status();
}

host::Result<host::Entry> MemoryBridgeHost::LookAt(const host::HeldFolder& folder,
                                                   std::string_view name) {
  const QueueFile* file = IsQueue(folder) ? Find(name) : nullptr;
  // No file has two causes: a folder that is not the open queue gives EBADF, a missing name
  // ENOENT.
  if (file == nullptr) return host::Result<host::Entry>::Failed(IsQueue(folder) ? ENOENT : EBADF);
  host::Entry entry;
  entry.Regular = true;
  entry.Links = 1;
  entry.Size = static_cast<std::int64_t>(file->Bytes.size());
  // Whole seconds, rounded down for a past change: 1999 ms gives 1.
  entry.AgeSeconds = (now_ - file->Changed) / 1000;
  entry.Version = file->Version;
  return host::Result<host::Entry>::Done(entry);
}

host::Result<std::vector<std::string>> MemoryBridgeHost::ListHeld(
    const host::HeldFolder& folder, bool (*keep)(std::string_view name), std::size_t limit) {
  using Listed = host::Result<std::vector<std::string>>;
  if (!IsQueue(folder)) return Listed::Failed(EBADF);
  std::vector<std::string> names;
  for (const auto& [name, file] : files_) {
    // The limit counts kept names, not names looked at, so skipped ones use up none of it. The
    // map's order makes the result the first matches in byte order.
    if (names.size() < limit && keep(name)) names.push_back(name);
  }
  return Listed::Done(std::move(names));
}

host::SmallFile MemoryBridgeHost::ReadSmallFile(const host::HeldFolder& folder,
                                                std::string_view name, std::size_t limit) {
  host::SmallFile read;
  const QueueFile* file = IsQueue(folder) ? Find(name) : nullptr;
  if (file == nullptr) {
    read.Io = host::Status::Failed(IsQueue(folder) ? ENOENT : EBADF);
    return read;
  }
  // Hands out up to one byte more than the limit, so a file that is too long differs from one that
  // just fits: with limit 4, ten bytes come back as 5 and four as 4.
  read.Bytes = file->Bytes.substr(0, limit + 1);
  read.AgeSeconds = (now_ - file->Changed) / 1000;
  return read;
}

host::Status MemoryBridgeHost::RenameHeld(const host::HeldFolder& folder, std::string_view from,
                                          std::string_view to, bool replace) {
  if (!IsQueue(folder)) return host::Status::Failed(EBADF);
  const auto found = files_.find(from);
  if (found == files_.end()) return host::Status::Failed(ENOENT);
  // Checked before the case of equal names, so renaming a file to itself without replace gives
  // EEXIST; with replace it succeeds and signals no change.
  if (!replace && Find(to) != nullptr) return host::Status::Failed(EEXIST);
  if (from == to) return host::Status();
  QueueFile file = std::move(found->second);
  files_.erase(found);
  // The entry moves whole: the file keeps its age and version under the new name, and a file
  // already there is replaced.
  files_[std::string(to)] = std::move(file);
  changed_ = true;
  return host::Status();
}

host::Status MemoryBridgeHost::DeleteHeld(const host::HeldFolder& folder, std::string_view name) {
  if (!IsQueue(folder)) return host::Status::Failed(EBADF);
  const auto found = files_.find(name);
  if (found == files_.end()) return host::Status::Failed(ENOENT);
  files_.erase(found);
  return host::Status();
}

host::Status MemoryBridgeHost::SyncHeld(const host::HeldFolder& folder) {
  return IsQueue(folder) ? host::Status() : host::Status::Failed(EBADF);
}

host::Status MemoryBridgeHost::WriteNewFile(const host::HeldFolder& folder, std::string_view name,
                                            std::string_view bytes) {
  if (!IsQueue(folder)) return host::Status::Failed(EBADF);
  if (Find(name) != nullptr) return host::Status::Failed(EEXIST);
  Write(name, bytes, now_);
  return host::Status();
}

void MemoryBridgeHost::Grant(host::FileLock& lock, const std::string& key, bool named) {
  // The old lock goes first, because Release finds its entry in locks_ by the handle that the next
  // line overwrites.
  lock.Release();
  lock.Handle = next_handle_++;
  lock.Named = named;
  lock.Owner = this;
  locks_[lock.Handle] = key;
}

// Makes no difference between holders: a key that this host itself granted counts as held too, so
// taking it twice reports HeldByOther.
bool MemoryBridgeHost::LockHeld(const std::string& key) const {
  if (held_elsewhere_.count(key) != 0) return true;
  for (const auto& [handle, locked] : locks_) {
    if (locked == key) return true;
  }
  // A running door keeps the node locked even after the bridge released its own lock, and frees it
  // when it ends, reaped or not.
  return std::any_of(doors_.begin(), doors_.end(),
                     [&](const Door& door) { return !door.Ended && door.LockKey == key; });
}

host::LockResult MemoryBridgeHost::TakeLock(const host::HeldFolder& folder, std::string_view name,
                                            host::FileLock& lock) {
  host::LockResult result;
  if (!IsQueue(folder)) {
    result.Io = host::Status::Failed(EBADF);
    return result;
  }
  const std::string key = FileLockKey(name);
  if (LockHeld(key)) {
    result.HeldByOther = true;
    return result;
  }
  // Only a missing lock file is created, and only once the lock is known to be free; an existing
  // one keeps its bytes, age and version.
  if (Find(name) == nullptr) Write(name, "", now_);
  Grant(lock, key, true);
  return result;
}

host::LockResult MemoryBridgeHost::TakeNodeLock(const host::HeldFolder& folder,
                                                const host::HostPath& nodeFolder, std::string_view,
                                                host::FileLock& lock) {
  host::LockResult result;
  if (!IsQueue(folder) || !IsHostFolder(nodeFolder)) {
    result.Io = host::Status::Failed(IsQueue(folder) ? ENOENT : EBADF);
    return result;
  }
  const std::string key = NodeLockKey(FolderKey(nodeFolder));
  if (LockHeld(key)) {
    result.HeldByOther = true;
    return result;
  }
  // Not named, as no queue file stands for this lock: DeleteLockFile then deletes nothing and
  // WriteLockNote refuses with EBADF.
  Grant(lock, key, false);
  return result;
}

void MemoryBridgeHost::DeleteLockFile(const host::HeldFolder& folder, std::string_view name,
                                      host::FileLock& lock) {
  if (lock.Held() && lock.Named) (void)DeleteHeld(folder, name);  // as the system's: best effort
  lock.Release();
}

host::Status MemoryBridgeHost::WriteLockNote(const host::FileLock& lock, std::string_view text) {
  const auto found = locks_.find(lock.Handle);
  if (lock.Owner != this || found == locks_.end() || !lock.Named) {
    return host::Status::Failed(EBADF);
  }
  // Cuts the prefix, so "file:a.lock" writes to "a.lock". The note replaces the earlier contents.
  Write(found->second.substr(5), text, now_);
  return host::Status();
}

// --- Host folders --------------------------------------------------------------

host::Status MemoryBridgeHost::IsHostFolder(const host::HostPath& hostPath) {
  const std::string& path = hostPath.Text();
  if (nodes_.IsFolderAt(path)) return host::Status();
  return host::Status::Failed(nodes_.Exists(path) ? ENOTDIR : ENOENT);
}

// HoldNodeElsewhere and TakeNodeLock both build their keys from this, so a hold set by the test
// and a lock asked for by the bridge meet on the same string.
std::string MemoryBridgeHost::FolderKey(const host::HostPath& hostPath) {
  return nodes_.AbsoluteHostPath(hostPath).Text();
}

// --- The doors --------------------------------------------------------------------

host::Started MemoryBridgeHost::StartProgram(const host::HostPath& program,
                                             const host::CommandLine& line,
                                             const host::HostPath& folder,
                                             const host::FileLock* lock) {
  // A planned failure serves one start: it is moved out and cleared, no door is recorded, and the
  // next start succeeds.
  if (start_failure_) {
    host::Started failed = std::move(*start_failure_);
    start_failure_.reset();
    return failed;
  }
  host::Child child;
  Door door;
  door.Program = program;
  door.Line = line;
  door.Folder = folder;
  if (lock != nullptr && lock->Owner == this) {
    if (const auto found = locks_.find(lock->Handle); found != locks_.end()) {
      // The key is copied, not the handle, so the door's hold does not depend on the caller's lock
      // staying granted. Without a lock of this host it stays empty.
      door.LockKey = found->second;
    }
  }
  // Taken before the push, so it is the new door's position. Doors are never removed, which keeps
  // the index inside every handle valid.
  const std::size_t index = doors_.size();
  doors_.push_back(std::move(door));
  child.Handle = DoorHandle(index, kProcess);
  child.Output = DoorHandle(index, kConsole);
  child.Errors = DoorHandle(index, kErrors);
  child.Ended = DoorHandle(index, kEnd);
  child.Owner = this;
  return host::Started{std::move(child), host::Status::Done(), host::StartStep::Run};
}

std::optional<std::size_t> MemoryBridgeHost::DoorOf(std::intptr_t handle, int which) const {
  // The range check comes first, so -1 or a small handle never reaches the remainder. Handle 1010
  // leaves 2, so it matches kErrors alone, and 10 / 4 gives door 2.
  if (handle < kDoorHandles || (handle - kDoorHandles) % 4 != which) return std::nullopt;
  const auto index = static_cast<std::size_t>((handle - kDoorHandles) / 4);
  if (index >= doors_.size()) return std::nullopt;
  return index;
}

std::optional<host::ChildEnd> MemoryBridgeHost::ChildEnded(host::Child& child) {
  const std::optional<std::size_t> index =
      child.Owner == this ? DoorOf(child.Handle, kProcess) : std::nullopt;
  if (!index) throw std::logic_error("ChildEnded of a child that is not running");
  Door& door = doors_[*index];
  if (!door.Ended) return std::nullopt;
  // Reaping stops this door from waking further waits. With the handle set to -1, asking again
  // about the same child throws, while its output handles stay readable until Close.
  door.Reaped = true;
  child.Handle = -1;
  return door.End;
}

host::Result<host::Captured> MemoryBridgeHost::ReadCaptured(std::intptr_t file,
                                                           std::size_t limit) {
  std::optional<std::size_t> index = DoorOf(file, kConsole);
  const bool console = index.has_value();
  if (!index) index = DoorOf(file, kErrors);
  // EBADF covers handles of another kind, unknown doors and doors whose child was closed. A door
  // still running reads as empty, since EndDoor is what fills in its output.
  if (!index || doors_[*index].Closed) return host::Result<host::Captured>::Failed(EBADF);
  const std::string& bytes = console ? doors_[*index].Console : doors_[*index].Errors;
  return host::Result<host::Captured>::Done(
      host::Captured{bytes.substr(0, limit), bytes.size() > limit});
}

bool MemoryBridgeHost::SetEnvironmentValue(const std::string& name, const std::string& value) {
  nodes_.SetEnvironment(name, value);
  return true;
}

host::HostPath MemoryBridgeHost::ProgramBesideThisOne(host::Host&, const std::string& name) {
  return name == "orvanex" ? door_ : host::HostPath("/usr/bin/" + name);
}

// --- The watch, the waits -------------------------------------------------------------

host::Status MemoryBridgeHost::WatchFolder(host::FolderWatch& watch, const host::HostPath& folder) {
  if (folder != queue_) return host::Status::Failed(ENOENT);
  watch.Folder = folder;
  watch.Handle = next_handle_++;
  watch.Owner = this;
  // Changes made before the watch began do not count; a caller has to list the queue to find those
  // files.
  changed_ = false;
  ++open_;
  return host::Status::Done();
}

bool MemoryBridgeHost::Awake(const std::vector<std::intptr_t>& ends, bool forChange) const {
  // A stop or a changed queue wakes only waits for change; WaitForEnds sleeps through both.
  if (forChange && (changed_ || stop_)) return true;
  return std::any_of(ends.begin(), ends.end(), [&](std::intptr_t end) {
    const std::optional<std::size_t> index = DoorOf(end, kEnd);
    // A reaped door no longer counts, otherwise a caller that still passes its end would wake at
    // once each time and the clock would stand still.
    return index && doors_[*index].Ended && !doors_[*index].Reaped;
  });
}

void MemoryBridgeHost::Wait(int milliseconds, const std::vector<std::intptr_t>& ends,
                            bool forChange) {
  ++waits_;
  // When something is already there, no step of the script is used up.
  if (!Awake(ends, forChange)) {
    if (!script_.empty()) {
      const std::function<void()> step = std::move(script_.front());
      // The step is moved out and popped before it runs, so it may itself call AtWait without
      // disturbing the queue's front.
      script_.pop_front();
      step();
    } else if (!stop_) {
      // For a wait for change this stop is itself the wake-up, so the clock stays. A wait for ends
      // still runs out once, and the next one with nothing to wake it throws.
      stop_ = true;
    } else if (!forChange) {
      throw std::logic_error("the bridge waits for doors that the script never ends");
    }
    // Looks again after the step. A 500 ms wait from 1000000 leaves the clock there if the step
    // ended an awaited door, else moves it to 1000500; a negative time counts as 0.
    if (!Awake(ends, forChange)) now_ += std::max(milliseconds, 0);
  }
  // Cleared after the wait, so changes made by the step are consumed too. A wait for ends leaves
  // the flag for the next WaitForChange.
  if (forChange) changed_ = false;
}

void MemoryBridgeHost::WaitForChange(const host::FolderWatch& watch, int milliseconds,
                                     const std::vector<std::intptr_t>& ends) {
  if (watch.Owner != this) throw std::logic_error("WaitForChange on a watch of another host");
  Wait(milliseconds, ends, true);
}

void MemoryBridgeHost::WaitForEnds(const std::vector<std::intptr_t>& ends, int milliseconds) {
  Wait(milliseconds, ends, false);
}

// --- Letting go -------------------------------------------------------------------------

void MemoryBridgeHost::Close(host::HeldFolder&) { --open_; }

void MemoryBridgeHost::Release(host::FileLock& lock) { locks_.erase(lock.Handle); }

void MemoryBridgeHost::Close(host::Child& child) {
  // Looks the door up by Output, because ChildEnded has already set Handle to -1 on a reaped
  // child. Closing only shuts off the output; a door still running goes on and keeps its node
  // lock.
  if (const std::optional<std::size_t> index = DoorOf(child.Output, kConsole)) {
    doors_[*index].Closed = true;
  }
}

void MemoryBridgeHost::Close(host::FolderWatch&) { --open_; }

}  // namespace orvanex::testing
