// The bridge's service: the requests of the queue folder, each run through
// the door as a child process, and their answers.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "platform/process.h"

namespace orvanex::bridge {

/// A request being served: the door runs for it.
struct Job {
  std::string Stem;         // the request's file name without ".REQ"
  std::string Id;           // the id its answer is paired by
  std::string NodeFolder;   // the host folder the door runs in
  std::string NodeKey;      // the same for every name of that folder
  std::string CapturePath;  // the file the door's console goes into
  host::Child Child;
};

struct Bridge {
  std::string Queue;  // the queue folder, a host path
  std::string Door;   // the host path of the door's program
  std::vector<Job> Running;
  std::set<std::string> Unreadable;  // the requests said to be unreadable
  std::set<std::string> Untakable;   // the requests said to be impossible to delete
  bool QueueLost = false;            // the queue folder could not be listed, and that was said
};

/// Looks at every request in the queue once: answers a refused one, starts
/// the door for each whose node has no request running, and leaves the rest
/// for later.
void TakeRequests(Bridge& bridge);

/// Answers each request whose door ended. True when any did.
bool FinishJobs(Bridge& bridge);

/// Serves the queue until a stop is asked for, then lets the running doors
/// end and answers them. 0, or 1 when the queue cannot be watched.
int Serve(Bridge& bridge);

}  // namespace orvanex::bridge
