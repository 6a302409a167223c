// The bridge's serving loop on a queue, doors and a clock that the test
// scripts (MemoryBridgeHost): what it takes, starts, answers and leaves, with
// no process, no disk and no sleep.

#include "bridge/serve.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#include "bridge/memory_bridge_host.h"
#include "bridge/protocol.h"
#include "bridge/request.h"
#include "support/memory_host.h"

namespace orvanex {
namespace {

constexpr char kStamp[] = "0000ABCD";

class ServeTest : public ::testing::Test {
 protected:
  ServeTest() : system_(memory_), report_(memory_, "orvanex-bridge"), cx_{memory_, report_} {
    memory_.MapDrive('C', "/bbs");
    memory_.MakeFolder("/bbs/NODE1");
    memory_.MakeFolder("/bbs/NODE2");
    EXPECT_TRUE(system_.HoldFolder(host::HostPath("/queue"), bridge_.Queue));
    bridge_.Door = host::HostPath("/usr/bin/orvanex");
  }

  static std::string IdOf(const std::string& folder) {
    return bridge::StemOfFolder(folder) + "-" + kStamp;
  }

  // Writes a request as ORVANEX.COM does: its waiting mark, then the request
  // renamed into place, `ageMilliseconds` ago. Gives its name without ".REQ".
  std::string Ask(const std::string& folder, const std::string& tail = " C:\\WORK\\",
                  std::int64_t ageMilliseconds = 0) {
    const std::string stem = bridge::StemOfFolder(folder);
    system_.Put(stem + ".WAI", bridge::WaitingText(IdOf(folder)));
    system_.Put(stem + ".REQ",
                "ORVANEX REQUEST\r\nID " + IdOf(folder) + "\r\nWAIT 60\r\nFOLDER " + folder +
                    "\r\nTAIL" + tail + "\r\n",
                ageMilliseconds);
    return stem;
  }

  std::string Answer(const std::string& stem) const {
    return system_.Get(stem + ".ANS").value_or("");
  }
  bool InQueue(const std::string& name) const { return system_.Get(name).has_value(); }

  void Pass(bool sweep = false) { bridge::TakeRequests(cx_, bridge_, sweep); }

  testing::MemoryHost memory_;
  testing::MemoryBridgeHost system_;
  host::Diagnostics report_;
  const host::Context cx_;
  bridge::Bridge bridge_{system_};
};

TEST_F(ServeTest, TakesARequestAndRunsTheDoorWithItsTailInTheNodesFolder) {
  const std::string stem = Ask("C:\\NODE1", " C:\\WORK\\ C:\\WORK\\FILES.LST");
  Pass();
  ASSERT_EQ(system_.Doors().size(), 1u);
  const testing::MemoryBridgeHost::Door& door = system_.Doors()[0];
  EXPECT_EQ(door.Program.Text(), "/usr/bin/orvanex");
  EXPECT_EQ(door.Folder.Text(), "/bbs/NODE1");
  EXPECT_EQ(door.Line.Tail, " C:\\WORK\\ C:\\WORK\\FILES.LST");
  EXPECT_EQ(door.Line.Words, (std::vector<std::string>{"C:\\WORK\\", "C:\\WORK\\FILES.LST"}));
  // The door holds its node's lock while it runs.
  EXPECT_EQ(door.LockKey, "node:/bbs/NODE1");
  // Taken: under the bridge's own name, and not answered while the door runs.
  EXPECT_FALSE(InQueue(stem + ".REQ"));
  EXPECT_TRUE(InQueue(stem + ".RUN"));
  EXPECT_FALSE(bridge::FinishJobs(cx_, bridge_));
  EXPECT_FALSE(InQueue(stem + ".ANS"));
  EXPECT_EQ(bridge_.Running.size(), 1u);
}

TEST_F(ServeTest, AnswersWithTheDoorsConsoleWhenItEnds) {
  const std::string stem = Ask("C:\\NODE1");
  Pass();
  system_.EndDoor(0, 3, "HELLO\r\nTHERE\r\n", "a warning\nanother\n");
  EXPECT_TRUE(bridge::FinishJobs(cx_, bridge_));
  EXPECT_EQ(Answer(stem),
            "ORVANEX ANSWER " + IdOf("C:\\NODE1") + "\r\nEND exit 3\r\n\r\nHELLO\r\nTHERE\r\n");
  EXPECT_FALSE(InQueue(stem + ".RUN"));
  EXPECT_FALSE(InQueue(stem + ".ATM"));
  EXPECT_TRUE(bridge_.Running.empty());
  EXPECT_TRUE(system_.Doors()[0].Reaped);
  EXPECT_TRUE(system_.Doors()[0].Closed);
  // The door's standard error, a line at a time, with its node named.
  const std::vector<std::string>& errors = memory_.ErrorLines();
  EXPECT_EQ(std::count(errors.begin(), errors.end(), "orvanex-bridge: C:\\NODE1: a warning"), 1);
  EXPECT_EQ(std::count(errors.begin(), errors.end(), "orvanex-bridge: C:\\NODE1: another"), 1);
  // Answered once: a later pass finds nothing to do.
  EXPECT_FALSE(bridge::FinishJobs(cx_, bridge_));
  Pass();
  EXPECT_EQ(system_.Doors().size(), 1u);
}

TEST_F(ServeTest, ASecondRequestForABusyNodeWaitsItsTurn) {
  // One node folder by two names: drive D is the same folder as C.
  memory_.MapDrive('D', "/bbs");
  const std::string first = Ask("C:\\NODE1", " C:\\WORK\\", 2000);  // the older is served first
  const std::string second = Ask("D:\\NODE1");
  const std::string other = Ask("C:\\NODE2");
  Pass();
  ASSERT_EQ(system_.Doors().size(), 2u);  // the first of node 1, and node 2 at once
  EXPECT_EQ(system_.Doors()[0].Folder.Text(), "/bbs/NODE1");
  EXPECT_EQ(system_.Doors()[1].Folder.Text(), "/bbs/NODE2");
  EXPECT_TRUE(InQueue(first + ".RUN"));
  EXPECT_TRUE(InQueue(other + ".RUN"));
  // Left as it was written, however often the queue is looked at.
  for (bool sweep : {false, true}) {
    Pass(sweep);
    EXPECT_EQ(system_.Doors().size(), 2u);
    EXPECT_TRUE(InQueue(second + ".REQ"));
    EXPECT_FALSE(InQueue(second + ".ANS"));
  }
  // Node 2's end frees nothing of node 1.
  system_.EndDoor(1, 0, "TWO\r\n");
  bridge::FinishJobs(cx_, bridge_);
  Pass();
  EXPECT_EQ(system_.Doors().size(), 2u);
  EXPECT_TRUE(InQueue(second + ".REQ"));
  // Its turn comes when the node's door ended and was answered.
  system_.EndDoor(0, 0, "ONE\r\n");
  Pass();
  EXPECT_EQ(system_.Doors().size(), 2u);  // ended, but not yet seen to
  EXPECT_TRUE(bridge::FinishJobs(cx_, bridge_));
  Pass();
  ASSERT_EQ(system_.Doors().size(), 3u);
  EXPECT_EQ(system_.Doors()[2].Folder.Text(), "/bbs/NODE1");
  EXPECT_TRUE(InQueue(second + ".RUN"));
  EXPECT_EQ(Answer(first), "ORVANEX ANSWER " + IdOf("C:\\NODE1") + "\r\nEND exit 0\r\n\r\nONE\r\n");
}

TEST_F(ServeTest, ANodeHeldByADoorOfAnotherBridgeWaits) {
  system_.HoldNodeElsewhere(host::HostPath("/bbs/NODE1"));
  const std::string stem = Ask("C:\\NODE1");
  Pass();
  EXPECT_TRUE(system_.Doors().empty());
  EXPECT_TRUE(InQueue(stem + ".REQ"));
  system_.HoldNodeElsewhere(host::HostPath("/bbs/NODE1"), false);
  Pass();
  EXPECT_EQ(system_.Doors().size(), 1u);
}

TEST_F(ServeTest, ARequestAnEarlierBridgeTookIsTakenUpInSweepsAndHoldsItsNode) {
  memory_.MapDrive('D', "/bbs");
  const std::string stem = bridge::StemOfFolder("C:\\NODE1");
  const std::string id = IdOf("C:\\NODE1");
  system_.Put(stem + ".WAI", bridge::WaitingText(id));
  system_.Put(stem + ".RUN", "ORVANEX REQUEST\r\nID " + id +
                                 "\r\nWAIT 60\r\nFOLDER C:\\NODE1\r\nTAIL C:\\WORK\\\r\n");
  system_.HoldNodeElsewhere(host::HostPath("/bbs/NODE1"));  // the door that bridge started still runs
  Pass();
  EXPECT_TRUE(bridge_.Orphans.empty());
  Pass(true);
  ASSERT_EQ(bridge_.Orphans.size(), 1u);
  EXPECT_TRUE(InQueue(stem + ".RUN"));
  EXPECT_FALSE(InQueue(stem + ".ANS"));
  // Its node takes no other request until that door ended.
  const std::string next = Ask("D:\\NODE1");
  Pass(true);
  EXPECT_TRUE(system_.Doors().empty());
  system_.HoldNodeElsewhere(host::HostPath("/bbs/NODE1"), false);
  Pass();
  EXPECT_EQ(bridge_.Orphans.size(), 1u);  // looked at again in a sweep
  Pass(true);
  EXPECT_TRUE(bridge_.Orphans.empty());
  const std::string what =
      "the door an earlier bridge started for C:\\NODE1 ended; its console is lost";
  EXPECT_EQ(Answer(stem), "ORVANEX ANSWER " + id + "\r\nLOST " + what +
                              "\r\n\r\nOrvanex bridge: " + what + ".\r\n");
  EXPECT_FALSE(InQueue(stem + ".RUN"));
  ASSERT_EQ(system_.Doors().size(), 1u);  // the next request, in the same pass
  EXPECT_TRUE(InQueue(next + ".RUN"));
}

TEST_F(ServeTest, RunsOnlyWhileItsCallersWaitingMarkIsAtMostTenSecondsOld) {
  struct Case {
    std::int64_t AgeMilliseconds;
    bool Runs;
  };
  for (const Case& c : {Case{0, true}, Case{10999, true}, Case{11000, false}, Case{60000, false}}) {
    SCOPED_TRACE(c.AgeMilliseconds);
    testing::MemoryHost memory;
    memory.MapDrive('C', "/bbs");
    memory.MakeFolder("/bbs/NODE1");
    testing::MemoryBridgeHost system(memory);
    host::Diagnostics report(memory, "orvanex-bridge");
    const host::Context cx{memory, report};
    bridge::Bridge bridge(system);
    ASSERT_TRUE(system.HoldFolder(host::HostPath("/queue"), bridge.Queue));
    bridge.Door = host::HostPath("/usr/bin/orvanex");
    const std::string stem = bridge::StemOfFolder("C:\\NODE1");
    const std::string id = IdOf("C:\\NODE1");
    // The mark written, then the clock moved on, then the request written.
    system.Put(stem + ".WAI", bridge::WaitingText(id));
    system.Advance(c.AgeMilliseconds);
    system.Put(stem + ".REQ", "ORVANEX REQUEST\r\nID " + id +
                                  "\r\nWAIT 60\r\nFOLDER C:\\NODE1\r\nTAIL C:\\WORK\\\r\n");
    bridge::TakeRequests(cx, bridge, false);
    EXPECT_EQ(system.Doors().size(), c.Runs ? 1u : 0u);
    if (c.Runs) continue;
    const std::string why = "its caller no longer waits (" + stem + ".WAI last written " +
                            std::to_string(c.AgeMilliseconds / 1000) + " seconds ago)";
    EXPECT_EQ(system.Get(stem + ".ANS").value_or(""), "ORVANEX ANSWER " + id + "\r\nREFUSED " +
                                                          why + "\r\n\r\nOrvanex bridge: " + why +
                                                          "; the door did not run.\r\n");
    EXPECT_FALSE(system.Get(stem + ".RUN"));
    EXPECT_FALSE(system.Get(stem + ".REQ"));
  }
}

TEST_F(ServeTest, ADoorThatCannotStartIsRefusedSaysWhyAndLetsItsNodeGo) {
  // Each step a start can fail at, in the words the bridge says it.
  struct Case {
    host::StartStep Step;
    int Error;
    std::string Why;
  };
  const Case cases[] = {
      {host::StartStep::OutputFiles, ENOSPC,
       "cannot create a file for the door's output: No space left on device"},
      {host::StartStep::Process, EINVAL, "cannot start a process: Invalid argument"},
      {host::StartStep::EnterFolder, EACCES, "cannot enter /bbs/NODE1: Permission denied"},
      {host::StartStep::Redirect, EBADF, "cannot redirect for /usr/bin/orvanex: Bad file descriptor"},
      {host::StartStep::Run, ENOENT, "cannot run /usr/bin/orvanex: No such file or directory"},
      {host::StartStep::RunInFolder, EACCES,
       "cannot run /usr/bin/orvanex in /bbs/NODE1: Permission denied"},
  };
  for (const Case& c : cases) {
    const std::string stem = Ask("C:\\NODE1");
    system_.FailNextStart(c.Step, c.Error);
    Pass();
    EXPECT_EQ(Answer(stem).rfind("ORVANEX ANSWER " + IdOf("C:\\NODE1") +
                                     "\r\nREFUSED the door could not be started\r\n",
                                 0),
              0u)
        << c.Why;
    EXPECT_EQ(memory_.ErrorLines().at(memory_.ErrorLines().size() - 2),
              "orvanex-bridge: cannot run the door for " +
                  host::JoinHostPath(host::HostPath("/queue"), stem + ".REQ").Text() + ": " + c.Why);
    EXPECT_FALSE(InQueue(stem + ".RUN")) << c.Why;
    system_.Remove(stem + ".ANS");
  }
  EXPECT_TRUE(system_.Doors().empty());
  Ask("C:\\NODE1");
  Pass();
  EXPECT_EQ(system_.Doors().size(), 1u);  // its lock was let go
}

TEST_F(ServeTest, RunsAtMostItsNumberOfDoorsAndTheRestInTurn) {
  ASSERT_EQ(bridge::kMaxDoors, 32u);
  ASSERT_EQ(bridge_.MaxDoors, bridge::kMaxDoors);
  std::vector<std::string> stems;
  for (int node = 0; node <= 32; ++node) {
    const std::string folder = "NODE" + std::to_string(100 + node);
    memory_.MakeFolder("/bbs/" + folder);
    stems.push_back(Ask("C:\\" + folder));
  }
  Pass(true);
  EXPECT_EQ(system_.Doors().size(), 32u);
  const auto waiting = [&] {
    return std::count_if(stems.begin(), stems.end(),
                         [&](const std::string& stem) { return InQueue(stem + ".REQ"); });
  };
  EXPECT_EQ(waiting(), 1);
  Pass(true);
  EXPECT_EQ(system_.Doors().size(), 32u);
  system_.EndDoor(7, 0, "DONE\r\n");
  bridge::FinishJobs(cx_, bridge_);
  Pass();
  EXPECT_EQ(system_.Doors().size(), 33u);
  EXPECT_EQ(system_.Running(), 32u);
  EXPECT_EQ(waiting(), 0);
}

TEST_F(ServeTest, SaysOnceInASweepThatADoorRunsPastAllItsCallersWait) {
  Ask("C:\\NODE1");  // WAIT 60, and 600 s more once it is taken
  Pass();
  const std::string late =
      "orvanex-bridge: the door for C:\\NODE1 has run 660 seconds, past all "
      "its caller's wait; its node takes no other request until it ends";
  const auto said = [&] {
    const std::vector<std::string>& lines = memory_.ErrorLines();
    return std::count(lines.begin(), lines.end(), late);
  };
  system_.Advance(660 * 1000);
  Pass(true);
  EXPECT_EQ(said(), 0);
  system_.Advance(1);
  Pass();
  EXPECT_EQ(said(), 0);
  Pass(true);
  EXPECT_EQ(said(), 1);
  system_.Advance(60 * 1000);
  Pass(true);
  EXPECT_EQ(said(), 1);
  EXPECT_EQ(bridge_.Running.size(), 1u);  // never cut off
}

// Serve sweeps (takes up what earlier bridges left, removes old leftovers)
// on its first pass and then every 2 s. Each step of the script is what
// happens during one of its waits; a wait nothing ends runs out.
TEST_F(ServeTest, SweepsFirstAndThenEveryTwoSeconds) {
  const std::string leftover = "0000BEEF.ANS";
  const std::int64_t start = system_.Now();
  // After the first pass, which swept: an answer no one took, old.
  system_.AtWait(
      [&] { system_.Put(leftover, "ORVANEX ANSWER 0000BEEF-00000001\r\n", 601 * 1000); });
  // The least time between two passes.
  system_.AtWait([&] { EXPECT_TRUE(InQueue(leftover)); });
  // After a pass at 100 ms, which did not sweep.
  system_.AtWait([&] {
    EXPECT_EQ(system_.Now(), start + 100);
    EXPECT_TRUE(InQueue(leftover));
  });
  // After the pass at 2 s, which swept.
  system_.AtWait([&] {
    EXPECT_EQ(system_.Now(), start + 2000);
    EXPECT_FALSE(InQueue(leftover));
  });
  EXPECT_EQ(bridge::Serve(cx_, bridge_), 0);
  EXPECT_EQ(system_.Waits(), 5u);  // the last one asked for the stop
}

TEST_F(ServeTest, AStopLetsTheRunningDoorEndAndAnswersIt) {
  const std::string stem = Ask("C:\\NODE1");
  system_.AtWait([&] {
    ASSERT_EQ(system_.Doors().size(), 1u);
    system_.RequestStop();
  });
  system_.AtWait([&] {  // stopping: waits for the door, never cuts it off
    EXPECT_FALSE(InQueue(stem + ".ANS"));
    EXPECT_EQ(bridge_.Running.size(), 1u);
    system_.EndDoor(0, 0, "BYE\r\n");
  });
  EXPECT_EQ(bridge::Serve(cx_, bridge_), 0);
  EXPECT_EQ(Answer(stem), "ORVANEX ANSWER " + IdOf("C:\\NODE1") + "\r\nEND exit 0\r\n\r\nBYE\r\n");
  EXPECT_TRUE(bridge_.Running.empty());
}

TEST_F(ServeTest, EndsWhenItsQueueFolderIsRemovedOrReplaced) {
  for (const host::FolderStanding standing :
       {host::FolderStanding::Removed, host::FolderStanding::Replaced}) {
    testing::MemoryHost memory;
    testing::MemoryBridgeHost system(memory);
    host::Diagnostics report(memory, "orvanex-bridge");
    const host::Context cx{memory, report};
    bridge::Bridge bridge(system);
    ASSERT_TRUE(system.HoldFolder(host::HostPath("/queue"), bridge.Queue));
    system.SetStanding(standing);
    EXPECT_EQ(bridge::Serve(cx, bridge), 1);
    EXPECT_EQ(system.Waits(), 0u);
  }
}

}  // namespace
}  // namespace orvanex
