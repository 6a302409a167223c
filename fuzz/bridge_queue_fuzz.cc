// The bridge's handling of its queue folder. Each input lays out a queue
// folder of a handful of names: the stems of the node folder (in capitals and
// in small letters, and of its name in other letters), of its lock file, of
// a missing folder, of an unmapped drive, a wrong one and "BRIDGE", with the
// queue's extensions and junk. Each is a file of fuzz bytes, a request for
// the node or another folder (with or without its caller's waiting mark,
// fresh or old), a link to a file outside the queue (symbolic or hard), a
// FIFO, a folder, or a lock file held as a running door holds its node's
// (let go after some rounds, or never); fresh or old. Then the bridge takes
// its requests, its doors end and are answered, and it looks again, three
// rounds.
//
// Checked beyond "no crash, no hang": the files outside the queue keep their
// bytes and mode, and no file appears beside them (where a dangling link
// points, or in a linked folder); every answer the bridge wrote begins with
// its answer line and has its header within its limit; the door ran at most
// once for each request that is a regular file of one name, for the node
// folder, whose caller's waiting mark is fresh and its own, and never for
// another (and exactly once when the queue holds nothing else); nothing was
// written into a FIFO of the queue, and every name the bridge put in place of
// a FIFO or link is a file of one name; no two doors run for one node at
// once, and none at the end.

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "bridge/protocol.h"
#include "bridge/request.h"
#include "bridge/serve.h"
#include "fuzz_support.h"
#include "real_files.h"
#include "platform/folder_watch.h"
#include "platform/process.h"
#include "platform/queue_folder.h"
#include "util/text.h"

using namespace orvanex;

namespace {

constexpr const char* kNode = "C:\\NODE";
// The same node folder by another name.
constexpr const char* kNodeOtherCase = "C:\\node";
// Lines the door writes, one a run, into this file of the node folder.
constexpr const char* kRunsFile = "RUNS";
// An old file's age: past every leftover's and waiting mark's limit.
constexpr int kOldSeconds = 3600;
// How long the doors of one input may take, in all.
constexpr int kDoorMilliseconds = 5000;

// The fixed folders of the run: the board (drive C:), its node, the files
// outside the queue, and the door.
struct Place {
  std::string Top;
  std::string Board;
  std::string Node;
  std::string Outside;
  std::string Door;
  std::string LockStem;  // the stem of the node's lock file
};

const Place& ThePlace() {
  static const Place place = [] {
    Place made;
    char here[4096];
    if (::getcwd(here, sizeof here) == nullptr) std::abort();
    made.Top = here;
    made.Board = made.Top + "/board";
    made.Node = made.Board + "/NODE";
    made.Outside = made.Top + "/outside";
    made.Door = made.Top + "/door.sh";
    std::filesystem::create_directories(made.Node);
    std::filesystem::create_directories(made.Outside);
    fuzz::WriteBytes(made.Door, "#!/bin/sh\necho ran >> RUNS\necho door ran\n");
    if (::chmod(made.Door.c_str(), 0755) != 0) std::abort();
    if (::setenv("ORVANEX_DRIVE_C", made.Board.c_str(), 1) != 0) std::abort();
    made.LockStem = bridge::StemOfFolder(host::FolderKey(host::HostPath(made.Node)));
    return made;
  }();
  return place;
}

// The input, read a byte at a time; zeros once it is used up.
class Reader {
 public:
  Reader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  unsigned Byte() { return at_ < size_ ? data_[at_++] : 0u; }
  unsigned Pick(unsigned count) { return Byte() % count; }
  std::string Bytes(std::size_t count) {
    std::string bytes;
    while (count-- > 0 && at_ < size_) bytes += static_cast<char>(data_[at_++]);
    return bytes;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

std::string Hex(unsigned value, int digits) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string text(static_cast<std::size_t>(digits), '0');
  for (int i = digits - 1; i >= 0; --i, value >>= 4)
    text[static_cast<std::size_t>(i)] = kDigits[value & 0xFu];
  return text;
}

std::string StemChoice(Reader& in) {
  switch (in.Pick(8)) {
    case 0:
      return bridge::StemOfFolder(kNode);
    case 1:
      return "0BADBEEF";
    case 2:
      return "BRIDGE";
    case 3:
      return ThePlace().LockStem;
    case 4:
      return bridge::StemOfFolder("C:\\OTHER");
    case 5:
      return bridge::StemOfFolder("D:\\NODE");
    case 6:
      return bridge::StemOfFolder(kNodeOtherCase);
    default: {
      std::string lower = bridge::StemOfFolder(kNode);
      for (char& c : lower) c = c >= 'A' && c <= 'F' ? static_cast<char>(c + 32) : c;
      return lower;
    }
  }
}

std::string ExtensionChoice(Reader& in) {
  static const char* const kExtensions[] = {".REQ", ".RUN", ".WAI", ".ATM", ".ANS", ".TMP",
                                            ".LCK", ".OUT", ".req", ".BAK", ""};
  return kExtensions[in.Pick(sizeof kExtensions / sizeof kExtensions[0])];
}

// A request with fuzz-chosen fields: mostly well-formed, for the node or
// another folder.
struct MadeRequest {
  std::string Id;
  std::string Bytes;
};

MadeRequest RequestChoice(Reader& in, const std::string& stem) {
  static const char* const kFolders[] = {"C:\\NODE", "C:\\OTHER", "D:\\NODE", "C:\\NODE\\NONE",
                                         "C:\\node"};
  static const char* const kTails[] = {"",       " /I",   " HELLO WORLD",
                                       " ..\\X", " \t/?", " /ETC/PASSWD"};
  static const char* const kWaits[] = {"60", "30", "0", "99999", "7200", "x"};
  const unsigned which = in.Byte();
  std::string idStem = stem;
  if ((which & 3u) == 1) idStem = bridge::StemOfFolder(kNode);
  if ((which & 3u) == 2) idStem = "0BADBEEF";
  MadeRequest made;
  made.Id = idStem + "-" + Hex(in.Byte() << 8 | in.Byte(), 8);
  made.Bytes = "ORVANEX REQUEST\r\nID " + made.Id + "\r\nWAIT " + kWaits[in.Pick(6)] +
               "\r\nFOLDER " + kFolders[in.Pick(5)] + "\r\nTAIL" + kTails[in.Pick(6)] + "\r\n";
  if ((which & 4u) != 0) made.Bytes += in.Bytes(in.Pick(4));  // now and then bytes after it
  return made;
}

// The files outside the queue that links point at, with their bytes and mode.
struct OutsideFile {
  const char* Name;
  std::string Bytes;
  mode_t Mode;
};

std::vector<OutsideFile> OutsideFiles() {
  const std::string id = bridge::StemOfFolder(kNode) + "-00000001";
  return {
      {"PLAIN", "outside the queue\n", 0644},
      {"SECRET", "not for the bridge\n", 0600},
      {"REQUEST", "ORVANEX REQUEST\r\nID " + id + "\r\nWAIT 60\r\nFOLDER C:\\NODE\r\nTAIL /I\r\n",
       0644},
      {"WAITING", bridge::WaitingText(id), 0644},
  };
}

void LayOutside(const Place& place) {
  std::error_code ignored;
  std::filesystem::remove_all(place.Outside, ignored);
  std::filesystem::create_directories(place.Outside);
  for (const OutsideFile& file : OutsideFiles()) {
    const std::string path = place.Outside + "/" + file.Name;
    fuzz::WriteBytes(path, file.Bytes);
    if (::chmod(path.c_str(), file.Mode) != 0) std::abort();
  }
}

void CheckOutside(const Place& place) {
  for (const OutsideFile& file : OutsideFiles()) {
    const std::string path = place.Outside + "/" + file.Name;
    struct stat info;
    if (::stat(path.c_str(), &info) != 0 || (info.st_mode & 07777) != file.Mode) {
      fuzz::Broken("a file outside the queue lost its mode");
    }
    if (fuzz::ReadBytes(path) != file.Bytes) fuzz::Broken("a file outside the queue was changed");
  }
  // Nothing new outside either: not through a dangling link, nor through a
  // link to the folder.
  const auto names = std::distance(std::filesystem::directory_iterator(place.Outside),
                                   std::filesystem::directory_iterator());
  if (static_cast<std::size_t>(names) != OutsideFiles().size()) {
    fuzz::Broken("a file was created outside the queue");
  }
}

void SetAge(const std::string& path, bool old) {
  if (!old) return;
  struct timespec times[2];
  times[0].tv_sec = times[1].tv_sec = ::time(nullptr) - kOldSeconds;
  times[0].tv_nsec = times[1].tv_nsec = 0;
  ::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW);
}

// What a name of the queue was before the bridge looked at it.
struct Before {
  dev_t Device = 0;
  ino_t Inode = 0;
  struct timespec Changed = {};
  mode_t Kind = 0;
  bool Special = false;  // a FIFO, a symbolic link or a file of more names than one
};

// A lock file of the queue that this process holds, as the door an earlier
// bridge started holds its node's, until the round given.
struct HeldLock {
  int Fd = -1;
  int Until = 0;
};

// Lays out one entry of the queue (the first entry of a name wins).
void LayEntry(Reader& in, const std::string& queue, const Place& place,
              std::vector<HeldLock>& locks) {
  const std::string stem = StemChoice(in);
  const std::string name = stem + ExtensionChoice(in);
  const unsigned kind = in.Pick(10);
  const bool old = (in.Byte() & 1u) != 0;
  const std::string path = queue + "/" + name;
  struct stat info;
  if (::lstat(path.c_str(), &info) == 0) return;
  switch (kind) {
    case 0:
      fuzz::WriteBytes(path, in.Bytes(in.Byte() * 3u));
      break;
    case 1:
    case 2:
    case 3: {
      const MadeRequest request = RequestChoice(in, stem);
      fuzz::WriteBytes(path, request.Bytes);
      const std::string waiting = queue + "/" + stem + std::string(bridge::kWaiting);
      if (kind != 3 && ::lstat(waiting.c_str(), &info) != 0) {
        fuzz::WriteBytes(waiting, bridge::WaitingText(request.Id));
        SetAge(waiting, kind == 2);
      }
      break;
    }
    case 4: {
      static const char* const kTargets[] = {"PLAIN",   "SECRET",  "REQUEST",
                                             "WAITING", "MISSING", "."};
      const std::string target = place.Outside + "/" + kTargets[in.Pick(6)];
      if (::symlink(target.c_str(), path.c_str()) != 0) std::abort();
      break;
    }
    case 5: {
      static const char* const kTargets[] = {"PLAIN", "SECRET", "REQUEST", "WAITING"};
      const std::string target = place.Outside + "/" + kTargets[in.Pick(4)];
      if (::link(target.c_str(), path.c_str()) != 0) std::abort();
      break;
    }
    case 6:
      if (::mkfifo(path.c_str(), 0644) != 0) std::abort();
      break;
    case 7:
      if (::mkdir(path.c_str(), 0755) != 0) std::abort();
      break;
    case 8:
      fuzz::WriteBytes(path,
                       bridge::WaitingText(bridge::StemOfFolder(kNode) + "-" + Hex(in.Byte(), 8)));
      break;
    default: {
      const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
      if (fd < 0 || ::flock(fd, LOCK_EX) != 0) std::abort();
      locks.push_back(HeldLock{fd, static_cast<int>(in.Pick(4))});
      break;
    }
  }
  SetAge(path, old);
}

std::map<std::string, Before> LookAtQueue(const std::string& queue) {
  std::map<std::string, Before> names;
  for (const auto& item : std::filesystem::directory_iterator(queue)) {
    struct stat info;
    if (::lstat(item.path().c_str(), &info) != 0) continue;
    Before before;
    before.Device = info.st_dev;
    before.Inode = info.st_ino;
    before.Changed = info.st_ctim;
    before.Kind = info.st_mode & S_IFMT;
    before.Special = S_ISFIFO(info.st_mode) || S_ISLNK(info.st_mode) ||
                     (S_ISREG(info.st_mode) && info.st_nlink > 1);
    names[item.path().filename().string()] = before;
  }
  return names;
}

// The requests of the queue the door may run for: a regular file of one
// name, a request for the node folder (by any case of its name) by its own name, its caller's
// waiting mark fresh, of one name, and its own. Served: those of them written just now with a wait
// long enough that none can be stale.
struct Runnable {
  int Count = 0;
  int Served = 0;
};

Runnable RunnableRequests(const std::string& queue, const std::map<std::string, Before>& names) {
  Runnable runnable;
  for (const auto& [name, before] : names) {
    if (!bridge::IsRequestName(name)) continue;
    const std::string stem = name.substr(0, 8);
    struct stat info;
    const std::string path = queue + "/" + name;
    if (::lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_nlink != 1) continue;
    const bridge::ParsedRequest parsed = bridge::ParseRequest(fuzz::ReadBytes(path), stem);
    if (!parsed.Value || !EqualIgnoringAsciiCase(parsed.Value->Folder, kNode) ||
        !bridge::NameRefusal(stem, parsed.Value->Folder).empty()) {
      continue;
    }
    const std::string waiting = queue + "/" + stem + std::string(bridge::kWaiting);
    if (::lstat(waiting.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_nlink != 1 ||
        ::time(nullptr) - info.st_mtime > bridge::kAskerGoneSeconds ||
        fuzz::ReadBytes(waiting) != bridge::WaitingText(parsed.Value->Id)) {
      continue;
    }
    ++runnable.Count;
    if (::lstat(path.c_str(), &info) == 0 && ::time(nullptr) - info.st_mtime <= 5 &&
        parsed.Value->WaitSeconds >= 30) {
      ++runnable.Served;
    }
  }
  return runnable;
}

// The FIFOs of the queue, each opened for reading, so that whatever is
// written into one can be seen.
std::vector<int> OpenFifos(const std::string& queue, const std::map<std::string, Before>& names) {
  std::vector<int> readers;
  for (const auto& [name, before] : names) {
    if (before.Kind != S_IFIFO) continue;
    const int fd = ::open((queue + "/" + name).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) std::abort();
    readers.push_back(fd);
  }
  return readers;
}

void CheckFifos(const std::vector<int>& readers) {
  for (int fd : readers) {
    char byte;
    if (::read(fd, &byte, 1) > 0) fuzz::Broken("the bridge wrote into a FIFO of the queue");
    ::close(fd);
  }
}

bool SameTime(const struct timespec& a, const struct timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// The answers the bridge wrote, and what it put in place of a FIFO or a link.
void CheckQueue(const std::string& queue, const std::map<std::string, Before>& before) {
  for (const auto& item : std::filesystem::directory_iterator(queue)) {
    const std::string name = item.path().filename().string();
    struct stat info;
    if (::lstat(item.path().c_str(), &info) != 0) continue;
    const auto was = before.find(name);
    const bool same = was != before.end() && was->second.Device == info.st_dev &&
                      was->second.Inode == info.st_ino &&
                      SameTime(was->second.Changed, info.st_ctim);
    if (same) continue;
    // A FIFO or link still in place is checked by what it reaches; one in
    // the way of the bridge's own file may be replaced, by a new file only.
    if (was != before.end() && was->second.Special) {
      if (was->second.Inode == info.st_ino) continue;
      if (!S_ISREG(info.st_mode) || info.st_nlink != 1)
        fuzz::Broken("a FIFO or link replaced by another");
    }
    if (!bridge::IsQueueName(name, bridge::kAnswer)) continue;
    if (!S_ISREG(info.st_mode) || info.st_nlink != 1)
      fuzz::Broken("an answer that is not a file of one name");
    const std::string answer = fuzz::ReadBytes(item.path().string());
    if (answer.rfind(bridge::kAnswerLine, 0) != 0)
      fuzz::Broken("an answer without its answer line");
    const std::size_t end = answer.find("\r\n\r\n");
    if (end == std::string::npos || end + 4 > bridge::kMaxAnswerHeaderBytes) {
      fuzz::Broken("an answer header over its limit");
    }
  }
}

int DoorRuns(const Place& place) {
  const std::string lines = fuzz::ReadBytes(place.Node + "/" + kRunsFile);
  int count = 0;
  for (char c : lines) count += c == '\n' ? 1 : 0;
  return count;
}

void CheckOneDoorANode(const bridge::Bridge& bridge) {
  for (std::size_t i = 0; i < bridge.Running.size(); ++i) {
    for (std::size_t j = i + 1; j < bridge.Running.size(); ++j) {
      if (bridge.Running[i].NodeKey == bridge.Running[j].NodeKey)
        fuzz::Broken("two doors run for one node");
    }
  }
}

// Lets the running doors end and answers them, for a bounded time.
void FinishDoors(const host::Context& cx, bridge::Bridge& bridge) {
  const std::int64_t start = host::MonotonicMilliseconds();
  while (!bridge.Running.empty() && host::MonotonicMilliseconds() - start < kDoorMilliseconds) {
    std::vector<std::intptr_t> ends;
    for (const bridge::Job& job : bridge.Running) ends.push_back(job.Child.Ended);
    host::WaitForEnds(ends, 200);
    bridge::FinishJobs(cx, bridge);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const fuzz::RunContext cx;
  const fuzz::ScratchFolder scratch;
  const Place& place = ThePlace();
  const std::string queue = place.Top + "/queue";
  std::error_code ignored;
  std::filesystem::remove_all(queue, ignored);
  std::filesystem::create_directories(queue);
  std::filesystem::remove(place.Node + "/" + kRunsFile, ignored);
  LayOutside(place);

  Reader in(data, size);
  const unsigned entries = 1 + in.Pick(6);
  std::vector<HeldLock> locks;
  for (unsigned i = 0; i < entries; ++i) LayEntry(in, queue, place, locks);

  const std::map<std::string, Before> before = LookAtQueue(queue);
  const Runnable runnable = RunnableRequests(queue, before);
  const std::vector<int> fifos = OpenFifos(queue, before);
  {
    bridge::Bridge bridge(host::SystemBridgeHost());
    if (!host::HoldFolder(host::HostPath(queue), bridge.Queue)) std::abort();
    bridge.Door = host::HostPath(place.Door);
    // Three times: a second request of a node waits for its first one's door.
    for (int round = 0; round < 3; ++round) {
      for (HeldLock& lock : locks) {
        if (lock.Until == round && lock.Fd != -1) ::close(std::exchange(lock.Fd, -1));
      }
      bridge::TakeRequests(cx, bridge, true);
      CheckOneDoorANode(bridge);
      FinishDoors(cx, bridge);
    }
    if (!bridge.Running.empty()) fuzz::Broken("a door still runs at the end");
  }
  for (HeldLock& lock : locks) {
    if (lock.Fd != -1) ::close(lock.Fd);
  }
  CheckFifos(fifos);
  CheckOutside(place);
  CheckQueue(queue, before);
  const int runs = DoorRuns(place);
  if (runs > runnable.Count) fuzz::Broken("the door ran for a request it may not run for");
  // A queue of the one request and its caller's waiting mark is served.
  if (runnable.Served == 1 && before.size() == 2 && runs != 1)
    fuzz::Broken("the one request was not served");
  return 0;
}
