// What a power loss leaves, at every moment of a run, and the order of the
// syncs and renames that makes it so: the test build of the program stops
// short at its N-th call that changes the disk and leaves each file as a disk
// that keeps only what was synced would (ORVANEX_FAULTS=powerloss::N), and
// traces those calls (ORVANEX_TRACE).

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "support/board_files.h"
#include "support/board_runner.h"
#include "support/temp_files.h"

namespace orvanex {
namespace {

using testing::Board;
using testing::Conference;
using testing::Message;
using testing::UserFields;

using testing::kFarewell;
const std::string kOldReport = "Added Conference 1 \r\n";  // the previous caller's
const std::string kOldControl = testing::CrLf({"OLD", "CONTROL", "FILE"});

// A caller who may use conferences 0 to 3, with an upload that adds 2 between
// two ordinary messages.
void FillBoard(Board& board) {
  testing::FillStandardBoard(board, "CD");
  board.Put("PCBOARD.DAT", testing::PcboardDat({{31, "CNAMES"}, {108, "3"}, {251, "MYBBS"}}));
  board.Put("CNAMES.@@@",
            testing::NamesFile(std::vector<Conference>(4, Conference{"CONF", true, 0})));
  board.Put("USERS.SYS", testing::UsersSys(UserFields{.Selected = {1}}));
  board.Put("WORK/MYBBS.MSG",
            testing::ReplyFile({Message{.To = "All", .TextBlocks = 40},
                                Message{.To = "ORVANEX", .Subject = "ADD", .MsgNumber = "2"},
                                Message{.To = "Sysop", .TextBlocks = 3}}) +
                std::string(50, 'z'));  // the end of an upload cut short
  board.Put("WORK/CONTROL.DAT", kOldControl);
  board.Put("ORVANEX.TXT", kOldReport);
}

std::vector<std::string> Args(bool reply) {
  std::vector<std::string> args = {"WORK", "WORK\\FILES.LST"};
  if (reply) args.push_back("/I");
  return args;
}

bool EndsWithFarewell(const testing::RunResult& run) {
  return run.Stdout.size() >= kFarewell.size() &&
         run.Stdout.compare(run.Stdout.size() - kFarewell.size(), kFarewell.size(), kFarewell) == 0;
}

// The files a run without faults leaves.
struct Outcome {
  std::string Upload;
  std::string Users;
  std::string Report;
  std::string Control;
  std::string Console;
};

Outcome CleanRun(bool reply) {
  Board board;
  FillBoard(board);
  const auto run = board.Run(Args(reply));
  return {board.Get("WORK/MYBBS.MSG"), board.Get("USERS.SYS"), board.Get("ORVANEX.TXT"),
          board.Get("WORK/CONTROL.DAT"), run.Stdout};
}

TEST(PowerLoss, ReplyModeNeverLosesTheCallersMessagesOrRequests) {
  Board original;
  FillBoard(original);
  const std::string upload = original.Get("WORK/MYBBS.MSG");
  const std::string users = original.Get("USERS.SYS");
  const Outcome done = CleanRun(true);
  ASSERT_NE(done.Upload, upload);
  ASSERT_NE(done.Users, users);

  bool finished = false;
  for (int n = 1; n <= 200 && !finished; ++n) {
    Board board(ORVANEX_FAULTY_BINARY);
    FillBoard(board);
    const auto run = board.Run(Args(true), {{"ORVANEX_FAULTS", "powerloss::" + std::to_string(n)}});
    finished = EndsWithFarewell(run);
    if (!finished) {
      ASSERT_EQ(run.ExitCode, 99) << n << run.Stderr;
    }
    const std::string nowUpload = board.Get("WORK/MYBBS.MSG");
    const std::string nowUsers = board.Get("USERS.SYS");
    const bool reported = testing::FileExists(board.Node("ORVANEX.TXT"));
    // The upload is as uploaded or as filtered, never anything else.
    EXPECT_TRUE(nowUpload == upload || nowUpload == done.Upload) << n;
    EXPECT_TRUE(nowUsers == users || nowUsers == done.Users) << n;
    // A filtered upload means the new selection is on the disk.
    if (nowUpload == done.Upload) {
      EXPECT_TRUE(nowUsers == done.Users) << n;
    }
    // A report is the previous caller's, or this run's with its changes stored.
    if (reported) {
      const std::string report = board.Get("ORVANEX.TXT");
      EXPECT_TRUE(report == kOldReport || report == done.Report) << n << ": " << report;
      if (report == done.Report) {
        EXPECT_TRUE(nowUsers == done.Users) << n;
      }
    }
    if (finished) {
      EXPECT_EQ(run.ExitCode, 0);
      EXPECT_EQ(run.Stdout, done.Console);
      EXPECT_TRUE(nowUpload == done.Upload);
      EXPECT_TRUE(nowUsers == done.Users);
      EXPECT_EQ(board.Get("ORVANEX.TXT"), done.Report);
      EXPECT_FALSE(testing::FileExists(board.Node("WORK/MYBBS.!!!")));
      EXPECT_FALSE(testing::FileExists(board.Node("ORVANEX.$$$")));
    }
  }
  EXPECT_TRUE(finished);
}

// A reply without control messages changes nothing but the previous caller's
// report, which goes for good.
TEST(PowerLoss, AReplyWithoutControlMessagesIsNeverChanged) {
  Board original;
  FillBoard(original);
  const std::string upload = testing::ReplyFile({Message{.To = "All", .TextBlocks = 3}});
  const std::string users = original.Get("USERS.SYS");
  bool finished = false;
  for (int n = 1; n <= 50 && !finished; ++n) {
    Board board(ORVANEX_FAULTY_BINARY);
    FillBoard(board);
    board.Put("WORK/MYBBS.MSG", upload);
    const auto run = board.Run(Args(true), {{"ORVANEX_FAULTS", "powerloss::" + std::to_string(n)}});
    finished = EndsWithFarewell(run);
    if (!finished) {
      ASSERT_EQ(run.ExitCode, 99) << n << run.Stderr;
    }
    EXPECT_TRUE(board.Get("WORK/MYBBS.MSG") == upload) << n;
    EXPECT_TRUE(board.Get("USERS.SYS") == users) << n;
    if (finished) {
      EXPECT_FALSE(testing::FileExists(board.Node("ORVANEX.TXT")));
      EXPECT_EQ(testing::ListFolder(board.Node("WORK")),
                (std::vector<std::string>{"CONTROL.DAT", "MYBBS.MSG"}));
    }
  }
  EXPECT_TRUE(finished);
}

TEST(PowerLoss, PacketModeLeavesTheOldControlFileOrTheNewOne) {
  const Outcome done = CleanRun(false);
  ASSERT_NE(done.Control, kOldControl);
  bool finished = false;
  for (int n = 1; n <= 200 && !finished; ++n) {
    Board board(ORVANEX_FAULTY_BINARY);
    FillBoard(board);
    const auto run =
        board.Run(Args(false), {{"ORVANEX_FAULTS", "powerloss::" + std::to_string(n)}});
    finished = EndsWithFarewell(run);
    if (!finished) {
      ASSERT_EQ(run.ExitCode, 99) << n << run.Stderr;
    }
    const std::string control = board.Get("WORK/CONTROL.DAT");
    EXPECT_TRUE(control == kOldControl || control == done.Control) << n << ": " << control;
    if (finished) {
      EXPECT_EQ(run.Stdout, done.Console);
      EXPECT_TRUE(control == done.Control);
      EXPECT_FALSE(testing::FileExists(board.Node("WORK/CONTROL.$$$")));
    }
  }
  EXPECT_TRUE(finished);
}

// The syncs and renames of a run, each as its kind and the file names it
// names, in order.
std::vector<std::string> SyncsAndRenames(const std::string& trace) {
  std::vector<std::string> calls;
  std::size_t start = 0;
  for (std::size_t end; (end = trace.find('\n', start)) != std::string::npos; start = end + 1) {
    const std::string line = trace.substr(start, end - start);
    const std::string kind = line.substr(0, line.find(' '));
    if (kind != "sync" && kind != "rename" && kind != "syncfolder") continue;
    std::string call = kind;
    std::size_t at = kind.size();
    while (at < line.size()) {
      const std::size_t from = at + 1;
      at = line.find(' ', from);
      if (at == std::string::npos) at = line.size();
      const std::string path = line.substr(from, at - from);
      const std::size_t slash = path.find_last_of("/\\");
      std::string name = path.substr(slash == std::string::npos ? 0 : slash + 1);
      for (char& c : name) c = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
      call += " " + name;
    }
    calls.push_back(call);
  }
  return calls;
}

TEST(PowerLoss, SyncsComeBeforeTheRenamesThatRelyOnThem) {
  struct Case {
    bool Reply;
    std::vector<std::string> Calls;
  };
#ifdef _WIN32
  // Windows has no folder sync; its renames are written through instead.
  const Case cases[] = {
      {true,
       {"sync MYBBS.!!!", "sync USERS.SYS", "sync ORVANEX.$$$", "rename ORVANEX.$$$ ORVANEX.TXT",
        "rename MYBBS.!!! MYBBS.MSG"}},
      {false, {"sync CONTROL.$$$", "rename CONTROL.$$$ CONTROL.DAT"}},
  };
#else
  const Case cases[] = {
      {true,
       {"sync MYBBS.!!!", "sync USERS.SYS", "sync ORVANEX.$$$", "rename ORVANEX.$$$ ORVANEX.TXT",
        "syncfolder NODE", "rename MYBBS.!!! MYBBS.MSG", "syncfolder WORK"}},
      // The files packet mode adds are not synced: the board builds the
      // packet again from their sources.
      {false, {"sync CONTROL.$$$", "rename CONTROL.$$$ CONTROL.DAT", "syncfolder WORK"}},
  };
#endif
  for (const auto& c : cases) {
    Board board(ORVANEX_FAULTY_BINARY);
    FillBoard(board);
    const std::string trace = board.Root() + "/trace";
    const auto run = board.Run(Args(c.Reply), {{"ORVANEX_TRACE", trace}});
    EXPECT_TRUE(EndsWithFarewell(run));
    EXPECT_EQ(SyncsAndRenames(testing::ReadFile(trace)), c.Calls) << c.Reply;
  }
}

// A sync that fails counts as a failed write: what it was to make permanent
// is not relied on, and the line says which file and why.
TEST(FailedSync, EachFileThatCannotBeSyncedIsSaidAndNothingReliesOnIt) {
  const Outcome done = CleanRun(true);
  Board original;
  FillBoard(original);
  const std::string upload = original.Get("WORK/MYBBS.MSG");
  const std::string users = original.Get("USERS.SYS");
  struct Case {
    std::string Fault;
    std::string Line;  // the start of the one standard-error line
    bool Filtered;     // the upload is replaced by the filtered copy
    bool Stored;       // USERS.SYS holds the new selection afterwards
    std::string Report;
  };
  const Case cases[] = {
      {"failsync:MYBBS.!!!", "cannot write WORK\\MYBBS.!!! (", false, true, done.Report},
      // What was written stays (it is not restored), but nothing relies on it.
      {"failsync:USERS.SYS", "cannot write USERS.SYS (", false, true, ""},
      {"failsync:ORVANEX.$$$", "cannot write ORVANEX.$$$ (", true, true, ""},
      {"failrename:ORVANEX.TXT", "cannot write ORVANEX.TXT (", true, true, ""},
      {"failrename:MYBBS.MSG", "cannot write WORK\\MYBBS.MSG (", false, true, done.Report},
#ifndef _WIN32
      // A folder that cannot be synced after its rename is said; nothing is undone.
      {"failsync:WORK", "cannot write WORK\\MYBBS.MSG (", true, true, done.Report},
      {"failsync:NODE", "cannot write ORVANEX.TXT (", true, true, done.Report},
#endif
  };
  for (const auto& c : cases) {
    Board board(ORVANEX_FAULTY_BINARY);
    FillBoard(board);
    const auto run = board.Run(Args(true), {{"ORVANEX_FAULTS", c.Fault}});
    EXPECT_EQ(run.Stdout, done.Console) << c.Fault;
    // The upload's cut-short end is warned of first; then the one failure.
    const std::size_t second = run.Stderr.find('\n') + 1;
    EXPECT_EQ(run.Stderr.rfind("orvanex: warning: WORK\\MYBBS.MSG (", 0), 0u) << run.Stderr;
    EXPECT_EQ(run.Stderr.compare(second, 9 + c.Line.size(), "orvanex: " + c.Line), 0)
        << c.Fault << ": " << run.Stderr;
    EXPECT_EQ(std::count(run.Stderr.begin(), run.Stderr.end(), '\n'), 2) << run.Stderr;
    EXPECT_TRUE(board.Get("WORK/MYBBS.MSG") == (c.Filtered ? done.Upload : upload)) << c.Fault;
    EXPECT_TRUE(board.Get("USERS.SYS") == (c.Stored ? done.Users : users)) << c.Fault;
    EXPECT_EQ(board.Get("ORVANEX.TXT"), c.Report) << c.Fault;
    EXPECT_FALSE(testing::FileExists(board.Node("WORK/MYBBS.!!!"))) << c.Fault;
    EXPECT_FALSE(testing::FileExists(board.Node("ORVANEX.$$$"))) << c.Fault;
  }
}

TEST(FailedSync, AControlFileThatCannotBeSyncedLeavesTheOldOne) {
  Board board(ORVANEX_FAULTY_BINARY);
  FillBoard(board);
  const auto run = board.Run(Args(false), {{"ORVANEX_FAULTS", "failsync:CONTROL.$$$"}});
  EXPECT_TRUE(EndsWithFarewell(run));
  EXPECT_EQ(
      run.Stderr.rfind(
          "orvanex: cannot write WORK\\CONTROL.$$$ (" + board.Node("WORK/CONTROL.$$$") + "): ", 0),
      0u)
      << run.Stderr;
  EXPECT_EQ(board.Get("WORK/CONTROL.DAT"), kOldControl);
  EXPECT_FALSE(testing::FileExists(board.Node("WORK/CONTROL.$$$")));
}

}  // namespace
}  // namespace orvanex
