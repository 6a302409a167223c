// Faults of the system injected under whole-program runs (the test build of
// the program fails the named calls), and what survives each.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <thread>

#include "platform/host.h"
#include "run/run.h"
#include "support/board_files.h"
#include "support/board_runner.h"
#include "support/faulty_host.h"
#include "support/temp_files.h"
#include "support/test_context.h"

namespace orvanex {
namespace {

using testing::Board;
using testing::Conference;
using testing::Message;
using testing::UserFields;

using testing::kFarewell;

const std::string kEnd = testing::kErrorLineEnd;

const UserFields kCaller{.Selected = {1}};

// A board whose caller may use conferences 0 to 3, with an upload that adds 2.
void FillBoard(Board& board, const std::string& options = "CDWG") {
  testing::FillStandardBoard(board, options);
  board.Put("PCBOARD.DAT", testing::PcboardDat({{31, "CNAMES"},
                                                {36, "GEN\\WELCOME"},
                                                {47, "GEN\\GOODBYE"},
                                                {108, "3"},
                                                {251, "MYBBS"}}));
  board.Put("CNAMES.@@@",
            testing::NamesFile(std::vector<Conference>(4, Conference{"CONF", true, 0})));
  board.Put("USERS.SYS", testing::UsersSys(kCaller));
  board.Put("WORK/MYBBS.MSG",
            testing::ReplyFile({Message{.To = "All", .TextBlocks = 40},
                                Message{.To = "ORVANEX", .Subject = "ADD", .MsgNumber = "2"},
                                Message{.To = "Sysop", .TextBlocks = 3000}}));
  board.Put("WORK/CONTROL.DAT", testing::CrLf({"OLD", "CONTROL", "FILE"}));
  board.Put("GEN/WELCOME", std::string(200000, 'w'));
  board.Put("GEN/GOODBYE", "goodbye");
}

testing::RunResult RunWith(const Board& board, const std::string& faults, bool reply) {
  std::vector<std::string> args = {"WORK", "WORK\\FILES.LST"};
  if (reply) args.push_back("/I");
  return board.Run(args, {{"ORVANEX_FAULTS", faults}});
}

void ExpectFarewell(const testing::RunResult& run) {
  EXPECT_EQ(run.ExitCode, 0);
  ASSERT_GE(run.Stdout.size(), kFarewell.size());
  EXPECT_EQ(run.Stdout.substr(run.Stdout.size() - kFarewell.size()), kFarewell);
}

std::string SelectedByte(const Board& board) {
  return board.Get("USERS.SYS").substr(testing::SelectedBitsOffset(kCaller), 1);
}

// A run with the log kept in node/orvanex.log; gives the log's last line,
// the run's summary.
std::string SummaryOf(const Board& board) {
  const std::string log = board.Get("orvanex.log");
  const std::size_t end = log.find_last_not_of("\r\n");
  const std::size_t start = log.rfind('\n', end);
  return log.substr(start == std::string::npos ? 0 : start + 1, end + 1 - (start + 1));
}

testing::RunResult RunLogged(const Board& board, const std::string& faults, bool reply) {
  std::vector<std::string> args = {"WORK", "WORK\\FILES.LST"};
  if (reply) args.push_back("/I");
  return board.Run(args, {{"ORVANEX_FAULTS", faults}, {"ORVANEX_LOG", "orvanex.log"}});
}

bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// USERS.SYS takes the caller's record and then the selection, each in one
// write: when either is stored short, nothing says the changes were made. The
// upload keeps the requests, no report is left, and the log says so.
TEST(Faults, AShortWriteOfTheUserFileKeepsTheRequestsInTheUpload) {
  const std::pair<const char*, const char*> cases[] = {
      {"shortwrite:USERS.SYS:1", "stored 129 of 258 bytes"},  // the header and the record
      {"shortwrite:USERS.SYS:2", "stored 2 of 5 bytes"},      // the selection
  };
  for (const auto& [fault, words] : cases) {
    Board board(ORVANEX_FAULTY_BINARY);
    FillBoard(board);
    const std::string upload = board.Get("WORK/MYBBS.MSG");
    const auto run = RunLogged(board, fault, true);
    ExpectFarewell(run);
    EXPECT_TRUE(board.Get("WORK/MYBBS.MSG") == upload) << fault;
    EXPECT_FALSE(testing::FileExists(board.Node("WORK/MYBBS.!!!"))) << fault;
    EXPECT_FALSE(testing::FileExists(board.Node("ORVANEX.TXT"))) << fault;
    EXPECT_NE(run.Stderr.find("orvanex: cannot write USERS.SYS (" + board.Node("USERS.SYS") +
                              "): " + words + kEnd),
              std::string::npos)
        << fault << run.Stderr;
    EXPECT_TRUE(EndsWith(SummaryOf(board),
                         "ADD 2 not stored; 2 messages kept; USERS.SYS not written, so no "
                         "change was stored; the reply left as uploaded, its control messages "
                         "still in it (the board will post them)"))
        << fault << ": " << SummaryOf(board);
  }
}

// The new CONTROL.DAT cannot take the old one's place: the old one stays, the
// new one goes, and the log says the control file was not written.
TEST(Faults, AFailedRenameOverTheControlFileKeepsTheOldOneAndTheLogSaysSo) {
  Board board(ORVANEX_FAULTY_BINARY);
  FillBoard(board);
  const auto run = RunLogged(board, "failrename:CONTROL.DAT", false);
  ExpectFarewell(run);
  EXPECT_EQ(board.Get("WORK/CONTROL.DAT"), testing::CrLf({"OLD", "CONTROL", "FILE"}));
  EXPECT_FALSE(testing::FileExists(board.Node("WORK/CONTROL.$$$")));
  EXPECT_EQ(
      run.Stderr.rfind(
          "orvanex: cannot write WORK\\CONTROL.DAT (" + board.Node("WORK/CONTROL.DAT") + "): ", 0),
      0u)
      << run.Stderr;
  EXPECT_NE(SummaryOf(board).find(": CONTROL.DAT not written; listed:"), std::string::npos)
      << SummaryOf(board);
}

// The messages before the first control message are read again as the copy
// starts, far enough back that the read window must go to the disk for them.
// Should the first one's header then be damaged, or say its message reaches
// into the control message or past the end of the file, the copy is not
// trusted: the upload stays as it is, and the selection is still saved.
TEST(Faults, AHeaderDamagedBeforeTheFirstControlMessageIsReadAgainLeavesTheUpload) {
  const std::vector<Message> messages = {
      Message{.To = "All", .TextBlocks = 3000},
      Message{.To = "ORVANEX", .Subject = "ADD", .MsgNumber = "2"}};
  // The first message is blocks 2 to 3002; the control message starts at 3003.
  for (const char* count : {"     0", "    -1", "  3002", "  9999"}) {
    Board board(ORVANEX_FAULTY_BINARY);
    FillBoard(board);
    board.Put("WORK/MYBBS.MSG", testing::ReplyFile(messages));
    std::string changed = testing::ReplyFile(messages);
    changed.replace(128 + 116, 6, count);
    bool sawPause = false;
    std::thread other([&] {
      const std::string marker = board.Node("WORK/MYBBS.!!!.pause");
      for (int wait = 0; wait < 1000 && !testing::FileExists(marker); ++wait) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
      sawPause = testing::FileExists(marker);
      std::fstream file(board.Node("WORK/MYBBS.MSG"),
                        std::ios::in | std::ios::out | std::ios::binary);
      file.seekp(128 + 116);
      file.write(count, 6);
      file.close();
      std::filesystem::remove(marker);
    });
    const auto run = RunWith(board, "pause:MYBBS.!!!", true);
    other.join();
    ASSERT_TRUE(sawPause) << count << ": the program never paused before the copy";
    ExpectFarewell(run);
    EXPECT_TRUE(board.Get("WORK/MYBBS.MSG") == changed) << count;
    EXPECT_FALSE(testing::FileExists(board.Node("WORK/MYBBS.!!!"))) << count;
    EXPECT_NE(run.Stderr.find("the reply file changed while it was read"), std::string::npos)
        << count << run.Stderr;
    EXPECT_EQ(SelectedByte(board), "\x06") << count;
  }
}

TEST(Faults, AFailedRenameLeavesTheUploadAsItWas) {
  Board board(ORVANEX_FAULTY_BINARY);
  FillBoard(board);
  const std::string upload = board.Get("WORK/MYBBS.MSG");
  const auto run = RunWith(board, "failrename:MYBBS.MSG", true);
  ExpectFarewell(run);
  EXPECT_TRUE(board.Get("WORK/MYBBS.MSG") == upload);  // survives: the caller's upload
  EXPECT_EQ(SelectedByte(board), "\x06");              // the selection is still saved
}

// The one line said is the first failure's, in its words: nothing after it
// is written.
TEST(Faults, AShortWriteOfTheTemporaryReplyLeavesTheUploadAsItWas) {
  const std::pair<const char*, const char*> cases[] = {
      {"1", "stored 2688 of 5376 bytes"},      // the first piece
      {"2", "stored 128256 of 256512 bytes"},  // a later one
  };
  for (const auto& [when, words] : cases) {
    Board board(ORVANEX_FAULTY_BINARY);
    FillBoard(board);
    const std::string upload = board.Get("WORK/MYBBS.MSG");
    const auto run = RunWith(board, std::string("shortwrite:MYBBS.!!!:") + when, true);
    ExpectFarewell(run);
    EXPECT_TRUE(board.Get("WORK/MYBBS.MSG") == upload) << when;  // survives: the upload, whole
    EXPECT_FALSE(testing::FileExists(board.Node("WORK/MYBBS.!!!"))) << when;
    EXPECT_EQ(run.Stderr, "orvanex: cannot write WORK\\MYBBS.!!! (" + board.Node("WORK/MYBBS.!!!") +
                              "): " + words + kEnd)
        << when;
  }
}

TEST(Faults, AFailedCreateOfTheTemporaryReplyLeavesTheUploadAsItWas) {
  Board board(ORVANEX_FAULTY_BINARY);
  FillBoard(board);
  const std::string upload = board.Get("WORK/MYBBS.MSG");
  ExpectFarewell(RunWith(board, "failcreate:MYBBS.!!!", true));
  EXPECT_TRUE(board.Get("WORK/MYBBS.MSG") == upload);
}

// The temporary reply file is made at the first control message: when it
// cannot be made then, or its first piece is stored short, the upload stays
// whole, the report stays, and the selection is still saved.
TEST(Faults, AFailureAtTheFirstControlMessageKeepsTheUploadAndSavesTheSelection) {
  const Message add2{.To = "ORVANEX", .Subject = "ADD", .MsgNumber = "2"};
  const std::vector<Message> early = {Message{.To = "All"}, add2,
                                      Message{.To = "Sysop", .TextBlocks = 3000}};
  const std::vector<Message> late = {Message{.To = "All", .TextBlocks = 3000},
                                     Message{.To = "Sysop", .TextBlocks = 40}, add2};
  for (const auto& [where, messages] : {std::pair{"early", early}, std::pair{"late", late}}) {
    for (const char* fault : {"failcreate:MYBBS.!!!", "shortwrite:MYBBS.!!!:1"}) {
      Board board(ORVANEX_FAULTY_BINARY);
      FillBoard(board);
      const std::string upload = testing::ReplyFile(messages);
      board.Put("WORK/MYBBS.MSG", upload);
      const auto run = RunWith(board, fault, true);
      ExpectFarewell(run);
      EXPECT_TRUE(board.Get("WORK/MYBBS.MSG") == upload) << where << " " << fault;
      EXPECT_FALSE(testing::FileExists(board.Node("WORK/MYBBS.!!!"))) << where << " " << fault;
      EXPECT_EQ(board.Get("ORVANEX.TXT"), "Added Conference 2 \r\n") << where << " " << fault;
      EXPECT_EQ(SelectedByte(board), "\x06") << where << " " << fault;
    }
  }
}

TEST(Faults, AVanishedUserFileIsNotMadeAgainAndTheUploadStays) {
  Board board(ORVANEX_FAULTY_BINARY);
  FillBoard(board);
  board.Put("ORVANEX.TXT", "the previous caller's report\r\n");
  const std::string upload = board.Get("WORK/MYBBS.MSG");
  // The second open of USERS.SYS for writing is the write-back.
  const auto run = RunWith(board, "vanish:USERS.SYS:2", true);
  ExpectFarewell(run);
  EXPECT_NE(run.Stdout.find("Writing USERS.SYS\r\n"), std::string::npos);
  EXPECT_FALSE(testing::FileExists(board.Node("USERS.SYS")));  // no half-made user file
  // The selection was not stored: the caller's requests stay in the upload,
  // and no report says otherwise.
  EXPECT_TRUE(board.Get("WORK/MYBBS.MSG") == upload);
  EXPECT_FALSE(testing::FileExists(board.Node("WORK/MYBBS.!!!")));
  EXPECT_FALSE(testing::FileExists(board.Node("ORVANEX.TXT")));
  EXPECT_FALSE(testing::FileExists(board.Node("ORVANEX.$$$")));
  EXPECT_EQ(
      run.Stderr.rfind("orvanex: cannot write USERS.SYS (" + board.Node("USERS.SYS") + "): ", 0),
      0u)
      << run.Stderr;
}

TEST(Faults, AShortWriteOfTheControlFileLeavesTheOldOneIntact) {
  Board board(ORVANEX_FAULTY_BINARY);
  FillBoard(board);
  ExpectFarewell(RunWith(board, "shortwrite:CONTROL.$$$", false));
  EXPECT_EQ(board.Get("WORK/CONTROL.DAT"), testing::CrLf({"OLD", "CONTROL", "FILE"}));
  EXPECT_FALSE(testing::FileExists(board.Node("WORK/CONTROL.$$$")));
}

TEST(Faults, AFailedCreateOfTheControlFileLeavesTheOldOneIntact) {
  Board board(ORVANEX_FAULTY_BINARY);
  FillBoard(board);
  ExpectFarewell(RunWith(board, "failcreate:CONTROL.$$$", false));
  EXPECT_EQ(board.Get("WORK/CONTROL.DAT"), testing::CrLf({"OLD", "CONTROL", "FILE"}));
}

TEST(Faults, AShortWriteDuringACopyDeletesItAndListsNothing) {
  for (const char* when : {"1", "3"}) {
    Board board(ORVANEX_FAULTY_BINARY);
    FillBoard(board);
    const auto run = RunWith(board, std::string("shortwrite:WELCOME:") + when, false);
    ExpectFarewell(run);
    EXPECT_NE(run.Stdout.find("Copying Files ... GOODBYE ... \r\n"), std::string::npos)
        << run.Stdout;
    EXPECT_FALSE(testing::FileExists(board.Node("WORK/WELCOME"))) << when;
    EXPECT_EQ(board.Get("WORK/FILES.LST"), "WORK\\DOOR.ID\r\nWORK\\GOODBYE\r\n") << when;
    // How much was stored depends on the pieces the system copies in.
    const std::string head =
        "orvanex: cannot write WORK\\WELCOME (" + board.Node("WORK/WELCOME") + "): stored ";
    const std::string tail = " of 200000 bytes" + kEnd;
    EXPECT_EQ(run.Stderr.substr(0, head.size()), head) << run.Stderr;
    ASSERT_GT(run.Stderr.size(), head.size() + tail.size()) << run.Stderr;
    EXPECT_EQ(run.Stderr.substr(run.Stderr.size() - tail.size()), tail) << run.Stderr;
  }
}

TEST(Faults, ADoorIdThatCannotBeWrittenIsNotListed) {
  const struct {
    const char* Fault;
    std::string Reason;  // empty: the system's message
  } cases[] = {
      {"failcreate:DOOR.ID", ""},
      {"shortwrite:DOOR.ID", "stored 58 of 117 bytes"},
  };
  for (const auto& c : cases) {
    Board board(ORVANEX_FAULTY_BINARY);
    FillBoard(board);
    const auto run = RunWith(board, c.Fault, false);
    ExpectFarewell(run);
    EXPECT_EQ(board.Get("WORK/FILES.LST"), "WORK\\WELCOME\r\nWORK\\GOODBYE\r\n") << c.Fault;
    const std::string head =
        "orvanex: cannot write WORK\\DOOR.ID (" + board.Node("WORK/DOOR.ID") + "): ";
    EXPECT_EQ(run.Stderr.substr(0, head.size()), head) << run.Stderr;
    if (c.Reason.empty()) {
      EXPECT_GT(run.Stderr.size(), head.size() + kEnd.size()) << "no reason: " << run.Stderr;
    } else {
      EXPECT_EQ(run.Stderr, head + c.Reason + kEnd);
    }
  }
}

TEST(Faults, AFileListThatCannotBeWrittenIsSaidOnce) {
  Board board(ORVANEX_FAULTY_BINARY);
  FillBoard(board);
  board.Put("WORK/FILES.LST", "");
  const auto run = RunWith(board, "shortwrite:FILES.LST", false);
  ExpectFarewell(run);
  // Each of the three lines is stored by half; the first short write is said.
  EXPECT_EQ(run.Stderr, "orvanex: cannot write WORK\\FILES.LST (" + board.Node("WORK/FILES.LST") +
                            "): stored 7 of 14 bytes" + kEnd);
}

TEST(Faults, AReadOnlyDestinationIsNotReplacedNorListed) {
  Board board;
  FillBoard(board);
  board.Put("WORK/WELCOME", "the board's own");
  std::filesystem::permissions(board.Node("WORK/WELCOME"), std::filesystem::perms::owner_read);
  const auto run = board.Run({"WORK", "WORK\\FILES.LST"});
  ExpectFarewell(run);
  EXPECT_EQ(run.Stderr, "orvanex: cannot write WORK\\WELCOME (" + board.Node("WORK/WELCOME") +
                            "): a read-only file of that name" + kEnd);
  EXPECT_EQ(board.Get("WORK/WELCOME"), "the board's own");
  EXPECT_EQ(board.Get("WORK/FILES.LST"), "WORK\\DOOR.ID\r\nWORK\\GOODBYE\r\n");
}

// --- The wrapper host in the test's own process ---------------------------

TEST(FaultyHost, TakesTheKindsItKnowsAndRefusesEveryOtherItem) {
  struct Case {
    const char* Text;
    bool Taken;
    int From;  // of the last item, when taken
  };
  const Case cases[] = {
      {"", true, 0},
      {"failsync:WORK", true, 1},
      {"shortwrite:X;failrename:CONTROL.DAT:3", true, 3},
      {"powerloss::1", true, 1},
      {"failsink:WORK", false, 0},  // a misspelt kind never passes for no fault
      {"failsync", false, 0},
      {"failsync:X:0", false, 0},
      {"failsync:X:2x", false, 0},
  };
  for (const Case& c : cases) {
    std::string why;
    const auto faults = testing::ParseFaults(c.Text, why);
    EXPECT_EQ(faults.has_value(), c.Taken) << c.Text;
    if (!faults) {
      EXPECT_NE(why, "") << c.Text;
    } else if (!faults->empty()) {
      EXPECT_EQ(faults->back().From, c.From) << c.Text;
    }
  }
}

struct PowerLost {};

// Runs the door on `board` in this process, over the system's host wrapped to
// fail as `faultText` says; a power loss ends the run with PowerLost.
testing::RunResult RunInProcess(const host::Context& cx, const Board& board,
                                const std::string& faultText,
                                const std::vector<std::string>& args) {
  std::string why;
  auto faults = testing::ParseFaults(faultText, why);
  if (!faults) throw std::runtime_error(why);
  testing::FaultyHost faulty(host::SystemHost(), *faults, "", [] { throw PowerLost{}; });
  host::Diagnostics diagnostics(faulty);
  testing::RunResult result;
  ::testing::internal::CaptureStderr();
  result.Stdout = testing::CaptureConsole(cx, board.Node(""), [&] {
    const host::Context cx{faulty, diagnostics};
    std::string tail;
    for (const std::string& arg : args) tail += (tail.empty() ? "" : " ") + arg;
    try {
      result.ExitCode = Run(cx, tail, host::HostPath(board.Program()));
    } catch (const PowerLost&) {
      result.ExitCode = 99;
    }
  });
  result.Stderr = ::testing::internal::GetCapturedStderr();
  faulty.EndRun();
  return result;
}

TEST(FaultyHost, AFailedRenameOverTheControlFileInTheTestsOwnProcess) {
  const orvanex::testing::TestContext cx;
  Board board;
  FillBoard(board);
  const auto run = RunInProcess(cx, board, "failrename:CONTROL.DAT", {"WORK", "WORK\\FILES.LST"});
  ExpectFarewell(run);
  EXPECT_EQ(board.Get("WORK/CONTROL.DAT"), testing::CrLf({"OLD", "CONTROL", "FILE"}));
  EXPECT_FALSE(testing::FileExists(board.Node("WORK/CONTROL.$$$")));
  EXPECT_NE(run.Stderr.find("cannot write WORK\\CONTROL.DAT ("), std::string::npos) << run.Stderr;
}

TEST(FaultyHost, APowerLossInTheTestsOwnProcessLeavesTheOldControlFile) {
  const orvanex::testing::TestContext cx;
  Board board;
  FillBoard(board);
  // The first change of the disk is the create of CONTROL.$$$.
  const auto run = RunInProcess(cx, board, "powerloss::1", {"WORK", "WORK\\FILES.LST"});
  EXPECT_EQ(run.ExitCode, 99);
  EXPECT_EQ(board.Get("WORK/CONTROL.DAT"), testing::CrLf({"OLD", "CONTROL", "FILE"}));
  EXPECT_FALSE(testing::FileExists(board.Node("WORK/CONTROL.$$$")));
}

}  // namespace
}  // namespace orvanex
