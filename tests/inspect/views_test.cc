// orvanex-inspect's views as whole outputs, text and --json parsed, on small
// boards built for the cases where a view could show the wrong thing.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "support/board_files.h"
#include "support/board_runner.h"
#include "support/json.h"
#include "support/temp_files.h"

namespace orvanex {
namespace {

using testing::Conference;
using testing::JsonValue;
using testing::Message;
using testing::RunResult;
using testing::TempDir;

#ifdef _WIN32
// The tool ends its lines as the host does, so expected texts are written with plain newlines and
// pass through Host before a comparison.
const std::string kEnd = "\r\n";
#else
const std::string kEnd = "\n";
#endif

// The text with "\n" as the host ends lines.
std::string Host(const std::string& text) {
  // Turns each newline into kEnd and leaves the rest alone. A CR LF already in the text would get
  // a second CR on Windows, so expected texts hold newlines alone.
  std::string out;
  for (char c : text) {
    if (c == '\n') {
      out += kEnd;
    } else {
      out += c;
    }
  }
  return out;
}

// Runs the tool from where it was built, with folder as the current folder, so that file arguments
// can be bare names and come back as bare names in the warnings. Tests that also set the
// environment call RunProcess directly.
RunResult Inspect(const std::string& folder, const std::vector<std::string>& args) {
  return testing::RunProcess(ORVANEX_INSPECT, args, folder);
}

// The numbers of a JSON array.
std::vector<std::int64_t> Numbers(const JsonValue& array) {
  // Keeps the order of the array, so comparing the result checks the order of the conferences as
  // well as which ones are there.
  std::vector<std::int64_t> numbers;
  for (const JsonValue& item : array.Items) numbers.push_back(item.Int());
  return numbers;
}

// A file of no bytes is a finding and not a failure: the view prints its fields as zeros and
// blanks with exit code 0, and the warning on standard error carries the reasons.
TEST(InspectViews, AnEmptyUserFileShowsZerosAndSaysWhyItDoesNotFit) {
  TempDir dir;
  testing::WriteFile(dir / "EMPTY.SYS", "");
  const RunResult run = Inspect(dir.Path(), {"users", "EMPTY.SYS"});
  EXPECT_EQ(run.ExitCode, 0);
  EXPECT_EQ(run.Stdout, Host("record size             0\n"
                             "conference count        0\n"
                             "bit field size          0\n"
                             "bit fields at           40\n"
                             "updated flag            0\n"
                             "caller name             \n"
                             "city                    \n"
                             "business phone          \n"
                             "home phone              \n"
                             "last call date          00-00-00 (no date)\n"
                             "last call time          \n"
                             "user flags              0\n"
                             "security level          0\n"
                             "expiry date             00-00-00 (no date)\n"
                             "registration expired    false\n"
                             "expiry decided          without PCBOARD.DAT: as a board without "
                             "subscription mode\n"
                             "expired security level  0\n"
                             "times on                0\n"
                             "page length             0\n"
                             "last conference         0\n"
                             "uploads                 0\n"
                             "downloads               0\n"
                             "bytes downloaded today  0\n"
                             "total download bytes    0\n"
                             "total upload bytes      0\n"
                             "registered in           (none)\n"
                             "expired in              (none)\n"
                             "selected                (none)\n"));
  // One warning joins three findings: the missing bytes, the record size and the bit field size.
  // The 258 bytes are the header's 40 and the smallest record, 218.
  EXPECT_EQ(run.Stderr,
            Host("orvanex-inspect: warning: EMPTY.SYS does not fit its header: the file holds 0 "
                 "bytes, fewer than the 258 of its header and the caller's record; its record "
                 "size 0 is below 218; its bit field size is 0\n"));
}

// In JSON a date is the full date, null for none, with the day number
// beside it, and a bit field the list of its conferences; the text says the
// same in words.
TEST(InspectViews, UsersGiveDatesAndBitFieldsAsDataInJson) {
  TempDir dir;
  // Two bytes of bit field cover 16 conferences, so 0 and 15 are its first and last bits and 9
  // lies in the second byte. Conference 3 is expired without being registered, which keeps those
  // two lists apart. Day 46375 is 2026-12-20 when 1900-01-01 is day 1.
  testing::WriteFile(dir / "USERS.SYS", testing::UsersSys({.ConferenceCount = 16,
                                                           .BitFieldSize = 2,
                                                           .LastCallDate = 46375,
                                                           .Registered = {},
                                                           .Expired = {3},
                                                           .Selected = {0, 9, 15}}));
  const RunResult json = Inspect(dir.Path(), {"--json", "users", "USERS.SYS"});
  EXPECT_EQ(json.ExitCode, 0);
  // Compared unparsed, which fixes the names and the order of the fields as well. An empty list is
  // [] here and (none) in the text, and an expiry day of 0 gives a null date with the 0 kept
  // beside it.
  EXPECT_EQ(
      json.Stdout,
      Host("{\"summary\": {\"recordSize\": 218, \"conferenceCount\": 16, \"bitFieldSize\": 2, "
           "\"bitFieldsAt\": 322, \"updatedFlag\": 0, \"callerName\": \"JOHN Q PUBLIC\", "
           "\"city\": \"SPRINGFIELD, IL\", \"businessPhone\": \"555-0100\", \"homePhone\": "
           "\"555-0199\", \"lastCallDate\": \"2026-12-20\", \"lastCallDateDay\": 46375, "
           "\"lastCallTime\": \"12:30\", \"userFlags\": 0, \"securityLevel\": 20, "
           "\"expiryDate\": null, \"expiryDateDay\": 0, \"registrationExpired\": false, "
           "\"expiryDecided\": \"without PCBOARD.DAT: as a board without subscription mode\", "
           "\"expiredSecurityLevel\": 10, \"timesOn\": 7, \"pageLength\": 23, "
           "\"lastConference\": 0, \"uploads\": 2, \"downloads\": 3, \"bytesDownloadedToday\": "
           "0, \"totalDownloadBytes\": 0, \"totalUploadBytes\": 0, \"registeredIn\": [], "
           "\"expiredIn\": [3], \"selected\": [0, 9, 15]}}\n"));
  const RunResult text = Inspect(dir.Path(), {"users", "USERS.SYS"});
  EXPECT_EQ(
      text.Stdout,
      Host("record size             218\n"
           "conference count        16\n"
           "bit field size          2\n"
           "bit fields at           322\n"
           "updated flag            0\n"
           "caller name             JOHN Q PUBLIC\n"
           "city                    SPRINGFIELD, IL\n"
           "business phone          555-0100\n"
           "home phone              555-0199\n"
           "last call date          12-20-26 (2026-12-20, day 46375)\n"
           "last call time          12:30\n"
           "user flags              0\n"
           "security level          20\n"
           "expiry date             00-00-00 (no date)\n"
           "registration expired    false\n"
           "expiry decided          without PCBOARD.DAT: as a board without subscription mode\n"
           "expired security level  10\n"
           "times on                7\n"
           "page length             23\n"
           "last conference         0\n"
           "uploads                 2\n"
           "downloads               3\n"
           "bytes downloaded today  0\n"
           "total download bytes    0\n"
           "total upload bytes      0\n"
           "registered in           (none)\n"
           "expired in              3\n"
           "selected                0 9 15\n"));
}

// The caller's name holds quotes and a backslash, which JSON has to escape. Parsing the output and
// getting the name back shows that the escapes are right without fixing how they are written.
TEST(InspectViews, JsonEscapesQuotesAndBackslashes) {
  TempDir dir;
  const std::string name = "SAY \"HI\" C:\\ BYE";
  // The user file has 40 conferences unless told otherwise, so 39 is its last one.
  testing::WriteFile(dir / "USERS.SYS",
                     testing::UsersSys({.CallerName = name, .Selected = {0, 9, 39}}));
  const RunResult json = Inspect(dir.Path(), {"--json", "users", "USERS.SYS"});
  EXPECT_EQ(json.ExitCode, 0);
  const JsonValue users = testing::ParseJson(json.Stdout);
  EXPECT_EQ(users["summary"]["callerName"].String, name);
  EXPECT_EQ(Numbers(users["summary"]["selected"]), (std::vector<std::int64_t>{0, 9, 39}));
  // The text view writes the name as it is, with no escapes.
  const RunResult text = Inspect(dir.Path(), {"users", "USERS.SYS"});
  EXPECT_NE(text.Stdout.find(Host("caller name             " + name + "\n")), std::string::npos)
      << text.Stdout;
}

// A caller of level 20 in a user file of 4 conferences: conference 1 asks for
// the caller's level, 2 is the caller's club whose expired bit is set, 3 is
// locked by the expired bit alone, and 4 lies beyond the user file.
std::string SmallNames() {
  // A record's place is its conference number. CLUB is private and asks for level 50, more than
  // the caller's 20, so the registration is what opens it to the caller.
  return testing::NamesFile({{"MAIN", true, 0},
                             {"LEVEL 20", true, 20},
                             {"CLUB", false, 50},
                             {"LOCKED", true, 0},
                             {"BEYOND", true, 0}});
}
// One byte of bit field has room for 8 conferences, so the tests can set ConferenceCount to 2 or 8
// and leave the field size as it is. With 8, conference 4 comes within the user file and is open.
const testing::UserFields kSmallCaller{.ConferenceCount = 4,
                                       .BitFieldSize = 1,
                                       .SecurityLevel = 20,
                                       .Registered = {2},
                                       .Expired = {2, 3},
                                       .Selected = {0, 1}};

TEST(InspectViews, ConferencesShowTheRuleOfEachRecord) {
  TempDir dir;
  testing::WriteFile(dir / "CNAMES.@@@", SmallNames());
  testing::WriteFile(dir / "USERS.SYS", testing::UsersSys(kSmallCaller));
  const RunResult run = Inspect(dir.Path(), {"conferences", "CNAMES.@@@", "USERS.SYS"});
  EXPECT_EQ(run.ExitCode, 0);
  EXPECT_EQ(run.Stderr, "");
  // The widths are part of the comparison: a column is as wide as its longest cell or heading, so
  // renaming LEVEL 20 to something longer would move what stands to the right of it.
  EXPECT_EQ(run.Stdout,
            Host("record size            400\n"
                 "conferences            5\n"
                 "main news file         \n"
                 "main bulletin list     \n"
                 "listed by the door     unknown without PCBOARD.DAT (orvanex-inspect board shows "
                 "it)\n"
                 "registration expired   false\n"
                 "expiry decided         without PCBOARD.DAT: as a board without subscription "
                 "mode\n"
                 "effective level        20\n"
                 "user file conferences  4\n"
                 "\n"
                 "number  name      public  level  registered  expired  selected  may use  why\n"
                 "0       MAIN      true    0      false       false    true      true     main "
                 "conference: always\n"
                 "1       LEVEL 20  true    20     false       false    true      true     open: "
                 "public at level 20\n"
                 "2       CLUB      false   50     true        true     false     true     member: "
                 "registered, kept after expiry\n"
                 "3       LOCKED    true    0      false       true     false     false    barred: "
                 "the board's lockout (expired bit set without registration)\n"
                 "4       BEYOND    true    0      false       false    false     false    not in "
                 "the user file's conferences\n"));
  const JsonValue json = testing::ParseJson(
      Inspect(dir.Path(), {"--json", "conferences", "CNAMES.@@@", "USERS.SYS"}).Stdout);
  const JsonValue& rows = json["conferences"];
  ASSERT_EQ(rows.Items.size(), 5u);
  for (std::size_t k = 0; k < 5; ++k) {
    EXPECT_EQ(rows[k]["number"].Int(), static_cast<std::int64_t>(k));
    // k <= 2 sums up the table: main, open and member may be used, the locked conference and the
    // one beyond the user file may not.
    EXPECT_EQ(rows[k]["mayUse"].Bool, k <= 2) << k;
  }
  EXPECT_EQ(rows[1]["level"].Int(), 20);
  EXPECT_TRUE(rows[2]["registered"].Bool);
  EXPECT_TRUE(rows[2]["expired"].Bool);
}

TEST(InspectViews, ANamesFileOfRecordSizeZeroHoldsNoConference) {
  TempDir dir;
  std::string names = SmallNames();
  // The record size is the first number in the file. It is set to 0 while the records stay behind
  // it, so there is no length to step by and the view must report no conferences.
  testing::PutI16(names, 0, 0);
  testing::WriteFile(dir / "CNAMES.@@@", names);
  const RunResult run = Inspect(dir.Path(), {"conferences", "CNAMES.@@@"});
  EXPECT_EQ(run.ExitCode, 0);
  // Without a user file the view has no caller, so the summary leaves out the expiry, the
  // effective level and the user file's conferences, and its labels take a narrower column.
  EXPECT_EQ(run.Stdout,
            Host("record size         0\n"
                 "conferences         0\n"
                 "main news file      \n"
                 "main bulletin list  \n"
                 "listed by the door  unknown without PCBOARD.DAT (orvanex-inspect board shows "
                 "it)\n"
                 "\n"
                 "(no conferences)\n"));
  const JsonValue json =
      testing::ParseJson(Inspect(dir.Path(), {"--json", "conferences", "CNAMES.@@@"}).Stdout);
  EXPECT_EQ(json["summary"]["recordSize"].Int(), 0);
  EXPECT_TRUE(json["conferences"].Items.empty());
}

// A node of the small board: line 108 gives the highest conference.
void FillSmallNode(testing::Board& board, const std::string& highest,
                   const testing::UserFields& caller) {
  // Comes first, so that the three files below stand whatever the standard board put there. Option
  // C is what makes the rewrite of CONTROL.DAT apply, which tests below check.
  testing::FillStandardBoard(board, "C");
  board.Put("PCBOARD.DAT", testing::PcboardDat({{31, "CNAMES"}, {108, highest}, {251, "MYBBS"}}));
  board.Put("CNAMES.@@@", SmallNames());
  board.Put("USERS.SYS", testing::UsersSys(caller));
}

TEST(InspectViews, BoardListsUpToTheHighestConferenceAndTheUserFilesLast) {
  struct Case {
    const char* What;
    std::string Highest;
    std::uint16_t Count;  // the user file's conferences
    std::vector<std::int64_t> Listed;
    std::vector<std::string> Why;  // of conferences 0 to 4
  };
  const std::string main = "main conference: always";
  const std::string open = "open: public at level 20";
  const std::string club = "member: registered, kept after expiry";
  const std::string above = "above the highest conference (line 108)";
  const std::string beyond = "not in the user file's conferences";
  const Case cases[] = {
      {"the highest is conference 2", "2", 8, {0, 1, 2}, {main, open, club, above, above}},
      {"the user file's last is conference 1",
       "4",
       2,
       {0, 1},
       {main, open, beyond, beyond, beyond}},
      {"all of them",
       "4",
       8,
       {0, 1, 2, 4},
       {main, open, club, "barred: the board's lockout (expired bit set without registration)",
        "open: public at level 0"}},
  };
  for (const Case& c : cases) {
    testing::Board board;
    testing::UserFields caller = kSmallCaller;
    caller.ConferenceCount = c.Count;
    FillSmallNode(board, c.Highest, caller);
    // The tool is not installed beside the configuration here, so ORVANEX_CFG tells it where the
    // file is. The current folder is the board's root, so the node's files have to be found from
    // the argument.
    const RunResult run =
        testing::RunProcess(ORVANEX_INSPECT, {"--json", "board", board.Node("")}, board.Root(),
                            {{"ORVANEX_CFG", board.Bin("orvanex.CFG")}});
    ASSERT_EQ(run.ExitCode, 0) << c.What << run.Stderr;
    const JsonValue json = testing::ParseJson(run.Stdout);
    EXPECT_EQ(Numbers(json["accessible"]), c.Listed) << c.What;
    const JsonValue& rows = json["conferences"];
    ASSERT_EQ(rows.Items.size(), 5u) << c.What;
    for (std::size_t k = 0; k < 5; ++k) {
      // Holds two parts of the output against one expectation: a conference is in accessible
      // exactly when its row says mayUse.
      const bool listed = std::find(c.Listed.begin(), c.Listed.end(),
                                    static_cast<std::int64_t>(k)) != c.Listed.end();
      EXPECT_EQ(rows[k]["mayUse"].Bool, listed) << c.What << " " << k;
      EXPECT_EQ(rows[k]["why"].String, c.Why[k]) << c.What << " " << k;
    }
    // A rewrite writes what "accessible" lists.
    EXPECT_TRUE(json["controlFile"]["rewritten"].Bool) << c.What;
  }
}

TEST(InspectViews, BoardOnANamesFileOfRecordSizeZeroListsTheMainConferenceAlone) {
  testing::Board board;
  FillSmallNode(board, "4", kSmallCaller);
  std::string names = SmallNames();
  testing::PutI16(names, 0, 0);
  board.Put("CNAMES.@@@", names);
  const RunResult run =
      testing::RunProcess(ORVANEX_INSPECT, {"--json", "board", "."}, board.Node(""),
                          {{"ORVANEX_CFG", board.Bin("orvanex.CFG")}});
  ASSERT_EQ(run.ExitCode, 0) << run.Stderr;
  const JsonValue json = testing::ParseJson(run.Stdout);
  EXPECT_EQ(Numbers(json["accessible"]), std::vector<std::int64_t>{0});
  const JsonValue& rows = json["conferences"];
  ASSERT_EQ(rows.Items.size(), 5u);  // up to the highest conference
  for (std::size_t k = 1; k < 5; ++k) {
    // The user file's limit goes before the missing record: it holds 0 to 3, so 1 to 3 fail for
    // want of a record, and 4 gets the other reason although it has no record either.
    EXPECT_EQ(rows[k]["why"].String,
              k < 4 ? "no record in the names file" : "not in the user file's conferences")
        << k;
  }
}

// PCBOARD.DAT read to its end before line 251 (the reader then closes it)
// opened all the same; one that is not there does not.
TEST(InspectViews, BoardSaysAShortPcboardDatOpened) {
  // Dat tells a missing file from an empty one: nullopt removes the file, while an empty string
  // leaves one of 0 bytes, which still opens.
  const struct {
    const char* What;
    std::optional<std::string> Dat;
    bool Opens;
  } cases[] = {
      {"all 251 lines", testing::PcboardDat({{31, "CNAMES"}, {108, "4"}}), true},
      {"40 lines", testing::CrLf(std::vector<std::string>(40, "-")), true},
      {"empty", std::string(), true},
      {"missing", std::nullopt, false},
  };
  for (const auto& c : cases) {
    testing::Board board;
    FillSmallNode(board, "4", kSmallCaller);
    if (c.Dat) {
      board.Put("PCBOARD.DAT", *c.Dat);
    } else {
      // FillSmallNode has already written the file, so leaving out the Put would not make it
      // missing.
      std::filesystem::remove(board.Node("PCBOARD.DAT"));
    }
    const RunResult run =
        testing::RunProcess(ORVANEX_INSPECT, {"--json", "board", "."}, board.Node(""),
                            {{"ORVANEX_CFG", board.Bin("orvanex.CFG")}});
    // A missing PCBOARD.DAT is something to show and not an error: exit code 0 is expected in that
    // case too.
    ASSERT_EQ(run.ExitCode, 0) << c.What << run.Stderr;
    EXPECT_EQ(testing::ParseJson(run.Stdout)["summary"]["pcboardDat"]["opens"].Bool, c.Opens)
        << c.What;
  }
}

// A rewrite needs option C and a names file with at least the main conference's record. Four rows
// break one of these, and two rows show the answer when both hold. Why is the start of the reason,
// as a system message may follow.
TEST(InspectViews, BoardSaysWhyControlDatIsLeftAsTheBoardWroteIt) {
  struct Case {
    const char* What;
    std::string Options;
    std::string Line31;
    std::string Names;  // the names file's bytes; empty: none
    std::string Why;
  };
  const std::string names = SmallNames();
  const Case cases[] = {
      {"option C given", "CD", "CNAMES", names, "option C given"},
      {"no option C", "D", "CNAMES", names, "option C not given"},
      {"line 31 blank", "C", "   ", names,
       "no conference names file: line 31 of PCBOARD.DAT is empty"},
      {"no names file", "C", "NONAMES", "",
       "no conference names file: NONAMES.@@@ does not open: "},
      {"23 bytes", "C", "CNAMES", names.substr(0, 23),
       "no conference names file: CNAMES.@@@ holds 23 bytes, fewer than the 24 of the main "
       "conference's record"},
      {"24 bytes", "C", "CNAMES", names.substr(0, 24), "option C given"},
  };
  for (const Case& c : cases) {
    testing::Board board;
    FillSmallNode(board, "4", kSmallCaller);
    // This and the calls below change what FillSmallNode set up, so they have to come after it.
    board.SetConfig("Springfield, IL", "217-555-0100", c.Options, "");
    board.Put("PCBOARD.DAT", testing::PcboardDat({{31, c.Line31}, {108, "4"}, {251, "MYBBS"}}));
    // Removed first, because a row with no bytes in Names must leave no names file behind.
    std::filesystem::remove(board.Node("CNAMES.@@@"));
    if (!c.Names.empty()) board.Put("CNAMES.@@@", c.Names);
    const RunResult run =
        testing::RunProcess(ORVANEX_INSPECT, {"--json", "board", "."}, board.Node(""),
                            {{"ORVANEX_CFG", board.Bin("orvanex.CFG")}});
    ASSERT_EQ(run.ExitCode, 0) << c.What << run.Stderr;
    const JsonValue json = testing::ParseJson(run.Stdout);
    const JsonValue& control = json["controlFile"];
    // The row needs no flag of its own: "option C given" is the one reason that goes with a
    // rewrite.
    EXPECT_EQ(control["rewritten"].Bool, c.Why == "option C given") << c.What;
    EXPECT_EQ(control["why"].String.substr(0, c.Why.size()), c.Why) << c.What;
    // "accessible" is what a rewrite would list, rewritten or not.
    EXPECT_FALSE(json["accessible"].Items.empty()) << c.What;
  }
}

// A reply of the small board's caller, its control messages for conferences
// at the edges of the user file and of line 108.
std::string EdgeReply() {
  // The ordinary message's subject is a request's: it is still no request.
  return testing::ReplyFile({Message{.To = "ALL", .Subject = "drop"},
                             Message{.To = "ORVANEX", .Subject = "ADD", .MsgNumber = "1"},
                             Message{.To = "ORVANEX", .Subject = "ADD", .MsgNumber = "2"},
                             Message{.To = "ORVANEX", .Subject = "ADD", .MsgNumber = "3"},
                             Message{.To = "ORVANEX", .Subject = "ADD", .MsgNumber = "4"},
                             Message{.To = "PCBOARD", .Subject = "LIST", .MsgNumber = "1"}});
}

// One reply is shown against four boards. Its first message is an ordinary one and the other five
// are control messages, so WhyNot[i] belongs to messages[i + 1].
TEST(InspectViews, ReplySaysForEachControlMessageWhetherItApplies) {
  struct Case {
    const char* What;
    std::string Highest;
    std::uint16_t Count;
    bool Names;
    std::int16_t RecordSize;          // the user file's
    std::vector<std::string> WhyNot;  // of the five control messages; "" applies
    std::string FirstAction;          // of the first control message
  };
  const std::string applied = "control: ADD conference 1 if the caller may use it; removed";
  const std::string lockout =
      "not accessible: barred: the board's lockout (expired bit set without registration)";
  const std::string none = "no conference names file: left in the reply";
  const std::string misfit =
      "USERS.SYS does not fit its header: its record size 217 is below 218: left in the reply";
  const Case cases[] = {
      {"the user file's last conference is 3",
       "4",
       4,
       true,
       218,
       {"", "", lockout, "not a known conference: the user file holds conferences 0 to 3",
        "no ADD or DROP"},
       applied},
      {"the highest conference is 2",
       "2",
       8,
       true,
       218,
       {"", "", "not accessible: above the highest conference (line 108)",
        "not accessible: above the highest conference (line 108)", "no ADD or DROP"},
       applied},
      {"no names file",
       "4",
       8,
       false,
       218,
       {none, none, none, none, none},
       "control: left in the reply (no conference names file)"},
      // USERS.SYS takes no change: the door leaves every request in the reply.
      {"a record size below 218",
       "4",
       8,
       true,
       217,
       {misfit, misfit, misfit, misfit, misfit},
       "control: left in the reply (USERS.SYS does not fit its header)"},
  };
  for (const Case& c : cases) {
    testing::Board board;
    testing::UserFields caller = kSmallCaller;
    caller.ConferenceCount = c.Count;
    // The other rows keep the 218 that the fixture has by default; 217 misses it by a single byte.
    caller.RecordSize = c.RecordSize;
    FillSmallNode(board, c.Highest, caller);
    if (!c.Names) std::filesystem::remove(board.Node("CNAMES.@@@"));
    board.Put("WORK/MYBBS.MSG", EdgeReply());
    const RunResult run = testing::RunProcess(
        ORVANEX_INSPECT, {"--json", "reply", "WORK/MYBBS.MSG", "."}, board.Node(""));
    ASSERT_EQ(run.ExitCode, 0) << c.What << run.Stderr;
    const JsonValue messages = testing::ParseJson(run.Stdout)["messages"];
    ASSERT_EQ(messages.Items.size(), 6u) << c.What;
    // Null and false differ here: for an ordinary message the question does not arise, while a
    // control message without effect gets false and a reason.
    EXPECT_TRUE(messages[0]["applies"].IsNull()) << "an ordinary message: " << c.What;
    EXPECT_TRUE(messages[0]["whyNot"].IsNull()) << c.What;
    EXPECT_TRUE(messages[0]["request"].IsNull()) << c.What;
    EXPECT_EQ(messages[0]["kind"].String, "ordinary") << c.What;
    EXPECT_EQ(messages[1]["request"].String, "ADD") << c.What;
    EXPECT_TRUE(messages[5]["request"].IsNull()) << "LIST is no request: " << c.What;
    EXPECT_EQ(messages[1]["action"].String, c.FirstAction) << c.What;
    for (std::size_t i = 0; i < 5; ++i) {
      const JsonValue& message = messages[i + 1];
      EXPECT_EQ(message["kind"].String, "control");
      // applies is true exactly when no reason against it is given.
      EXPECT_EQ(message["applies"].Bool, c.WhyNot[i].empty()) << c.What << " " << i;
      EXPECT_EQ(message["whyNot"].IsNull() ? "" : message["whyNot"].String, c.WhyNot[i])
          << c.What << " " << i;
    }
  }
}

TEST(InspectViews, ReplyShowsTheWalkAtTheEndOfTheFile) {
  TempDir dir;
  // The last message is its header alone, in the last whole block; then 100
  // bytes of a block cut short.
  const std::string exact = testing::ReplyFile({Message{.TextBlocks = 2}, Message{.TextBlocks = 1},
                                                Message{.Subject = "BYE", .TextBlocks = 0}});
  // The messages take 3, 2 and 1 blocks after the packet header, which makes 7 blocks or 896
  // bytes. The 100 bytes added bring the file to 996 and are too few for another block.
  testing::WriteFile(dir / "EXACT.MSG", exact + std::string(100, 'z'));
  // Message 2 says it has one block more than the file holds.
  testing::WriteFile(
      dir / "PAST.MSG",
      testing::ReplyFile({Message{.TextBlocks = 2}, Message{.BlockCount = "3", .TextBlocks = 1}}));
  // A damaged length keeps the rest as it stands: the walk ends there.
  testing::WriteFile(
      dir / "DAMAGED.MSG",
      testing::ReplyFile({Message{.BlockCount = "0", .TextBlocks = 3}, Message{.TextBlocks = 1}}));
  // The packet header alone.
  testing::WriteFile(dir / "HEADER.MSG", testing::ReplyFile({}));
  const RunResult run = Inspect(dir.Path(), {"reply", "EXACT.MSG"});
  EXPECT_EQ(run.ExitCode, 0);
  // The packet header is block 1, so the messages begin at 2, 5 and 7. A message's count includes
  // its own header: two blocks of text give 3, none gives 1.
  EXPECT_EQ(run.Stdout, Host("bytes                       996\n"
                             "blocks                      7\n"
                             "packet header               MYBBS\n"
                             "bytes after the last block  100\n"
                             "\n"
                             "block  conference  to   subject  blocks  action\n"
                             "2      0           ALL  HELLO    3       kept as message 1\n"
                             "5      0           ALL  HELLO    2       kept as message 2\n"
                             "7      0           ALL  BYE      1       kept as message 3\n"));
  EXPECT_EQ(run.Stderr, Host("orvanex-inspect: warning: EXACT.MSG holds 996 bytes, not a whole "
                             "number of 128-byte blocks; the last 100 bytes are kept\n"));
  // PAST.MSG has 1 + 3 + 2 = 6 blocks. Message 2 begins at block 5 and claims 3, up to block 7, so
  // it is kept with a note. The file is still a whole number of blocks, which is why there is no
  // warning and no field for left-over bytes.
  const RunResult past = Inspect(dir.Path(), {"--json", "reply", "PAST.MSG"});
  const JsonValue json = testing::ParseJson(past.Stdout);
  EXPECT_EQ(json["summary"]["blocks"].Int(), 6);
  EXPECT_FALSE(json["summary"].Has("bytesAfterTheLastBlock"));
  ASSERT_EQ(json["messages"].Items.size(), 2u);
  EXPECT_EQ(json["messages"][0]["action"].String, "kept as message 1");
  EXPECT_EQ(json["messages"][1]["action"].String,
            "kept as message 2 (reaches past the end of the file)");
  EXPECT_EQ(past.Stderr, "");
  // A count of 0 gives no way to find where the next message begins. The view shows the damaged
  // one and stops, so the message after it does not get an entry.
  const JsonValue damaged =
      testing::ParseJson(Inspect(dir.Path(), {"--json", "reply", "DAMAGED.MSG"}).Stdout);
  ASSERT_EQ(damaged["messages"].Items.size(), 1u);
  EXPECT_EQ(damaged["messages"][0]["kind"].String, "damaged");
  EXPECT_EQ(damaged["messages"][0]["action"].String,
            "damaged length: kept unchanged with all that follows");
  // Without left-over bytes their line is missing from the summary, and the labels are padded to
  // the shorter width of "packet header".
  EXPECT_EQ(Inspect(dir.Path(), {"reply", "HEADER.MSG"}).Stdout, Host("bytes          128\n"
                                                                      "blocks         1\n"
                                                                      "packet header  MYBBS\n"
                                                                      "\n"
                                                                      "(no messages)\n"));
}

// With Trailer 0 nothing follows the last bit field. What the view reads is there in full, so it
// must not warn: a check that asked for one byte more would show up here.
TEST(InspectViews, AUserFileThatEndsWithItsSelectionFits) {
  TempDir dir;
  testing::WriteFile(dir / "USERS.SYS", testing::UsersSys({.Trailer = 0}));
  const RunResult run = Inspect(dir.Path(), {"users", "USERS.SYS"});
  EXPECT_EQ(run.ExitCode, 0);
  EXPECT_EQ(run.Stderr, "");
}

// FullName ends at byte 109. Cut to 108, the record brings a warning and is shown all the same
// with exit code 0; cut to 109, it has what the door reads and brings none.
TEST(InspectViews, DoorWarnsOfARecordThatEndsBeforeTheFullName) {
  TempDir dir;
  const std::string record = testing::PcboardSys({});
  testing::WriteFile(dir / "SHORT.SYS", record.substr(0, 108));
  testing::WriteFile(dir / "ENOUGH.SYS", record.substr(0, 109));
  const RunResult shortRun = Inspect(dir.Path(), {"door", "SHORT.SYS"});
  EXPECT_EQ(shortRun.ExitCode, 0);
  EXPECT_EQ(shortRun.Stderr,
            Host("orvanex-inspect: warning: SHORT.SYS: holds 108 bytes, fewer than the 109 up to "
                 "the end of FullName, the last field the door reads\n"));
  EXPECT_NE(shortRun.Stdout.find(Host("bytes read        108\n")), std::string::npos)
      << shortRun.Stdout;
  EXPECT_EQ(Inspect(dir.Path(), {"door", "ENOUGH.SYS"}).Stderr, "");
}

// The minutes used are a count, as CONTROL.DAT gives them, whichever sign the
// board left in the record; the minutes left add the field as it is held.
TEST(InspectViews, DoorShowsTheMinutesAsTheControlFileGivesThem) {
  // The row with 0 gives 60 minutes left, and the others add Used to that with its sign: 60 - 10
  // is 50, 60 + 10 is 70 and 60 - 32768 is -32708. ShownUsed is the same number without its sign.
  struct Case {
    std::int16_t Used;
    // Wider than the field, since 32768 does not fit in a signed 16-bit number: the tool has to
    // widen the value before it takes the sign off.
    std::int64_t ShownUsed, ShownLeft;
  };
  for (const Case& c :
       {Case{-10, 10, 50}, Case{10, 10, 70}, Case{0, 0, 60}, Case{-32768, 32768, -32708}}) {
    TempDir dir;
    testing::WriteFile(dir / "PCBOARD.SYS", testing::PcboardSys({.MinutesUsed = c.Used}));
    const RunResult run = Inspect(dir.Path(), {"--json", "door", "PCBOARD.SYS"});
    ASSERT_EQ(run.ExitCode, 0) << run.Stderr;
    const JsonValue json = testing::ParseJson(run.Stdout);
    EXPECT_EQ(json["summary"]["minutesUsed"].Int(), c.ShownUsed) << c.Used;
    EXPECT_EQ(json["summary"]["minutesLeft"].Int(), c.ShownLeft) << c.Used;
  }
}

// The lines of `text`, each without the host's line end.
std::vector<std::string> HostLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find(kEnd, start)) != std::string::npos;
       start = end + kEnd.size()) {
    lines.push_back(text.substr(start, end - start));
  }
  // Keeps a last piece that has no line end, so an unfinished line is still looked at. Text that
  // ends with kEnd leaves nothing here and gives no empty line at the end.
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

// How many of `lines` begin with `prefix`.
int LinesBeginningWith(const std::vector<std::string>& lines, const std::string& prefix) {
  int count = 0;
  for (const std::string& line : lines) count += line.starts_with(prefix) ? 1 : 0;
  return count;
}

// Asking for help is no error: the usage goes to standard output with exit code 0, while a wrong
// command line puts it on standard error with code 1. The test checks how certain lines begin and
// leaves the rest of the wording free.
TEST(InspectViews, HelpIsTheUsageOnStandardOutput) {
  TempDir dir;
  const RunResult help = Inspect(dir.Path(), {"--help"});
  ASSERT_EQ(help.ExitCode, 0);
  EXPECT_EQ(help.Stderr, "");
  // The min keeps the start position from wrapping when the output is shorter than a line end.
  // Such an output then fails the comparison, where substr would have thrown.
  ASSERT_EQ(help.Stdout.substr(help.Stdout.size() - std::min(help.Stdout.size(), kEnd.size())),
            kEnd);
  const std::vector<std::string> lines = HostLines(help.Stdout);
  ASSERT_FALSE(lines.empty());
  EXPECT_TRUE(lines[0].starts_with("usage: orvanex-inspect [--json] board ")) << lines[0];
  for (const std::string command : {"board", "users", "conferences", "reply", "door"}) {
    // one usage line and one line that says what it shows
    EXPECT_EQ(LinesBeginningWith(lines, "usage: orvanex-inspect [--json] " + command + " ") +
                  LinesBeginningWith(lines, "       orvanex-inspect [--json] " + command + " "),
              1)
        << command;
    EXPECT_EQ(LinesBeginningWith(lines, "  " + command + " "), 1) << command;
  }
  EXPECT_EQ(LinesBeginningWith(lines, "       orvanex-inspect --help | --version"), 1);
  // The first list spells out its type so that plain braces do for the second. Help wins over the
  // rest of the command line: users NOPE --help prints the usage and no complaint about NOPE.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"-h"}, {"users", "NOPE", "--help"}}) {
    const RunResult run = Inspect(dir.Path(), args);
    EXPECT_EQ(run.ExitCode, 0) << args[0];
    EXPECT_EQ(run.Stdout, help.Stdout) << args[0];
    EXPECT_EQ(run.Stderr, "") << args[0];
  }
}

// Separates two failures by exit code: 1 for a command line with the wrong number of files, 2 when
// the number is accepted and the files are not there. The second loop shows that the limits are
// not set too low.
TEST(InspectViews, ACommandGivenTheWrongNumberOfFilesIsAUsageError) {
  TempDir dir;
  // Users and door take one file, conferences and reply one or two, so each is tried with one too
  // few and one too many. board works with no file at all, so it is tried with four, one over its
  // three.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"board", "A", "B", "C", "D"},
        {"users"},
        {"users", "A", "B"},
        {"conferences"},
        {"conferences", "A", "B", "C"},
        {"reply"},
        {"reply", "A", "B", "C"},
        {"door"},
        {"door", "A", "B"}}) {
    const RunResult run = Inspect(dir.Path(), args);
    EXPECT_EQ(run.ExitCode, 1) << args[0] << " " << args.size();
    EXPECT_EQ(run.Stdout, "");
    // Asks for position 0, so the message has to be the first thing on standard error, with the
    // usage on the next line.
    EXPECT_EQ(run.Stderr.find("orvanex-inspect: wrong number of files for \"" + args[0] + "\"" +
                              kEnd + "usage: "),
              0u)
        << run.Stderr;
  }
  // The most files each command takes are not too many: the files are looked
  // for. A lone "-" is a file's name, not an option.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"board", "NONODE", "W", "L"},
        {"users", "-"},
        {"conferences", "NOPE", "NOPE"},
        {"reply", "NOPE", "NOPE"}}) {
    // Code 2 shows that the arguments passed the count. For "-" it also shows that it was not
    // refused as an unknown option.
    EXPECT_EQ(Inspect(dir.Path(), args).ExitCode, 2) << args[0];
  }
}

// The message about an unmapped drive must begin with the name of the tool that is running, here
// orvanex-inspect.
TEST(InspectViews, TheHostLayersLinesNameTheInspectTool) {
  testing::Board board;
  FillSmallNode(board, "4", kSmallCaller);
  board.Put("PCBOARD.DAT", testing::PcboardDat({{31, "Q:\\CNAMES"}, {108, "4"}, {251, "MYBBS"}}));
  std::vector<std::pair<std::string, std::string>> environment = {
      {"ORVANEX_CFG", board.Bin("orvanex.CFG")}};
#ifdef _WIN32
  // Windows has a drive Q: of its own; a relative folder leaves it unmapped.
  environment.push_back({"ORVANEX_DRIVE_Q", "Q"});
  const std::string said = "orvanex-inspect: drive Q: is not mapped; ORVANEX_DRIVE_Q (Q) is not";
#else
  const std::string said = "orvanex-inspect: drive Q: is not mapped; set ORVANEX_DRIVE_Q";
#endif
  const RunResult run =
      testing::RunProcess(ORVANEX_INSPECT, {"board", "."}, board.Node(""), environment);
  // The names file is out of reach on the unmapped drive, and the view still finishes with 0.
  EXPECT_EQ(run.ExitCode, 0);
  // Position 0 means that nothing else may be printed before the message, and that its first word
  // is the tool's name.
  EXPECT_EQ(run.Stderr.find(said), 0u) << run.Stderr;
}

}  // namespace
}  // namespace orvanex
