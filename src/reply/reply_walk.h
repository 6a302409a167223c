// The walk of a reply file: from block 2, each message header says how many
// blocks its message has, and so where the next one starts. The door's scan
// and the inspect tool take the same steps, one message at a time.
#pragma once

#include <cstdint>

namespace orvanex {

struct ReplyWalk {
  std::int64_t BlockCount = 0;  // the reply's whole 128-byte blocks
  std::int64_t Current = 2;     // the header block of the next message
  bool Ended = false;
};

/// One message of the walk.
struct WalkStep {
  std::int64_t First = 0;  // its header block
  std::int64_t Last = 0;   // its last block that exists
  // A block count below 1 gives no way to the next message: the blocks from
  // this header to the end of the file are kept as they stand, and the walk
  // ends.
  bool Damaged = false;
  // Its blocks reach past the end of the file: it has the blocks that exist,
  // and the walk ends.
  bool ReachesPast = false;
};

/// The walk of a reply file of `fileSize` bytes (a last, partial block is not
/// walked).
ReplyWalk StartWalk(std::int64_t fileSize);

/// True while a message header is left to read, at `walk.Current`.
bool HasNextMessage(const ReplyWalk& walk);

/// The message at `walk.Current`, whose header says `blockCount` blocks; moves
/// the walk on to the next one.
WalkStep TakeMessage(ReplyWalk& walk, std::int64_t blockCount);

}  // namespace orvanex
