#include "bridge/serve.h"

#include <algorithm>
#include <optional>
#include <set>
#include <utility>

#include "bridge/request.h"
#include "platform/folder_watch.h"
#include "platform/host.h"
#include "util/text.h"

namespace orvanex::bridge {

namespace {

// The queue is looked at this often even when the system says nothing
// changed (a queue on a network share may change without a word); what
// earlier bridges left and answers not yet written are taken up as often.
constexpr int kRescanMilliseconds = 2000;
// The most names of the queue's own kinds looked at in one pass; the rest
// wait for a later one.
constexpr std::size_t kMaxListed = 8192;
// The most bytes of a door's standard error passed on.
constexpr std::size_t kMaxErrorBytes = 64 * 1024;
// Passes over the queue are at least this far apart, however often it
// changes, so that no writer of the queue can keep the bridge busy.
constexpr int kMinPassMilliseconds = 100;
// NAME.WAI holds one short line.
constexpr std::size_t kMaxWaitingBytes = 64;

std::string Program(const host::Context& cx) { return std::string(host::ProgramName(cx)); }

std::string InQueue(const Bridge& bridge, std::string_view name) {
  return host::JoinHostPath(bridge.Queue.Path, name).Text();
}

std::string Named(std::string_view stem, std::string_view extension) {
  return std::string(stem) + std::string(extension);
}

// Why a file of the queue was not read: why it was refused, or the
// system's failure in words.
std::string WhyUnread(const host::Context& cx, const host::SmallFile& file) {
  return file.Refusal.empty() ? host::ErrorText(cx, file.Io.Error) : file.Refusal;
}

// The version of `name` as it is now; 0 when it cannot be looked at.
std::uint64_t VersionNow(const Bridge& bridge, const std::string& name) {
  return bridge.System.LookAt(bridge.Queue, name).ValueOr(host::Entry{}).Version;
}

// Says `text` on standard error and in the log unless it was said of the
// same `kind` and `name` while the file had the same `version`.
void SayOnce(const host::Context& cx, Bridge& bridge, std::string_view kind, std::string_view name,
             std::uint64_t version, const std::string& text) {
  const std::string key = std::string(kind) + ":" + std::string(name);
  const auto found = bridge.Said.find(key);
  if (found != bridge.Said.end() && found->second == version) return;
  bridge.Said[key] = version;
  host::Say(cx, text);
}

bool SaidOf(const Bridge& bridge, std::string_view kind, std::string_view name,
            std::uint64_t version) {
  const auto found = bridge.Said.find(std::string(kind) + ":" + std::string(name));
  return found != bridge.Said.end() && found->second == version;
}

// Forgets what was said of the names the queue no longer holds, and the
// requests no longer waiting, so that the memory is as small as the queue.
void ForgetGone(Bridge& bridge, const std::vector<std::string>& names) {
  const std::set<std::string> present(names.begin(), names.end());
  for (auto said = bridge.Said.begin(); said != bridge.Said.end();) {
    const std::string name = said->first.substr(said->first.find(':') + 1);
    said = present.count(name) != 0 || name.empty() ? std::next(said) : bridge.Said.erase(said);
  }
  for (auto waiting = bridge.Waits.begin(); waiting != bridge.Waits.end();) {
    waiting = present.count(waiting->first) != 0 ? std::next(waiting) : bridge.Waits.erase(waiting);
  }
}

// Writes the queue folder's names out to the disk; a failure is said once,
// and again only after a sync has worked since.
void Sync(const host::Context& cx, Bridge& bridge) {
  if (const host::Status synced = bridge.System.SyncHeld(bridge.Queue); !synced) {
    SayOnce(cx, bridge, "sync", "", 0,
            "cannot sync the queue folder " + bridge.Queue.Path.Text() + ": " +
                host::ErrorText(cx, synced.Error));
  } else {
    bridge.Said.erase("sync:");
  }
}

// Deletes `name`, a file of the bridge's own; a failure other than its
// absence is said once.
void Remove(const host::Context& cx, Bridge& bridge, const std::string& name) {
  const host::Status removed = bridge.System.DeleteHeld(bridge.Queue, name);
  if (!removed && !host::IsAbsence(cx, removed.Error)) {
    SayOnce(cx, bridge, "remove", name, 0,
            "cannot remove " + InQueue(bridge, name) + ": " + host::ErrorText(cx, removed.Error));
  }
}

// Writes the answer under its temporary name, created new, synced, and
// renamed into place, so that ORVANEX.COM never reads half of one. False,
// said once, when it could not be written.
bool WriteAnswer(const host::Context& cx, Bridge& bridge, const std::string& stem,
                 const std::string& answer) {
  const std::string temporary = Named(stem, kTemporaryAnswer);
  const std::string final = Named(stem, kAnswer);
  // A name in the way (a leftover, or a link someone put there) is removed,
  // never written through; one that cannot be removed makes the new file's
  // creation fail, which is said.
  (void)bridge.System.DeleteHeld(bridge.Queue, temporary);
  host::Status done = bridge.System.WriteNewFile(bridge.Queue, temporary, answer);
  if (done) done = bridge.System.RenameHeld(bridge.Queue, temporary, final, true);
  if (!done) {
    (void)bridge.System.DeleteHeld(bridge.Queue,
                                   temporary);  // best effort: the failure is said below
    // Said once while the request stays taken (its NAME.RUN is there), as
    // the answer is written again.
    SayOnce(cx, bridge, "answer", Named(stem, kTaken), 0,
            "cannot write the answer " + InQueue(bridge, final) + ": " +
                host::ErrorText(cx, done.Error));
    return false;
  }
  bridge.Said.erase("answer:" + Named(stem, kTaken));
  Sync(cx, bridge);
  return true;
}

// Why the caller of request `id` no longer waits (NAME.WAI, which
// ORVANEX.COM writes again and again while it waits, is missing, another's,
// or old), or the empty text while it waits.
std::string GoneRefusal(const host::Context& cx, const Bridge& bridge, const std::string& stem,
                        const std::string& id) {
  const std::string name = Named(stem, kWaiting);
  const host::SmallFile waiting = bridge.System.ReadSmallFile(bridge.Queue, name, kMaxWaitingBytes);
  if (!waiting.Read()) {
    return "its caller no longer waits (" + name + ": " + WhyUnread(cx, waiting) + ")";
  }
  if (waiting.Bytes != WaitingText(id))
    return "its caller no longer waits (" + name + " is another request's)";
  if (waiting.AgeSeconds > kAskerGoneSeconds) {
    return "its caller no longer waits (" + name + " last written " +
           std::to_string(waiting.AgeSeconds) + " seconds ago)";
  }
  return {};
}

// Gives the answer to a taken request and lets the request go; an answer
// that cannot be written is kept and written again while its caller waits.
void Deliver(const host::Context& cx, Bridge& bridge, const std::string& stem,
             const std::string& id, std::string answer) {
  if (WriteAnswer(cx, bridge, stem, answer)) {
    Remove(cx, bridge, Named(stem, kTaken));
    Sync(cx, bridge);
    return;
  }
  bridge.Unanswered.push_back(Unsent{stem, id, std::move(answer)});
}

bool StemTaken(const Bridge& bridge, std::string_view stem) {
  const auto same = [&](const auto& item) { return EqualIgnoringAsciiCase(item.Stem, stem); };
  return std::any_of(bridge.Running.begin(), bridge.Running.end(), same) ||
         std::any_of(bridge.Unanswered.begin(), bridge.Unanswered.end(), same) ||
         std::any_of(bridge.Orphans.begin(), bridge.Orphans.end(), same);
}

// True when a door runs for the node, by whatever name its folder is reached.
bool NodeBusy(const Bridge& bridge, const std::string& nodeKey) {
  const auto same = [&](const auto& item) { return item.NodeKey == nodeKey; };
  return std::any_of(bridge.Running.begin(), bridge.Running.end(), same) ||
         std::any_of(bridge.Orphans.begin(), bridge.Orphans.end(), same);
}

// The node's lock file: one per host folder, whatever names reach it.
std::string LockNameOf(const std::string& nodeKey) {
  return Named(StemOfFolder(nodeKey), kNodeLock);
}

// Takes the lock of the node in the host folder `nodeFolder`, which its door
// holds while it runs.
host::LockResult LockNode(const Bridge& bridge, const host::HostPath& nodeFolder,
                          const std::string& nodeKey, host::FileLock& lock) {
  return bridge.System.TakeNodeLock(bridge.Queue, nodeFolder, LockNameOf(nodeKey), lock);
}

// Puts a request taken back as it was, so that its caller can take it back
// and rightly say that the door did not run. False when it cannot be.
bool PutBack(const host::Context& cx, Bridge& bridge, const std::string& stem) {
  const std::string request = Named(stem, kRequest);
  if (!bridge.System.RenameHeld(bridge.Queue, Named(stem, kTaken), request, false)) return false;
  Sync(cx, bridge);
  // Not looked at again until it changes: its asker takes it back.
  bridge.Said["take:" + request] = VersionNow(bridge, request);
  return true;
}

// Answers a request taken but not run, says why, and lets it go. When the
// answer cannot be written the request is put back, so that ORVANEX.COM
// takes it back and rightly says that the door did not run.
void RefuseTaken(const host::Context& cx, Bridge& bridge, const std::string& stem,
                 const std::string& id, const std::string& why) {
  host::Say(cx, "refused " + InQueue(bridge, Named(stem, kRequest)) + ": " + why);
  const std::string pairedBy = id.empty() ? stem : id;
  std::string answer = RefusedAnswer(pairedBy, why);
  if (WriteAnswer(cx, bridge, stem, answer)) {
    Remove(cx, bridge, Named(stem, kTaken));
    Sync(cx, bridge);
    return;
  }
  if (PutBack(cx, bridge, stem)) return;
  bridge.Unanswered.push_back(Unsent{stem, pairedBy, std::move(answer)});
}

// Where the request's node folder is on the host, or why it cannot be served.
struct NodePlace {
  host::HostPath Folder;
  std::string Key;
  std::string Refusal;
};

NodePlace PlaceOf(const host::Context& cx, const Bridge& bridge, const Request& request) {
  NodePlace place;
  place.Folder = host::HostPathOf(cx, request.Folder);
  if (place.Folder.Empty()) {
    place.Refusal = "node folder " + request.Folder + " is outside the mapped drives (" +
                    host::UnmappedDriveReason(cx, request.Folder) + ")";
    return place;
  }
  if (const host::Status folder = bridge.System.IsHostFolder(place.Folder); !folder) {
    place.Refusal = "node folder " + request.Folder + " (" + place.Folder.Text() +
                    ") is not a folder: " + host::ErrorText(cx, folder.Error);
    return place;
  }
  place.Key = bridge.System.FolderKey(place.Folder);
  return place;
}

// Why the door `program` could not be started in `folder`, in words.
std::string StartFailureText(const host::Context& cx, const host::Started& started,
                             const host::HostPath& program, const host::HostPath& folder) {
  const std::string error = host::ErrorText(cx, started.Io.Error);
  switch (started.FailedAt) {
    case host::StartStep::OutputFiles:
      return "cannot create a file for the door's output: " + error;
    case host::StartStep::Process:
      return "cannot start a process: " + error;
    case host::StartStep::EnterFolder:
      return "cannot enter " + folder.Text() + ": " + error;
    case host::StartStep::Redirect:
      return "cannot redirect for " + program.Text() + ": " + error;
    case host::StartStep::RunInFolder:
      return "cannot run " + program.Text() + " in " + folder.Text() + ": " + error;
    case host::StartStep::Run:
      break;
  }
  return "cannot run " + program.Text() + ": " + error;
}

// Starts the door for a request taken, or refuses it.
// The bytes taken are the request's: what was looked at before it was taken
// only told whether its node was free, and that is asked again here.
void Run(const host::Context& cx, Bridge& bridge, const std::string& stem) {
  const std::string taken = Named(stem, kTaken);
  const host::SmallFile read = bridge.System.ReadSmallFile(bridge.Queue, taken, kMaxRequestBytes);
  if (!read.Read()) {
    // With no id to pair an answer with, the request goes back to its asker.
    const std::string why = WhyUnread(cx, read);
    host::Say(cx, "cannot read the request taken " + InQueue(bridge, taken) + ": " + why);
    if (!PutBack(cx, bridge, stem)) RefuseTaken(cx, bridge, stem, "", "cannot read it: " + why);
    return;
  }
  const ParsedRequest parsed = ParseRequest(read.Bytes, stem);
  if (!parsed.Value) return RefuseTaken(cx, bridge, stem, parsed.Id, parsed.Refusal);
  const Request& request = *parsed.Value;
  if (std::string why = NameRefusal(stem, request.Folder); !why.empty()) {
    return RefuseTaken(cx, bridge, stem, request.Id, why);
  }
  if (std::string why = StaleRefusal(read.AgeSeconds, request.WaitSeconds); !why.empty()) {
    return RefuseTaken(cx, bridge, stem, request.Id, why);
  }
  if (std::string why = GoneRefusal(cx, bridge, stem, request.Id); !why.empty()) {
    return RefuseTaken(cx, bridge, stem, request.Id, why);
  }
  const NodePlace place = PlaceOf(cx, bridge, request);
  if (!place.Refusal.empty()) return RefuseTaken(cx, bridge, stem, request.Id, place.Refusal);
  if (NodeBusy(bridge, place.Key))
    return RefuseTaken(cx, bridge, stem, request.Id, "its node has a door running");
  host::FileLock lock;
  const host::LockResult locked = LockNode(bridge, place.Folder, place.Key, lock);
  if (!locked.Taken()) {
    const std::string why = locked.HeldByOther       ? "held by a door still running"
                            : locked.Refusal.empty() ? host::ErrorText(cx, locked.Io.Error)
                                                     : locked.Refusal;
    return RefuseTaken(cx, bridge, stem, request.Id,
                       "the node's lock file " + LockNameOf(place.Key) + ": " + why);
  }
  host::Started started = bridge.System.StartProgram(
      bridge.Door, host::CommandLine{TailWords(request.Tail), request.Tail}, place.Folder, &lock);
  if (!started.Io) {
    bridge.System.DeleteLockFile(bridge.Queue, LockNameOf(place.Key), lock);
    host::Say(cx, "cannot run the door for " + InQueue(bridge, Named(stem, kRequest)) + ": " +
                      StartFailureText(cx, started, bridge.Door, place.Folder));
    return RefuseTaken(cx, bridge, stem, request.Id, "the door could not be started");
  }
  lock.Release();  // the door holds it now, until it ends
  host::Log(cx, Program(cx) + ": " + Named(stem, kRequest) + " from " + request.Folder +
                    ": orvanex" + request.Tail);
  bridge.Running.push_back(Job{stem, request.Id, request.Folder, place.Folder, place.Key,
                               std::move(started.Process), bridge.System.MonotonicMilliseconds(),
                               request.WaitSeconds + kTakenWaitSeconds, false});
}

// Looks at one request; takes it and starts its door, refuses it, or leaves
// it for later.
void Consider(const host::Context& cx, Bridge& bridge, const std::string& name,
              const host::Result<host::Entry>& looked) {
  const std::string stem = name.substr(0, 8);
  if (StemTaken(bridge, stem)) return;  // its node's request before is not done with
  if (!looked) {
    if (!host::IsAbsence(cx, looked.Error)) {
      SayOnce(cx, bridge, "look", name, 0,
              "cannot look at the request " + InQueue(bridge, name) + ": " +
                  host::ErrorText(cx, looked.Error));
    }
    return;
  }
  const host::Entry& entry = *looked;
  if (!entry.Regular || entry.Links != 1) {
    SayOnce(cx, bridge, "odd", name, entry.Version,
            "left " + InQueue(bridge, name) + " as it is: " +
                (entry.Regular ? "a file of " + std::to_string(entry.Links) + " names"
                               : "not a regular file"));
    return;
  }
  if (SaidOf(bridge, "take", name, entry.Version) || SaidOf(bridge, "read", name, entry.Version))
    return;
  const auto waiting = bridge.Waits.find(name);
  if (waiting != bridge.Waits.end() && waiting->second.Version == entry.Version &&
      NodeBusy(bridge, waiting->second.NodeKey)) {
    return;
  }
  if (bridge.Running.size() >= bridge.MaxDoors) return;

  // A look first, to leave in the queue a request whose node is busy.
  const host::SmallFile peek = bridge.System.ReadSmallFile(bridge.Queue, name, kMaxRequestBytes);
  if (!peek.Read()) {
    if (!host::IsAbsence(cx, peek.Io.Error)) {
      SayOnce(cx, bridge, "read", name, entry.Version,
              "cannot read the request " + InQueue(bridge, name) + ": " + WhyUnread(cx, peek));
    }
    return;
  }
  const ParsedRequest parsed = ParseRequest(peek.Bytes, stem);
  if (parsed.Value && NameRefusal(stem, parsed.Value->Folder).empty()) {
    const NodePlace place = PlaceOf(cx, bridge, *parsed.Value);
    if (!place.Key.empty()) {
      host::FileLock lock;
      if (NodeBusy(bridge, place.Key) ||
          LockNode(bridge, place.Folder, place.Key, lock).HeldByOther) {
        bridge.Waits[name] = Waiting{entry.Version, place.Key};
        return;
      }
      bridge.System.DeleteLockFile(bridge.Queue, LockNameOf(place.Key), lock);
    }
  }
  bridge.Waits.erase(name);

  // Taken: from here on its DOS side can no longer take it back, and it is
  // never run again (the folder is synced before the door starts).
  if (const host::Status taken =
          bridge.System.RenameHeld(bridge.Queue, name, Named(stem, kTaken), true);
      !taken) {
    if (!host::IsAbsence(cx, taken.Error)) {
      SayOnce(cx, bridge, "take", name, entry.Version,
              "cannot take the request " + InQueue(bridge, name) + ": " +
                  host::ErrorText(cx, taken.Error));
    }
    return;
  }
  Sync(cx, bridge);
  Run(cx, bridge, stem);
}

// Removes, once they are old, the answers no one took, the requests a DOS
// side left half written, the waiting marks of DOS sides that ended, and an
// answer a bridge ended abruptly left half written.
void RemoveLeftover(const host::Context& cx, Bridge& bridge, const std::string& name) {
  const host::Result<host::Entry> entry = bridge.System.LookAt(bridge.Queue, name);
  if (!entry || !IsOldLeftover(name, entry->AgeSeconds)) return;
  if (bridge.System.DeleteHeld(bridge.Queue, name)) {
    host::Log(cx, Program(cx) + ": removed " + InQueue(bridge, name) + ", left " +
                      std::to_string(entry->AgeSeconds) + " seconds ago");
  }
}

// Says what became of a request an earlier bridge took, answers its caller
// when it still waits, and lets it go.
void SettleOrphan(const host::Context& cx, Bridge& bridge, const std::string& stem,
                  const std::string& id, const std::string& what) {
  const std::string gone = GoneRefusal(cx, bridge, stem, id);
  host::Say(cx,
            InQueue(bridge, Named(stem, kTaken)) + ": " + what + (gone.empty() ? "" : "; " + gone));
  if (gone.empty()) return Deliver(cx, bridge, stem, id, LostAnswer(id, what));
  Remove(cx, bridge, Named(stem, kTaken));
  Sync(cx, bridge);
}

// True when NAME.ANS is the answer to request `id` already: a bridge ended
// between writing it and letting the request go.
bool Answered(const Bridge& bridge, const std::string& stem, const std::string& id) {
  const host::SmallFile answer =
      bridge.System.ReadSmallFile(bridge.Queue, Named(stem, kAnswer), kMaxAnswerHeaderBytes);
  const std::string first = std::string(kAnswerLine) + id + "\r\n";
  return answer.Read() && answer.Bytes.compare(0, first.size(), first) == 0;
}

// Takes up NAME.RUN, a request an earlier bridge took and did not answer.
void AdoptTaken(const host::Context& cx, Bridge& bridge, const std::string& name) {
  const std::string stem = name.substr(0, 8);
  const host::SmallFile read = bridge.System.ReadSmallFile(bridge.Queue, name, kMaxRequestBytes);
  if (!read.Read()) {
    if (!host::IsAbsence(cx, read.Io.Error)) {
      SayOnce(cx, bridge, "read", name, VersionNow(bridge, name),
              "cannot read " + InQueue(bridge, name) + ": " + WhyUnread(cx, read));
    }
    return;
  }
  const ParsedRequest parsed = ParseRequest(read.Bytes, stem);
  const NodePlace place = parsed.Value ? PlaceOf(cx, bridge, *parsed.Value) : NodePlace{};
  if (!parsed.Value || place.Key.empty()) {
    host::Say(cx, "removed " + InQueue(bridge, name) + ", which no bridge could run: " +
                      (parsed.Value ? place.Refusal : parsed.Refusal));
    Remove(cx, bridge, name);
    return;
  }
  const Request& request = *parsed.Value;
  if (Answered(bridge, stem, request.Id)) {
    host::Log(
        cx, Program(cx) + ": " + InQueue(bridge, name) + ": answered already by an earlier bridge");
    Remove(cx, bridge, name);
    return;
  }
  Orphan orphan{stem, request.Id, request.Folder, place.Folder, place.Key, LockNameOf(place.Key)};
  host::FileLock lock;
  if (LockNode(bridge, orphan.NodeFolder, orphan.NodeKey, lock).HeldByOther) {
    host::Say(cx, InQueue(bridge, name) + ": the door an earlier bridge started for " +
                      request.Folder +
                      " still runs; no other door starts for that node until it ends");
    bridge.Orphans.push_back(std::move(orphan));
    return;
  }
  bridge.System.DeleteLockFile(bridge.Queue, orphan.LockName, lock);
  SettleOrphan(cx, bridge, stem, request.Id,
               "an earlier bridge took the request for " + request.Folder +
                   " and ended before it answered; the door may have run, its console is lost");
}

// Looks again at the doors earlier bridges left running.
void CheckOrphans(const host::Context& cx, Bridge& bridge) {
  for (auto orphan = bridge.Orphans.begin(); orphan != bridge.Orphans.end();) {
    host::FileLock lock;
    if (LockNode(bridge, orphan->NodeFolder, orphan->NodeKey, lock).HeldByOther) {
      ++orphan;
      continue;
    }
    bridge.System.DeleteLockFile(bridge.Queue, orphan->LockName, lock);
    const Orphan ended = std::move(*orphan);
    orphan = bridge.Orphans.erase(orphan);
    SettleOrphan(
        cx, bridge, ended.Stem, ended.Id,
        "the door an earlier bridge started for " + ended.Folder + " ended; its console is lost");
  }
}

// Says once of each door that runs past all its caller's wait (a door that
// hangs): its node takes no other request until it ends.
void SayLateDoors(const host::Context& cx, Bridge& bridge) {
  const std::int64_t now = bridge.System.MonotonicMilliseconds();
  for (Job& job : bridge.Running) {
    if (job.SaidLate || now - job.Started <= static_cast<std::int64_t>(job.WaitSeconds) * 1000)
      continue;
    job.SaidLate = true;
    host::Say(
        cx,
        "the door for " + job.Folder + " has run " + std::to_string((now - job.Started) / 1000) +
            " seconds, past all its caller's wait; its node takes no other request until it ends");
  }
}

// Writes again the answers that could not be written, while their callers wait.
void RetryUnanswered(const host::Context& cx, Bridge& bridge) {
  std::vector<Unsent> pending = std::move(bridge.Unanswered);
  bridge.Unanswered.clear();
  for (Unsent& unsent : pending) {
    if (const std::string gone = GoneRefusal(cx, bridge, unsent.Stem, unsent.Id); !gone.empty()) {
      host::Say(cx, "the answer to " + InQueue(bridge, Named(unsent.Stem, kRequest)) +
                        " is lost: " + gone);
      Remove(cx, bridge, Named(unsent.Stem, kTaken));
      continue;
    }
    Deliver(cx, bridge, unsent.Stem, unsent.Id, std::move(unsent.Answer));
  }
}

// Says whether the queue folder's path still names the folder held, once
// each time that changes. A folder removed or replaced ends the bridge: it
// never follows a replacement, and a removed folder gets no more requests.
void CheckStanding(const host::Context& cx, Bridge& bridge) {
  const host::FolderStanding standing = bridge.System.StandingOf(bridge.Queue);
  const std::string folder = "the queue folder " + bridge.Queue.Path.Text();
  if ((standing == host::FolderStanding::Unreachable) != bridge.Unreachable) {
    bridge.Unreachable = !bridge.Unreachable;
    host::Say(cx,
              folder + (bridge.Unreachable ? " cannot be looked at; serving it on as it was held"
                                           : " can be looked at again"));
  }
  if (!bridge.Ending &&
      (standing == host::FolderStanding::Removed || standing == host::FolderStanding::Replaced)) {
    bridge.Ending = true;
    host::Say(cx, folder +
                      (standing == host::FolderStanding::Removed ? " was removed"
                                                                 : " was moved or replaced") +
                      "; the bridge ends when its doors have ended");
  }
}

// Passes on the door's standard error, a line at a time, with its node named.
void PassOnErrors(const host::Context& cx, const Bridge& bridge, const Job& job) {
  // What cannot be read is not passed on.
  const host::Captured errors =
      bridge.System.ReadCaptured(job.Child.Errors, kMaxErrorBytes).ValueOr(host::Captured{});
  std::string_view rest = errors.Bytes;
  while (!rest.empty()) {
    std::size_t end = rest.find('\n');
    std::string_view line = rest.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (!line.empty()) host::Say(cx, job.Folder + ": " + std::string(line));
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
  }
  if (errors.Cut) {
    host::Say(cx, job.Folder + ": the door's standard error was cut at " +
                      std::to_string(kMaxErrorBytes) + " bytes");
  }
}

}  // namespace

void TakeRequests(const host::Context& cx, Bridge& bridge, bool sweep) {
  CheckStanding(cx, bridge);
  if (bridge.Ending) return;
  // The requests and the requests taken are listed alone, so that no number
  // of other names can keep one out of the list.
  const host::Result<std::vector<std::string>> listed = bridge.System.ListHeld(
      bridge.Queue,
      [](std::string_view name) { return IsRequestName(name) || IsQueueName(name, kTaken); },
      kMaxListed);
  // A queue folder that cannot be listed (a share gone) is said once, and
  // once more when it can be listed again.
  if (!listed.Ok() != bridge.QueueLost) {
    bridge.QueueLost = !listed.Ok();
    host::Say(cx, !listed
                      ? "cannot list the queue folder " + bridge.Queue.Path.Text() + ": " +
                            host::ErrorText(cx, listed.Error)
                      : "the queue folder " + bridge.Queue.Path.Text() + " can be listed again");
  }
  if (!listed) return;
  ForgetGone(bridge, *listed);
  if (sweep) {
    for (const std::string& name : *listed) {
      if (IsQueueName(name, kTaken) && !StemTaken(bridge, name.substr(0, 8)))
        AdoptTaken(cx, bridge, name);
    }
    for (const std::string& name : bridge.System.ListHeld(bridge.Queue, IsLeftoverName, kMaxListed)
                                       .ValueOr(std::vector<std::string>{})) {
      RemoveLeftover(cx, bridge, name);
    }
    CheckOrphans(cx, bridge);
    RetryUnanswered(cx, bridge);
    SayLateDoors(cx, bridge);
  }
  // The requests in the order they were written, the oldest first.
  // A request that cannot be looked at counts as new.
  std::vector<std::pair<std::string, host::Result<host::Entry>>> requests;
  for (const std::string& name : *listed) {
    if (IsRequestName(name)) requests.emplace_back(name, bridge.System.LookAt(bridge.Queue, name));
  }
  const auto age = [](const host::Result<host::Entry>& entry) {
    return entry.ValueOr(host::Entry{}).AgeSeconds;
  };
  std::stable_sort(requests.begin(), requests.end(),
                   [&](const auto& a, const auto& b) { return age(a.second) > age(b.second); });
  for (const auto& [name, entry] : requests) Consider(cx, bridge, name, entry);
}

bool FinishJobs(const host::Context& cx, Bridge& bridge) {
  bool any = false;
  for (auto job = bridge.Running.begin(); job != bridge.Running.end();) {
    const std::optional<host::ChildEnd> end = bridge.System.ChildEnded(job->Child);
    if (!end) {
      ++job;
      continue;
    }
    any = true;
    PassOnErrors(cx, bridge, *job);
    const host::Result<host::Captured> console =
        bridge.System.ReadCaptured(job->Child.Output, kMaxConsoleBytes);
    std::string answer;
    if (!console) {
      const std::string why = host::ErrorText(cx, console.Error);
      host::Say(cx, "cannot read the door's console for " + job->Folder + " (exit " +
                        std::to_string(end->Code) + "): " + why);
      answer = UnreadConsoleAnswer(job->Id, end->Code, why);
    } else {
      answer = RanAnswer(job->Id, DoorEnd{end->Code, end->Signal, console->Cut}, console->Bytes);
      if (console->Cut) {
        host::Say(cx, "the door's console for " + job->Folder + " was cut at " +
                          std::to_string(kMaxConsoleBytes) + " bytes");
      }
    }
    // The log holds what the caller is told before the caller can see it.
    host::Log(
        cx,
        Program(cx) + ": " + Named(job->Stem, kAnswer) + ": exit " + std::to_string(end->Code) +
            (end->Signal != 0 ? " (stopped by signal " + std::to_string(end->Signal) + ")" : ""));
    Deliver(cx, bridge, job->Stem, job->Id, std::move(answer));
    // The node's lock file goes with its door.
    host::FileLock lock;
    if (LockNode(bridge, job->NodeFolder, job->NodeKey, lock).Taken()) {
      bridge.System.DeleteLockFile(bridge.Queue, LockNameOf(job->NodeKey), lock);
    }
    job = bridge.Running.erase(job);
  }
  return any;
}

int Serve(const host::Context& cx, Bridge& bridge) {
  host::FolderWatch watch;
  if (const host::Status watching = bridge.System.WatchFolder(watch, bridge.Queue.Path);
      !watching) {
    host::Say(cx, "cannot watch the queue folder " + bridge.Queue.Path.Text() + ": " +
                      host::ErrorText(cx, watching.Error));
    return 1;
  }
  if (!bridge.System.IsWatchedBySystem(watch)) {
    host::Log(cx, Program(cx) + ": the system cannot watch " + bridge.Queue.Path.Text() +
                      "; it is looked at every " + std::to_string(kRescanMilliseconds) + " ms");
  }
  std::int64_t lastSweep = bridge.System.MonotonicMilliseconds() - kRescanMilliseconds;
  std::int64_t lastPass = lastSweep;
  while (!bridge.System.StopRequested() && !bridge.Ending) {
    if (const std::int64_t since = bridge.System.MonotonicMilliseconds() - lastPass;
        since < kMinPassMilliseconds) {
      std::vector<std::intptr_t> ends;
      for (const Job& job : bridge.Running) ends.push_back(job.Child.Ended);
      bridge.System.WaitForEnds(ends, static_cast<int>(kMinPassMilliseconds - since));
      FinishJobs(cx, bridge);
    }
    const std::int64_t now = bridge.System.MonotonicMilliseconds();
    lastPass = now;
    const bool sweep = now - lastSweep >= kRescanMilliseconds;
    if (sweep) lastSweep = now;
    TakeRequests(cx, bridge, sweep);
    if (bridge.Ending) break;
    std::vector<std::intptr_t> ends;
    for (const Job& job : bridge.Running) ends.push_back(job.Child.Ended);
    // Idle until the folder changes, a door ends or the next sweep is due.
    const std::int64_t left =
        kRescanMilliseconds - (bridge.System.MonotonicMilliseconds() - lastSweep);
    bridge.System.WaitForChange(
        watch, static_cast<int>(std::clamp<std::int64_t>(left, 0, kRescanMilliseconds)), ends);
    FinishJobs(cx, bridge);
  }
  // A door is never cut off halfway: the running ones end and are answered.
  while (!bridge.Running.empty()) {
    std::vector<std::intptr_t> ends;
    for (const Job& job : bridge.Running) ends.push_back(job.Child.Ended);
    bridge.System.WaitForEnds(ends, 1000);
    FinishJobs(cx, bridge);
  }
  host::Log(cx, Program(cx) + ": stopped");
  return bridge.Ending ? 1 : 0;
}

}  // namespace orvanex::bridge
