/*
 * Steps through a reply by block numbers alone: after StartWalk the caller alternates
 * HasNextMessage and TakeMessage, passing in the count it read from the header at Current.
 */
#include "reply/reply_walk.h"

namespace orvanex {

namespace {
constexpr std::int64_t kBlockSize = 128;
}  // namespace

ReplyWalk StartWalk(std::int64_t fileSize) {
  ReplyWalk walk;
  walk.BlockCount = fileSize > 0 ? fileSize / kBlockSize : 0;
  return walk;
}

bool HasNextMessage(const ReplyWalk& walk) {
  return !walk.Ended && walk.Current <= walk.BlockCount;
}

WalkStep TakeMessage(ReplyWalk& walk, std::int64_t blockCount) {
  WalkStep step;
  step.First = walk.Current;
  if (blockCount < 1) {
    step.Damaged = true;
    step.Last = walk.BlockCount;
  } else if (blockCount > walk.BlockCount - walk.Current) {
    // Also exactly the last block: the walk ends with it.
    step.ReachesPast = blockCount > walk.BlockCount - walk.Current + 1;
    // With 10 blocks and Current at 8, a count of 3 ends whole at block 10; 4 sets ReachesPast.
    step.Last = walk.BlockCount;
  } else {
    step.Last = walk.Current + blockCount - 1;
  }
  walk.Current = step.Last + 1;
  walk.Ended = step.Damaged || step.ReachesPast;
  return step;
}

}  // namespace orvanex
