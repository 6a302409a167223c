#include "reply/reply_walk.h"

#include <gtest/gtest.h>

namespace orvanex {
namespace {

TEST(ReplyWalk, EachHeaderGivesTheWayToTheNext) {
  // A reply of 10 whole blocks (and a partial one), its message at block 4.
  struct Case {
    std::int64_t BlockCount;  // as the header says
    std::int64_t Last;
    bool Damaged;
    bool ReachesPast;
    bool More;  // another header is left to read
  };
  const Case cases[] = {
      {-1, 10, true, false, false},    {0, 10, true, false, false},  {1, 4, false, false, true},
      {6, 9, false, false, true},      {7, 10, false, false, false},  // ends exactly at the end of
                                                                      // the file
      {8, 10, false, true, false},                                    // one block past it
      {65537, 10, false, true, false},
  };
  for (const auto& c : cases) {
    ReplyWalk walk = StartWalk(10 * 128 + 50);
    ASSERT_EQ(walk.BlockCount, 10);
    walk.Current = 4;
    ASSERT_TRUE(HasNextMessage(walk));
    const WalkStep step = TakeMessage(walk, c.BlockCount);
    EXPECT_EQ(step.First, 4) << c.BlockCount;
    EXPECT_EQ(step.Last, c.Last) << c.BlockCount;
    EXPECT_EQ(step.Damaged, c.Damaged) << c.BlockCount;
    EXPECT_EQ(step.ReachesPast, c.ReachesPast) << c.BlockCount;
    EXPECT_EQ(HasNextMessage(walk), c.More) << c.BlockCount;
  }
}

TEST(ReplyWalk, AReplyOfOneBlockOrLessHasNoMessage) {
  for (const std::int64_t size : {-1, 0, 127, 128, 255}) {
    EXPECT_FALSE(HasNextMessage(StartWalk(size))) << size;
  }
  EXPECT_TRUE(HasNextMessage(StartWalk(256)));
}

}  // namespace
}  // namespace orvanex
