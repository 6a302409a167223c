#include "bridge/serve.h"

#include <algorithm>
#include <optional>

#include "bridge/request.h"
#include "io/text_file.h"
#include "platform/folder_watch.h"
#include "platform/host.h"
#include "util/text.h"

namespace orvanex::bridge {

namespace {

// While doors run, their ends are looked for this often.
constexpr int kJobPollMilliseconds = 10;
// The queue is looked at this often even when the system says nothing
// changed: a queue on a network share may change without a word.
constexpr int kRescanMilliseconds = 2000;

std::string InQueue(const Bridge& bridge, std::string_view name) {
  return host::JoinHostPath(bridge.Queue, name);
}

// What a read of a whole file gave: its bytes, or the system's error (and
// whether that error says the file is not there at all).
struct FileBytes {
  std::optional<std::string> Bytes;
  int Error = 0;
  bool Absent = false;
};

// No limit but the memory's, for ReadUpTo.
constexpr std::size_t kWholeFile = std::string::npos - 1;

FileBytes CannotRead(int error, bool absent = false) { return FileBytes{std::nullopt, error, absent}; }

// The whole file when it holds at most `limit` bytes; more gives the first
// limit + 1. A read that fails is a failure, never a short file.
FileBytes ReadUpTo(const std::string& hostPath, std::size_t limit) {
  host::File file = host::OpenHostPathForReading(hostPath);
  if (!file.IsOpen()) return CannotRead(file.Error, host::IsAbsence(file.Error));
  constexpr std::size_t kChunk = 64 * 1024;
  std::string bytes;
  while (bytes.size() <= limit) {
    const std::size_t have = bytes.size();
    const std::size_t want = std::min(kChunk, limit + 1 - have);
    bytes.resize(have + want);
    const host::IoResult got =
        host::ReadAt(file, static_cast<std::int64_t>(have), bytes.data() + have, want);
    if (got.Failed()) return CannotRead(got.Error);
    bytes.resize(have + static_cast<std::size_t>(got.Bytes));
    if (got.Bytes == 0) break;
  }
  return FileBytes{std::move(bytes), 0, false};
}

// Writes the answer under its temporary name, syncs it and renames it into
// place, so that ORVANEX.COM never reads half of one. False, said, when it
// could not be written.
bool WriteAnswer(const Bridge& bridge, const std::string& stem, const std::string& answer) {
  const std::string temporary = InQueue(bridge, stem + ".ATM");
  const std::string final = InQueue(bridge, stem + ".ANS");
  io::TextWriter writer = io::CreateTextFile(temporary);
  io::Write(writer, answer);
  std::string why;
  if (!io::SyncAndCloseTextFile(writer)) {
    why = writer.Why;
  } else if (const host::Status renamed = host::ReplaceFile(temporary, final); !renamed) {
    why = host::ErrorText(renamed.Error);
  }
  if (!why.empty()) {
    host::DeleteFile(temporary);
    host::PrintDiagnostic(std::string(host::ProgramName()) + ": cannot write the answer " + final +
                          ": " + why);
    return false;
  }
  host::SyncFolderOf(final);
  return true;
}

// Answers a request the door is not run for, says why on standard error and
// in the log, and takes the request away.
void Refuse(const Bridge& bridge, const std::string& name, const std::string& id,
            const std::string& why) {
  const std::string stem = name.substr(0, name.size() - 4);
  host::PrintDiagnostic(std::string(host::ProgramName()) + ": refused " + InQueue(bridge, name) +
                        ": " + why);
  host::DeleteFile(InQueue(bridge, name));
  WriteAnswer(bridge, stem, RefusedAnswer(id.empty() ? stem : id, why));
}

// True when a door runs for the node (by whatever name its folder is
// reached), or for a request of the same name.
bool IsBusy(const Bridge& bridge, const std::string& nodeKey, const std::string& stem) {
  return std::any_of(bridge.Running.begin(), bridge.Running.end(), [&](const Job& job) {
    return job.NodeKey == nodeKey || EqualIgnoringAsciiCase(job.Stem, stem);
  });
}

// Removes, once they are old, the answers no one took, the requests a DOS
// side left half written, and what a bridge that was ended abruptly left: an
// answer half written, the console of a door no one waits for.
void RemoveLeftover(const Bridge& bridge, const std::string& name) {
  if (!IsLeftoverName(name)) return;
  const std::string path = InQueue(bridge, name);
  const bool running = std::any_of(bridge.Running.begin(), bridge.Running.end(),
                                   [&](const Job& job) { return job.CapturePath == path; });
  if (running) return;
  const host::AgeResult age = host::FileAgeSeconds(path);
  if (age.Seconds && IsOldLeftover(name, *age.Seconds) && host::DeleteFile(path)) {
    host::Log(std::string(host::ProgramName()) + ": removed " + path + ", left " +
              std::to_string(*age.Seconds) + " seconds ago");
  }
}

// Looks at one request; starts its door, refuses it, or leaves it for later.
void TakeRequest(Bridge& bridge, const std::string& name) {
  const std::string stem = name.substr(0, name.size() - 4);
  const std::string path = InQueue(bridge, name);
  const FileBytes read = ReadUpTo(path, kMaxRequestBytes);
  if (!read.Bytes) {
    // Gone already (taken back by its DOS side) is nothing to say; a request
    // that is there but cannot be read is said once, and looked at again.
    if (read.Absent) {
      bridge.Unreadable.erase(name);
    } else if (bridge.Unreadable.insert(name).second) {
      host::PrintDiagnostic(std::string(host::ProgramName()) + ": cannot read the request " + path +
                            ": " + host::ErrorText(read.Error));
    }
    return;
  }
  bridge.Unreadable.erase(name);
  const ParsedRequest parsed = ParseRequest(*read.Bytes, stem);
  if (!parsed.Value) return Refuse(bridge, name, parsed.Id, parsed.Refusal);
  const Request& request = *parsed.Value;
  const host::AgeResult age = host::FileAgeSeconds(path);
  if (!age.Seconds && host::IsAbsence(age.Error)) return;  // taken back meanwhile
  // An age that cannot be had says nothing against the request.
  const std::string stale = age.Seconds ? StaleRefusal(*age.Seconds, request.WaitSeconds) : std::string();
  if (!stale.empty()) return Refuse(bridge, name, request.Id, stale);

  const std::string nodeFolder = host::HostPathOf(request.Folder);
  if (nodeFolder.empty()) {
    return Refuse(bridge, name, request.Id,
                  "node folder " + request.Folder + " is outside the mapped drives (ORVANEX_DRIVE_" +
                      std::string(1, AsciiUpper(request.Folder[0])) + " is not set)");
  }
  if (const host::Status folder = host::IsHostFolder(nodeFolder); !folder) {
    return Refuse(bridge, name, request.Id,
                  "node folder " + request.Folder + " (" + nodeFolder + ") is not a folder: " +
                      host::ErrorText(folder.Error));
  }
  const std::string nodeKey = host::FolderKey(nodeFolder);
  if (IsBusy(bridge, nodeKey, stem)) return;  // one request per node at a time

  // Taken: from here on the DOS side can no longer take it back.
  if (const host::Status taken = host::DeleteFile(path); !taken) {
    // Taken back by its DOS side just now, or not to be taken at all: that
    // is said once, and the request looked at again later.
    if (!host::IsAbsence(taken.Error) && bridge.Untakable.insert(name).second) {
      host::PrintDiagnostic(std::string(host::ProgramName()) + ": cannot take the request " + path +
                            ": " + host::ErrorText(taken.Error));
    }
    return;
  }
  bridge.Untakable.erase(name);
  Job job{stem, request.Id, nodeFolder, nodeKey, InQueue(bridge, stem + ".OUT"), {}};
  std::string why;
  job.Child = host::StartProgram(bridge.Door, host::CommandLine{TailWords(request.Tail), request.Tail},
                                 nodeFolder, job.CapturePath, why);
  if (!job.Child.IsRunning()) {
    host::DeleteFile(job.CapturePath);
    host::PrintDiagnostic(std::string(host::ProgramName()) + ": cannot run the door for " + path +
                          ": " + why);
    WriteAnswer(bridge, stem, RefusedAnswer(request.Id, "the door could not be started"));
    return;
  }
  host::Log(std::string(host::ProgramName()) + ": " + name + " from " + request.Folder +
            ": orvanex" + request.Tail);
  bridge.Running.push_back(std::move(job));
}

}  // namespace

void TakeRequests(Bridge& bridge) {
  const host::FolderNames listed = host::ListFolder(bridge.Queue);
  // A queue folder that vanished (a share gone, a folder removed) is said
  // once, and once more when it can be listed again.
  if (listed.Failed() != bridge.QueueLost) {
    bridge.QueueLost = listed.Failed();
    host::PrintDiagnostic(std::string(host::ProgramName()) + ": " +
                          (listed.Failed() ? "cannot list the queue folder " + bridge.Queue + ": " +
                                                 host::ErrorText(listed.Error)
                                           : "the queue folder " + bridge.Queue + " can be listed again"));
  }
  for (const std::string& name : listed.Names) {
    if (IsRequestName(name)) {
      TakeRequest(bridge, name);
    } else {
      RemoveLeftover(bridge, name);
    }
  }
}

bool FinishJobs(Bridge& bridge) {
  bool any = false;
  for (auto job = bridge.Running.begin(); job != bridge.Running.end();) {
    const std::optional<int> code = host::ChildEnded(job->Child);
    if (!code) {
      ++job;
      continue;
    }
    any = true;
    const FileBytes console = ReadUpTo(job->CapturePath, kWholeFile);
    std::string answer;
    if (console.Bytes) {
      answer = RanAnswer(job->Id, *code, *console.Bytes);
    } else {
      const std::string why = host::ErrorText(console.Error);
      host::PrintDiagnostic(std::string(host::ProgramName()) + ": cannot read the door's console " +
                            job->CapturePath + " (exit " + std::to_string(*code) + "): " + why);
      answer = UnreadConsoleAnswer(job->Id, *code, why);
    }
    if (WriteAnswer(bridge, job->Stem, answer)) {
      host::Log(std::string(host::ProgramName()) + ": " + job->Stem + ".ANS: exit " +
                std::to_string(*code));
    }
    host::DeleteFile(job->CapturePath);
    job = bridge.Running.erase(job);
  }
  return any;
}

int Serve(Bridge& bridge) {
  host::FolderWatch watch;
  std::string why;
  if (!host::WatchFolder(watch, bridge.Queue, why)) {
    host::PrintDiagnostic(std::string(host::ProgramName()) + ": cannot watch the queue folder " +
                          bridge.Queue + ": " + why);
    return 1;
  }
  host::Log(std::string(host::ProgramName()) + ": serving " + bridge.Queue +
            (host::IsWatchedBySystem(watch) ? "" : " (polled)"));
  while (!host::StopRequested()) {
    TakeRequests(bridge);
    // Idle until the folder changes; while doors run, look for their ends too.
    host::WaitForChange(watch, bridge.Running.empty() ? kRescanMilliseconds : kJobPollMilliseconds);
    FinishJobs(bridge);
  }
  // A door is never cut off halfway: the running ones end and are answered.
  while (!bridge.Running.empty()) {
    host::Sleep(kJobPollMilliseconds);
    FinishJobs(bridge);
  }
  host::Log(std::string(host::ProgramName()) + ": stopped");
  return 0;
}

}  // namespace orvanex::bridge
