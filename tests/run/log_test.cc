// The log (ORVANEX_LOG): every standard-error line of a run and a summary of
// what the door did, each a line of its own behind the time and the node
// folder, appended so that the nodes of a board can share one file.

#include <gtest/gtest.h>

#include <filesystem>

#include "run/run_log.h"
#include "settings/program_config.h"
#include "support/board_files.h"
#include "support/board_runner.h"
#include "support/temp_files.h"

namespace orvanex {
namespace {

using testing::Board;
using testing::Conference;
using testing::Message;
using testing::UserFields;

#ifdef _WIN32
// ReadLog and the standard-error test both split at exactly this string, so on Windows a line that
// ended in a lone LF would not count as ended.
constexpr const char* kLogLineEnd = "\r\n";
#else
constexpr const char* kLogLineEnd = "\n";
#endif

// A caller who may use conferences 0 to 7 but 5, with 1 and 7 selected.
void FillBoard(Board& board) {
  // The standard files go in first because the Puts below replace some of them; in the other order
  // the conference set and the caller the tests count on would be overwritten.
  testing::FillStandardBoard(board, "CD");
  board.Put("PCBOARD.DAT", testing::PcboardDat({{31, "CNAMES"}, {108, "7"}, {251, "MYBBS"}}));
  // Eight records, numbered 0 to 7. With 5 made not public, seven remain for this caller, which is
  // the "7 conferences" the packet summaries expect.
  std::vector<Conference> conferences(8, Conference{"CONF", true, 0});
  conferences[5].Public = false;
  board.Put("CNAMES.@@@", testing::NamesFile(conferences));
  // The caller's name is padded with three blanks and then ten NULs. The summaries expect "JOHN Q
  // PUBLIC:" with the colon right after the C, so padding that reached the log would fail them.
  board.Put("USERS.SYS",
            testing::UsersSys(UserFields{.CallerName = std::string("JOHN Q PUBLIC") +
                                                       std::string(3, ' ') + std::string(10, '\0'),
                                         .Selected = {1, 7}}));
  board.Put("WORK/CONTROL.DAT", testing::CrLf({"MY BBS"}));
}

// The log's lines, each without its time; a line that does not begin with
// the time fails the test.
std::vector<std::string> ReadLog(const std::string& path) {
  const std::string log = testing::ReadFile(path);
  std::vector<std::string> lines;
  const std::string end = kLogLineEnd;
  std::size_t start = 0;
  // Each pass takes the text from start up to the next line end, then moves start past that end.
  // What follows the last line end is not collected here; the check after the loop catches it.
  for (std::size_t at; (at = log.find(end, start)) != std::string::npos; start = at + end.size()) {
    const std::string line = log.substr(start, at - start);
    // YYYY-MM-DD HH:MM:SS FOLDER TEXT
    bool dated = line.size() > 20 && line[4] == '-' && line[7] == '-' && line[10] == ' ' &&
                 line[13] == ':' && line[16] == ':' && line[19] == ' ';
    // These are the fourteen digit positions of the date and time; the separators between them
    // were checked above. A line of 20 bytes or fewer has already made dated false, and the size
    // test in the loop keeps the index in range for it.
    for (const std::size_t digit : {0, 1, 2, 3, 5, 6, 8, 9, 11, 12, 14, 15, 17, 18}) {
      dated = dated && digit < line.size() && line[digit] >= '0' && line[digit] <= '9';
    }
    EXPECT_TRUE(dated) << line;
    // EXPECT_TRUE does not stop the test, so a line that is too short still arrives here. The min
    // keeps substr from throwing: a 5-byte line gives an empty text.
    lines.push_back(line.substr(std::min<std::size_t>(20, line.size())));
  }
  // start now stands just past the last line end, so it equals the log's size when nothing is left
  // over. An empty log passes too and gives no lines, which is why callers check the count or the
  // texts themselves.
  EXPECT_EQ(start, log.size()) << "a line without its end: " << log.substr(start);
  return lines;
}

// The texts of the lines, each checked to have been written in `folder`.
std::vector<std::string> Texts(const std::vector<std::string>& lines, const std::string& folder) {
  std::vector<std::string> texts;
  for (const std::string& line : lines) {
    // The blank is part of the comparison, so a folder whose name merely begins with the expected
    // one, such as NODE10 for NODE1, fails.
    EXPECT_EQ(line.compare(0, folder.size() + 1, folder + " "), 0) << line;
    texts.push_back(line.substr(std::min(line.size(), folder.size() + 1)));
  }
  return texts;
}

std::string NodeFolder(const Board& board) {
  // Separators at the end are taken off because the log is expected to name the folder without
  // them. The size test leaves a lone "/" in place.
  std::string folder = board.Node("");
  while (folder.size() > 1 && (folder.back() == '/' || folder.back() == '\\')) folder.pop_back();
  return folder;
}

TEST(Log, PacketModeSaysWhatItWroteAndListed) {
  Board board;
  FillBoard(board);
  // The relative log name is looked for in the node folder afterwards, so this also checks that it
  // is taken from the folder the door runs in.
  const auto run = board.Run({"WORK", "WORK\\FILES.LST"}, {{"ORVANEX_LOG", "orvanex.log"}});
  EXPECT_EQ(run.Stderr, "");
  // The whole vector is compared, so a second line in the log would fail the test as surely as a
  // wrong text.
  EXPECT_EQ(Texts(ReadLog(board.Node("orvanex.log")), NodeFolder(board)),
            std::vector<std::string>{"packet JOHN Q PUBLIC: CONTROL.DAT rewritten with 7 "
                                     "conferences; listed: WORK\\DOOR.ID"});
}

TEST(Log, ReplyModeSaysWhatBecameOfEachRequest) {
  Board board;
  FillBoard(board);
  // Four of the six messages are addressed to ORVANEX and are used up as requests, even the one
  // that is ignored. Those to All and Sysop remain, hence "2 messages kept" below.
  board.Put("WORK/MYBBS.MSG",
            testing::ReplyFile({Message{.To = "All"},
                                Message{.To = "ORVANEX", .Subject = "ADD", .MsgNumber = "3"},
                                Message{.To = "ORVANEX", .Subject = "DROP", .MsgNumber = "7"},
                                Message{.To = "ORVANEX", .Subject = "ADD", .MsgNumber = "5"},
                                Message{.To = "ORVANEX", .Subject = "HELLO", .MsgNumber = "2"},
                                Message{.To = "Sysop"}}));
  // This log lies outside the node folder, yet its lines must still carry the node's name; that is
  // what tells the nodes apart in a shared file.
  const std::string log = board.Root() + "/shared.log";
  const auto run = board.Run({"WORK", "WORK\\FILES.LST", "/I"}, {{"ORVANEX_LOG", log}});
  EXPECT_EQ(run.Stderr, "");
  const std::vector<std::string> texts = Texts(ReadLog(log), NodeFolder(board));
  ASSERT_EQ(texts.size(), 1u);
  // The summary is checked by a fixed beginning and a fixed end, leaving the wording of the
  // refusal between them open.
  const std::string start =
      "reply JOHN Q PUBLIC: WORK\\MYBBS.MSG: ADD 3 done, DROP 7 done, ADD 5 refused: ";
  EXPECT_EQ(texts[0].substr(0, start.size()), start) << texts[0];
  const std::string end = ", HELLO 2 ignored: no ADD or DROP; 2 messages kept";
  // Without this check a short text would make the subtraction below wrap around and substr throw;
  // it also keeps the two fixed parts from overlapping.
  ASSERT_GE(texts[0].size(), start.size() + end.size());
  EXPECT_EQ(texts[0].substr(texts[0].size() - end.size()), end) << texts[0];
  // The reason of the refusal is the inspect tool's for the same request.
  EXPECT_NE(texts[0].find("refused: not accessible"), std::string::npos) << texts[0];
}

TEST(Log, AUserFileThatTakesNoChangeLeavesTheReplyAsUploaded) {
  Board board;
  FillBoard(board);
  // A record size below the caller's record: the door writes nothing back.
  board.Put("USERS.SYS", testing::UsersSys(UserFields{.RecordSize = 217, .Selected = {1, 7}}));
  board.Put("WORK/MYBBS.MSG",
            testing::ReplyFile({Message{.To = "All"},
                                Message{.To = "ORVANEX", .Subject = "ADD", .MsgNumber = "3"}}));
  const auto run = board.Run({"WORK", "WORK\\FILES.LST", "/I"}, {{"ORVANEX_LOG", "orvanex.log"}});
  const std::vector<std::string> texts =
      Texts(ReadLog(board.Node("orvanex.log")), NodeFolder(board));
  // back() on an empty vector is undefined, so the test has to stop here when nothing was logged.
  ASSERT_FALSE(texts.empty()) << run.Stderr;
  // The last text is taken because standard-error lines come before the summary in the log.
  EXPECT_EQ(texts.back(),
            "reply JOHN Q PUBLIC: WORK\\MYBBS.MSG: ADD 3 not stored; 1 message kept; USERS.SYS "
            "not written, so no change was stored; the reply left as uploaded, its control "
            "messages still in it (the board will post them)");
}

// The upload that keeps its control messages, though USERS.SYS took them,
// is named with the filtered copy that could not take its place.
TEST(Log, AReplyThatCouldNotBeReplacedIsSaidToKeepItsControlMessages) {
  const std::string kept =
      "reply JOHN Q PUBLIC: WORK\\MYBBS.MSG: ADD 3 done; 1 message kept; the reply left as "
      "uploaded, its control messages still in it (the board will post them): its filtered copy "
      "WORK\\MYBBS.!!! could not ";
  // The third case injects no fault into the same faulty binary, showing that the longer summary
  // comes from the faults and not from that build.
  const struct {
    const char* Fault;
    std::string Summary;
  } cases[] = {
      {"failcreate:MYBBS.!!!", kept + "be written"},
      {"failrename:MYBBS.MSG", kept + "take its place"},
      {"", "reply JOHN Q PUBLIC: WORK\\MYBBS.MSG: ADD 3 done; 1 message kept"},
  };
  for (const auto& c : cases) {
    Board board(ORVANEX_FAULTY_BINARY);
    FillBoard(board);
    board.Put("WORK/MYBBS.MSG",
              testing::ReplyFile({Message{.To = "All"},
                                  Message{.To = "ORVANEX", .Subject = "ADD", .MsgNumber = "3"}}));
    const auto run = board.Run({"WORK", "WORK\\FILES.LST", "/I"},
                               {{"ORVANEX_LOG", "orvanex.log"}, {"ORVANEX_FAULTS", c.Fault}});
    const std::vector<std::string> texts =
        Texts(ReadLog(board.Node("orvanex.log")), NodeFolder(board));
    ASSERT_FALSE(texts.empty()) << c.Fault << ": " << run.Stderr;
    EXPECT_EQ(texts.back(), c.Summary) << c.Fault;
  }
}

// A caller's name with a line end in it cannot forge a line of the log.
TEST(Log, ControlBytesOfABoardFileAreEscaped) {
  Board board;
  FillBoard(board);
  board.Put("USERS.SYS",
            testing::UsersSys(UserFields{.CallerName = "EVE\n2026-01-01 00:00:00 X",  // 25 bytes
                                         .Selected = {1, 7}}));
  board.Run({"WORK", "WORK\\FILES.LST"}, {{"ORVANEX_LOG", "orvanex.log"}});
  // A raw line feed would leave a second line starting with "2026-01-01 00:00:00 ", which passes
  // ReadLog's time check where lines end in LF. The escape turns that byte into the four
  // characters \x0a and keeps everything in one line.
  EXPECT_EQ(Texts(ReadLog(board.Node("orvanex.log")), NodeFolder(board)),
            std::vector<std::string>{"packet EVE\\x0a2026-01-01 00:00:00 X: "
                                     "CONTROL.DAT rewritten with 7 conferences; listed: "
                                     "WORK\\DOOR.ID"});
}

TEST(Log, PacketModeSaysWhatItCouldNotCopyWithoutTheNamesFile) {
  const struct {
    const char* Options;
    std::string Tail;
  } cases[] = {
      {"CNB",
       "; the news file and the bulletins not copied: their names come from the "
       "conference names file"},
      {"FB",
       "; the news file and the bulletins not copied: their names come from the "
       "conference names file"},
      {"N", "; the news file not copied: its name comes from the conference names file"},
      {"F", "; the news file not copied: its name comes from the conference names file"},
      {"B", "; the bulletins not copied: their list's name comes from the conference names file"},
      {"CDWG", ""},
  };
  for (const auto& c : cases) {
    ProgramConfiguration config;
    config.PacketOptions = c.Options;
    // Here the names file is absent. N and F each bring in the news file and B the bulletins, so
    // "FB" gives the same tail as "CNB", while C, D, W and G add nothing.
    EXPECT_EQ(UncopiedWithoutNames(config, false), c.Tail) << c.Options;
    EXPECT_EQ(UncopiedWithoutNames(config, true), "") << c.Options;
  }
}

TEST(Log, EachStandardErrorLineGoesToTheLogThenTheSummary) {
  struct Case {
    const char* What;
    bool Reply;
    std::string Summary;
  };
  const Case cases[] = {
      {"packet", false,
       "packet JOHN Q PUBLIC: CONTROL.DAT left as the board wrote it; listed: WORK\\DOOR.ID"},
      {"reply", true,
       "reply JOHN Q PUBLIC: WORK\\MYBBS.MSG: control messages left in the reply (no "
       "conference names file)"},
  };
  for (const auto& c : cases) {
    Board board;
    FillBoard(board);
    std::filesystem::remove(board.Node("CNAMES.@@@"));
    std::vector<std::string> args = {"WORK", "WORK\\FILES.LST"};
    if (c.Reply) args.push_back("/I");
    const auto run = board.Run(args, {{"ORVANEX_LOG", "orvanex.log"}});
    std::vector<std::string> expected;
    std::size_t start = 0;
    // The expected lines are taken from what the run itself printed, so the system's own wording
    // of the error need not be known here.
    for (std::size_t at; (at = run.Stderr.find(kLogLineEnd, start)) != std::string::npos;
         start = at + std::string(kLogLineEnd).size()) {
      expected.push_back(run.Stderr.substr(start, at - start));
    }
    ASSERT_EQ(expected.size(), 2u) << c.What << ": " << run.Stderr;  // the open, then its meaning
    expected.push_back(c.Summary);
    EXPECT_EQ(Texts(ReadLog(board.Node("orvanex.log")), NodeFolder(board)), expected) << c.What;
  }
}

TEST(Log, RunsAppendAndAStoppedRunSaysWhere) {
  Board board;
  FillBoard(board);
  board.Run({"WORK", "WORK\\FILES.LST"}, {{"ORVANEX_LOG", "orvanex.log"}});
  std::filesystem::remove(board.Node("PCBOARD.SYS"));
  const auto stopped =
      board.Run({"WORK", "WORK\\FILES.LST", "/I"}, {{"ORVANEX_LOG", "orvanex.log"}});
  std::filesystem::remove(board.Node("USERS.SYS"));
  board.Put("PCBOARD.SYS", testing::PcboardSys({}));
  board.Run({"WORK", "WORK\\FILES.LST"}, {{"ORVANEX_LOG", "orvanex.log"}});
  const std::vector<std::string> texts =
      Texts(ReadLog(board.Node("orvanex.log")), NodeFolder(board));
  // One line from the complete run, then two from each stopped run: its standard-error line and
  // its summary.
  ASSERT_EQ(texts.size(), 5u);
  EXPECT_EQ(texts[0].substr(0, 21), "packet JOHN Q PUBLIC:");
  EXPECT_EQ(texts[1].substr(0, 28), "orvanex: cannot open PCBOARD");  // standard error's line
  // The run stopped before any caller's name was read, so a dash stands in its place.
  EXPECT_EQ(texts[2], "reply -: stopped: PCBOARD.SYS not found");
  EXPECT_EQ(texts[3].substr(0, 28), "orvanex: cannot open USERS.S");
  EXPECT_EQ(texts[4], "packet JOHN Q PUBLIC: stopped: USERS.SYS not found");  // PCBOARD.SYS's
  EXPECT_EQ(stopped.ExitCode, 0);
}

TEST(Log, ALogThatCannotBeOpenedIsSaidAndChangesNothingElse) {
  Board board;
  FillBoard(board);
  const auto plain = board.Run({"WORK", "WORK\\FILES.LST"});
  std::filesystem::create_directories(board.Node("LOGS"));
  // The first run rewrote files of the board, so they are put back to give both runs the same
  // input before their consoles are compared.
  FillBoard(board);
  const auto run = board.Run({"WORK", "WORK\\FILES.LST"}, {{"ORVANEX_LOG", "LOGS"}});
  EXPECT_EQ(run.Stdout, plain.Stdout);
  EXPECT_EQ(run.ExitCode, 0);
  const std::string line = "orvanex: cannot write ORVANEX_LOG (" + board.Node("LOGS") + "): ";
  EXPECT_EQ(run.Stderr.substr(0, line.size()), line) << run.Stderr;
  EXPECT_TRUE(std::filesystem::is_directory(board.Node("LOGS")));
}

#ifndef _WIN32
// Where the drives are mapped, ORVANEX_LOG takes a host path: a DOS name, as a
// board's batch file sets it, is said and makes no file of that name.
TEST(Log, ADosNameIsRefusedWhereDrivesAreMapped) {
  Board board;
  FillBoard(board);
  const auto plain = board.Run({"WORK", "WORK\\FILES.LST"});
  FillBoard(board);
  const auto before = testing::ListFolder(board.Node(""));
  const auto run =
      board.Run({"WORK", "WORK\\FILES.LST"}, {{"ORVANEX_LOG", "C:\\PCB\\ORVANEX.LOG"}});
  EXPECT_EQ(run.Stdout, plain.Stdout);
  EXPECT_EQ(run.Stderr,
            "orvanex: ORVANEX_LOG (C:\\PCB\\ORVANEX.LOG) is a DOS name; it takes a host path, so "
            "no log is written\n");
  // On a POSIX host backslashes are ordinary characters in a file name, so opening this name as it
  // stands would add an entry to the node folder.
  EXPECT_EQ(testing::ListFolder(board.Node("")), before);
}
#endif

TEST(Log, HelpVersionAndAnEmptyNameWriteNoLog) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--help"}, std::vector<std::string>{"--version"}}) {
    Board board;
    FillBoard(board);
    board.Run(args, {{"ORVANEX_LOG", "orvanex.log"}});
    EXPECT_FALSE(testing::FileExists(board.Node("orvanex.log"))) << args[0];
  }
  Board board;
  FillBoard(board);
  const auto before = testing::ListFolder(board.Node(""));
  const auto run = board.Run({"WORK", "WORK\\FILES.LST"}, {{"ORVANEX_LOG", ""}});
  EXPECT_EQ(run.Stderr, "");
  std::vector<std::string> after = testing::ListFolder(board.Node(""));
  // ListFolder does not descend, so what the run writes inside WORK leaves the listing unchanged,
  // while a log created beside the node's files would show.
  EXPECT_EQ(after, before);
}

}  // namespace
}  // namespace orvanex
