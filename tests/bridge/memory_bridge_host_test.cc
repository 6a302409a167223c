// The test's bridge host: its waits, which the serving loop's tests rely on
// to never hang and never sleep, and the node locks its doors hold.

#include "bridge/memory_bridge_host.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <stdexcept>
#include <vector>

#include "support/memory_host.h"

namespace orvanex::testing {
namespace {

// Checks the scripted host under the bridge's tests against its simulated clock: a test queues
// steps with AtWait, and a wait plays one of them where a real host would block. A wait either is
// woken by what the step did, leaving the clock alone, or runs out and moves the clock by its
// whole timeout. The fixture holds and watches the queue folder before a test body starts, so a
// later Put is a change the watch can see. The other tests follow a node lock through a door's
// life and the queue's file operations with their errno values.
class MemoryBridgeHostTest : public ::testing::Test {
 protected:
  MemoryBridgeHostTest() : system_(memory_) {
    memory_.MakeFolder("/bbs/NODE1");
    EXPECT_TRUE(system_.HoldFolder(host::HostPath("/queue"), queue_));
    EXPECT_TRUE(system_.WatchFolder(watch_, host::HostPath("/queue")).Ok());
  }

  MemoryHost memory_;
  MemoryBridgeHost system_;
  host::HeldFolder queue_;
  host::FolderWatch watch_;
};

TEST_F(MemoryBridgeHostTest, AWaitRunsOneStepAndRunsOutUnlessTheStepWakesIt) {
  const std::int64_t start = system_.Now();
  int steps = 0;
  system_.AtWait([&] { ++steps; });
  system_.AtWait([&] {
    ++steps;
    system_.Put("A.REQ", "");  // renamed into the queue: the watch sees it
  });
  system_.WaitForChange(watch_, 500, {});
  EXPECT_EQ(steps, 1);
  EXPECT_EQ(system_.Now(), start + 500);
  // The second step puts a file in the queue, so this wait returns early and the clock stays at
  // start + 500.
  system_.WaitForChange(watch_, 500, {});
  EXPECT_EQ(steps, 2);
  EXPECT_EQ(system_.Now(), start + 500);
  // The script done, a wait asks for the stop, which wakes a WaitForChange.
  EXPECT_FALSE(system_.StopRequested());
  system_.WaitForChange(watch_, 500, {});
  EXPECT_TRUE(system_.StopRequested());
  system_.WaitForChange(watch_, 500, {});
  EXPECT_EQ(system_.Now(), start + 500);
  // The count takes in every wait, also the two that had no step left to run.
  EXPECT_EQ(system_.Waits(), 4u);
}

TEST_F(MemoryBridgeHostTest, AWaitForADoorReturnsWhenItEndedAndThrowsWhenNothingCanEndIt) {
  host::Started started = system_.StartProgram(host::HostPath("/usr/bin/orvanex"), {}, host::HostPath("/bbs/NODE1"), nullptr);
  ASSERT_TRUE(started.Io) << started.Io.Error;
  host::Child child = std::move(started.Process);
  ASSERT_TRUE(child.IsRunning());
  // The step ends the door from inside the wait, as a real door would end while the loop sleeps.
  system_.AtWait([&] { system_.EndDoor(0, 5, "OUT", "ERR"); });
  const std::int64_t start = system_.Now();
  system_.WaitForEnds({child.Ended}, 1000);
  EXPECT_EQ(system_.Now(), start);
  system_.WaitForEnds({child.Ended}, 1000);  // ended and not yet seen: no step, no time
  EXPECT_EQ(system_.Waits(), 2u);
  ASSERT_TRUE(system_.ChildEnded(child));
  EXPECT_FALSE(child.IsRunning());
  // The limit counts bytes: 2 of "OUT" gives "OU" and sets Cut, while a limit of 3 takes "ERR"
  // whole and leaves Cut unset.
  EXPECT_EQ(system_.ReadCaptured(child.Output, 2)->Bytes, "OU");
  EXPECT_TRUE(system_.ReadCaptured(child.Output, 2)->Cut);
  EXPECT_EQ(system_.ReadCaptured(child.Errors, 3)->Bytes, "ERR");
  EXPECT_FALSE(system_.ReadCaptured(child.Errors, 3)->Cut);
  child.Close();
  EXPECT_EQ(system_.ReadCaptured(child.Errors, 3).Error, EBADF);

  host::Child hung = system_.StartProgram(host::HostPath("/usr/bin/orvanex"), {}, host::HostPath("/bbs/NODE1"), nullptr).Process;
  system_.WaitForEnds({hung.Ended}, 1000);  // the script done: the stop is asked for
  EXPECT_TRUE(system_.StopRequested());
  // With the script empty and the stop already asked for, no later event could end this door; the
  // throw turns an endless wait into a test failure.
  EXPECT_THROW(system_.WaitForEnds({hung.Ended}, 1000), std::logic_error);
}

TEST_F(MemoryBridgeHostTest, ADoorHoldsTheNodeLockItWasGivenUntilItEnds) {
  host::FileLock lock;
  ASSERT_TRUE(system_.TakeNodeLock(queue_, host::HostPath("/bbs/NODE1"), "X.LCK", lock).Taken());
  host::FileLock second;
  EXPECT_TRUE(system_.TakeNodeLock(queue_, host::HostPath("/bbs/NODE1"), "X.LCK", second).HeldByOther);
  host::Child child = system_.StartProgram(host::HostPath("/usr/bin/orvanex"), {}, host::HostPath("/bbs/NODE1"), &lock).Process;
  // The door was started with this lock, so the test's own release does not free the name; EndDoor
  // below does.
  lock.Release();
  EXPECT_TRUE(system_.TakeNodeLock(queue_, host::HostPath("/bbs/NODE1"), "X.LCK", second).HeldByOther);
  system_.EndDoor(0, 0);
  EXPECT_TRUE(system_.TakeNodeLock(queue_, host::HostPath("/bbs/NODE1"), "X.LCK", second).Taken());
  EXPECT_EQ(system_.TakeNodeLock(queue_, host::HostPath("/bbs/NONE"), "Y.LCK", lock).Io.Error, ENOENT);
  system_.ChildEnded(child);
}

TEST_F(MemoryBridgeHostTest, TheQueueRenamesAndCreatesAsTheSystemDoes) {
  system_.Put("A.TMP", "one");
  system_.Put("A.REQ", "two");
  EXPECT_EQ(system_.RenameHeld(queue_, "A.TMP", "A.REQ", false).Error, EEXIST);
  // Permission to replace the target does not excuse a missing source.
  EXPECT_EQ(system_.RenameHeld(queue_, "B.TMP", "B.REQ", true).Error, ENOENT);
  EXPECT_EQ(system_.WriteNewFile(queue_, "A.REQ", "three").Error, EEXIST);
  const std::uint64_t version = system_.LookAt(queue_, "A.TMP")->Version;
  ASSERT_TRUE(system_.RenameHeld(queue_, "A.TMP", "A.REQ", true));
  EXPECT_EQ(system_.Get("A.REQ"), "one");
  EXPECT_EQ(system_.LookAt(queue_, "A.REQ")->Version, version);  // the same file
  EXPECT_EQ(system_.Names(), (std::vector<std::string>{"A.REQ"}));
  // The clock counts milliseconds and the age whole seconds, so 2500 is reported as 2.
  system_.Advance(2500);
  EXPECT_EQ(system_.LookAt(queue_, "A.REQ")->AgeSeconds, 2);
  EXPECT_EQ(system_.ReadSmallFile(queue_, "A.REQ", 1).Bytes, "on");  // the limit and one more
  EXPECT_EQ(system_.LookAt(queue_, "B.REQ").Error, ENOENT);
}

}  // namespace
}  // namespace orvanex::testing
