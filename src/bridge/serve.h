// The bridge's service: the requests of the queue folder, each run through
// the door as a child process, and their answers. The queue is written by
// parties the bridge does not trust, so a request is taken (renamed to a name
// of the bridge's own) before it is read, run at most once and only while its
// caller waits, and every fault the queue shows is said once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/bridge_host.h"
#include "platform/process.h"
#include "platform/queue_folder.h"

namespace orvanex::bridge {

/// The most doors that run at once; further requests wait their turn.
constexpr std::size_t kMaxDoors = 32;

/// A request being served: the door runs for it.
struct Job {
  std::string Stem;        // the request's file name without ".REQ"
  std::string Id;          // the id its answer is paired by
  std::string Folder;      // the node's folder, as the request gave it
  host::HostPath NodeFolder;  // its host folder
  std::string NodeKey;     // the same for every name of that folder
  host::Child Child;
  std::int64_t Started = 0;  // when, on the waits' clock (milliseconds)
  int WaitSeconds = 0;       // how long its caller waits, the door's run included
  bool SaidLate = false;     // that it runs past its caller's wait was said
};

/// An answer that could not be written yet: written again while its caller waits.
struct Unsent {
  std::string Stem;
  std::string Id;
  std::string Answer;
};

/// A request an earlier bridge took (its NAME.RUN was found) and did not answer.
struct Orphan {
  std::string Stem;
  std::string Id;
  std::string Folder;
  host::HostPath NodeFolder;
  std::string NodeKey;
  std::string LockName;  // the node's lock file, where its lock is one
};

/// A request looked at that waits for its node to be free, by its file's version.
struct Waiting {
  std::uint64_t Version = 0;
  std::string NodeKey;
};

/// The service's state, made with the system it serves through
/// (host::SystemBridgeHost(), or a test's).
struct Bridge {
  explicit Bridge(host::BridgeHost& system) : System(system) {}

  host::BridgeHost& System;
  host::HeldFolder Queue;
  host::HostPath Door;  // the door's program
  std::size_t MaxDoors = kMaxDoors;
  std::vector<Job> Running;
  std::vector<Unsent> Unanswered;
  std::vector<Orphan> Orphans;
  std::map<std::string, Waiting> Waits;
  /// What was said of a name (by kind and name), with the version of the file then.
  std::map<std::string, std::uint64_t> Said;
  bool QueueLost = false;    // the queue folder could not be listed, and that was said
  bool Unreachable = false;  // its path could not be looked at, and that was said
  bool Ending = false;       // the queue folder was removed or replaced: the bridge ends
};

/// Looks at the queue once: answers a refused request, starts the door for
/// each request whose node has no door running (oldest first, up to
/// MaxDoors), and leaves the rest for later. When `sweep`, also takes up
/// what earlier bridges left, answers again what could not be answered, and
/// removes old leftovers.
void TakeRequests(const host::Context& cx, Bridge& bridge, bool sweep);

/// Answers each request whose door ended. True when any did.
bool FinishJobs(const host::Context& cx, Bridge& bridge);

/// Serves the queue until a stop is asked for, then lets the running doors
/// end and answers them. 0, or 1 when the queue cannot be watched or its
/// folder was removed or replaced.
int Serve(const host::Context& cx, Bridge& bridge);

}  // namespace orvanex::bridge
