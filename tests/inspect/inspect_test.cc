// orvanex-inspect, and the sample board it is shown on, run as processes.

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/host.h"
#include "support/board_files.h"
#include "support/board_runner.h"
#include "support/temp_files.h"
#include "support/test_context.h"
#include "util/dates.h"

namespace orvanex {
namespace {

using testing::Conference;
using testing::RunResult;

// Runs the inspection tool and the door program as child processes and judges them by exit code,
// standard output and standard error, never by calling their code. Some tests read the sample
// board in place, others write small damaged or unusual files into a temporary folder first. The
// board test for packet mode has no fixed expectations: the door lists conferences in CONTROL.DAT,
// the tool reports its own list, and the two must agree. The last test works on a copy of the
// sample board, since reply mode changes files there and the other tests expect the original's
// contents.
const std::string kBoard = ORVANEX_SAMPLE_BOARD;

// The sample board's drive C: as the tool run in its folder NODE is given
// it: the folder above, or on Windows, which takes only an absolute folder
// for a drive, the board's own.
#ifdef _WIN32
const std::string kDriveC = kBoard;
#else
const std::string kDriveC = "..";
#endif

// The tool's output is its own text: lines end as the host ends them.
#ifdef _WIN32
const std::string kEnd = "\r\n";
#else
const std::string kEnd = "\n";
#endif

// The working folder is the sample board, so arguments such as NODE/USERS.SYS resolve inside it.
// Tests with files of their own call RunProcess directly with their temporary folder.
RunResult Inspect(const std::vector<std::string>& args) {
  return testing::RunProcess(ORVANEX_INSPECT, args, kBoard);
}

TEST(Inspect, UsersShowsTheFieldsAndTheBitFieldsAsConferenceLists) {
  const RunResult text = Inspect({"users", "NODE/USERS.SYS"});
  EXPECT_EQ(text.ExitCode, 0);
  // Labels in this view are padded to 24 columns, here 11 letters and 13 spaces. Ending the search
  // text with kEnd makes sure nothing follows the value, such as padding left over from the
  // fixed-width field.
  EXPECT_NE(text.Stdout.find("caller name             JOHN Q PUBLIC" + kEnd), std::string::npos)
      << text.Stdout;
  // The same date three ways: as the board writes it, in ISO form, and as a day count in which 1
  // January 1900 is day 1, which puts 2026-12-20 at 46375.
  EXPECT_NE(text.Stdout.find("last call date          12-20-26 (2026-12-20, day 46375)" + kEnd),
            std::string::npos);
  EXPECT_NE(text.Stdout.find("registered in           3 8" + kEnd), std::string::npos);
  EXPECT_NE(text.Stdout.find("selected                0 1 7" + kEnd), std::string::npos);
  const RunResult json = Inspect({"--json", "users", "NODE/USERS.SYS"});
  EXPECT_EQ(json.ExitCode, 0);
  EXPECT_NE(json.Stdout.find("\"selected\": [0, 1, 7]"), std::string::npos) << json.Stdout;
  EXPECT_NE(json.Stdout.find("\"securityLevel\": 20"), std::string::npos);
  // Dates by the day count, with the day number beside; no date is null.
  EXPECT_NE(json.Stdout.find("\"lastCallDate\": \"2026-12-20\", \"lastCallDateDay\": 46375"),
            std::string::npos);
  // Day 0 stands for no date, so the date member is null while the raw count beside it still shows
  // the 0.
  EXPECT_NE(json.Stdout.find("\"expiryDate\": null, \"expiryDateDay\": 0"), std::string::npos);
}

TEST(Inspect, TheBoardsTextIsDecodedFromCodePage437AndControlBytesEscaped) {
  testing::TempDir dir;
  // In code page 437 byte 9A is Ü and 81 is ü, expected below as the UTF-8 pairs C3 9C and C3 BC.
  // A C++ hex escape takes in every hex digit that follows, so in new test names the letter after
  // one must not be A to F, or the literal has to be split.
  testing::WriteFile(dir / "USERS.SYS", testing::UsersSys({.CallerName = "J\x9aRGEN M\x81LLER\x01",
                                                           .City = "Z\x81RICH"}));
  const RunResult json =
      testing::RunProcess(ORVANEX_INSPECT, {"--json", "users", "USERS.SYS"}, dir.Path());
  EXPECT_NE(json.Stdout.find("\"callerName\": \"J\xc3\x9cRGEN M\xc3\xbcLLER\\u0001\""),
            std::string::npos)
      << json.Stdout;
  const RunResult text = testing::RunProcess(ORVANEX_INSPECT, {"users", "USERS.SYS"}, dir.Path());
  EXPECT_NE(text.Stdout.find("city                    Z\xc3\xbcRICH" + kEnd), std::string::npos)
      << text.Stdout;
  // The text view escapes control bytes as the log does: a line end in a
  // name cannot make a line of its own.
  testing::WriteFile(dir / "USERS.SYS",
                     testing::UsersSys({.CallerName = "EVE\nselected 1 2 3\x1f"}));
  // Printed raw, the line feed in this name would start a second line that reads like the tool's
  // own "selected" field. Escaped, the whole name stays on the caller's line.
  const RunResult forged = testing::RunProcess(ORVANEX_INSPECT, {"users", "USERS.SYS"}, dir.Path());
  EXPECT_NE(forged.Stdout.find("caller name             EVE\\x0aselected 1 2 3\\x1f" + kEnd),
            std::string::npos)
      << forged.Stdout;
}

// Each value is above 32767, the largest a signed 16-bit number holds. Read as signed, 65535 would
// show as -1, 32768 as -32768 and 40000 as -25536.
TEST(Inspect, TheCountsAndTheLastConferenceAreShownUnsigned) {
  testing::TempDir dir;
  testing::WriteFile(dir / "USERS.SYS", testing::UsersSys({.TimesOn = 65535,
                                                           .UploadCount = 32768,
                                                           .DownloadCount = 40000,
                                                           .LastConference = 65535}));
  const RunResult text = testing::RunProcess(ORVANEX_INSPECT, {"users", "USERS.SYS"}, dir.Path());
  const std::pair<std::string, std::string> fields[] = {{"times on", "65535"},
                                                        {"uploads", "32768"},
                                                        {"downloads", "40000"},
                                                        {"last conference", "65535"}};
  for (const auto& [key, value] : fields) {
    // Rebuilds the tool's line: "times on" has 8 letters, so 16 spaces follow. A label longer than
    // 24 letters would wrap the unsigned subtraction and make the string constructor throw.
    const std::string line = key + std::string(24 - key.size(), ' ') + value + kEnd;
    EXPECT_NE(text.Stdout.find(line), std::string::npos) << key << "\n" << text.Stdout;
  }
}

TEST(Inspect, WarnsOfFilesWhoseSizeDoesNotFitButStillShowsThem) {
  testing::TempDir dir;
  std::string users = testing::UsersSys({});
  // Cutting 40 bytes off the end leaves the sizes stated inside the file as they were, so they now
  // reach past its end.
  testing::WriteFile(dir / "SHORT.SYS", users.substr(0, users.size() - 40));
  testing::WriteFile(dir / "SMALL.SYS", testing::UsersSys({.RecordSize = 200}));
  testing::WriteFile(dir / "ODD.MSG", testing::ReplyFile({}) + "xyz");
  // Each case keeps just the telling fragment of its warning, so the words around it can change
  // without breaking the test.
  const struct {
    std::vector<std::string> Args;
    const char* Warning;
  } cases[] = {
      {{"users", "SHORT.SYS"}, "past the end of the"},
      {{"users", "SMALL.SYS"}, "its record size 200 is below 218"},
      {{"reply", "ODD.MSG"}, "not a whole number of 128-byte blocks"},
  };
  for (const auto& c : cases) {
    const RunResult run = testing::RunProcess(ORVANEX_INSPECT, c.Args, dir.Path());
    EXPECT_EQ(run.ExitCode, 0) << c.Args[1];
    EXPECT_NE(run.Stderr.find("orvanex-inspect: warning: "), std::string::npos) << c.Args[1];
    EXPECT_NE(run.Stderr.find(c.Warning), std::string::npos) << run.Stderr;
    // A warning is not a failure: the exit code stays 0 and the contents are still printed, with
    // the warning kept apart on standard error.
    EXPECT_FALSE(run.Stdout.empty()) << c.Args[1];
  }
}

TEST(Inspect, VersionAndOptionsAreTheToolsOwn) {
  const RunResult version = Inspect({"--version"});
  EXPECT_EQ(version.ExitCode, 0);
  EXPECT_EQ(version.Stdout, "orvanex-inspect (Orvanex Ver 1.00)" + kEnd);
  const RunResult unknown = Inspect({"--frobnicate", "users", "NODE/USERS.SYS"});
  EXPECT_EQ(unknown.ExitCode, 1);
  EXPECT_NE(unknown.Stderr.find("unknown option \"--frobnicate\""), std::string::npos)
      << unknown.Stderr;
  // The text after the quoted name is the system's own and differs between hosts, so the search
  // stops at the colon and the space.
  const RunResult missing = Inspect({"users", "NOPE"});
  EXPECT_NE(missing.Stderr.find("\"NOPE\": "), std::string::npos)
      << "the system's reason: " << missing.Stderr;
}

TEST(Inspect, ConferencesSayWhichRuleDecides) {
  const RunResult run = Inspect({"conferences", "PCB/CNAMES.@@@", "NODE/USERS.SYS"});
  EXPECT_EQ(run.ExitCode, 0);
  // One row for each deciding rule, with its columns compared exactly. Conference 8 asks level 50
  // of a caller who has 20, yet registration lets the caller in; conference 9 asks the same level
  // without a registration, so it is closed although it is public.
  for (const std::string row :
       {"5       ADULT        false   0      false       true     false     "
        "false    barred: the board's lockout (expired bit set without registration)",
        "8       BETA TEST    false   50     true        true     false     "
        "true     member: registered, kept after expiry",
        "9       ELITE        true    50     false       false    false     "
        "false    closed: needs level 50, caller has 20"}) {
    EXPECT_NE(run.Stdout.find(row + kEnd), std::string::npos) << row << run.Stdout;
  }
  EXPECT_NE(run.Stdout.find("unknown without PCBOARD.DAT"), std::string::npos);
  // With no user file given there is no caller to judge. The search text runs from brace to brace,
  // so it also proves that the object holds nothing beyond the conference's own four members.
  const RunResult names = Inspect({"--json", "conferences", "PCB/CNAMES.@@@"});
  EXPECT_NE(
      names.Stdout.find("{\"number\": 3, \"name\": \"SYSOPS\", \"public\": false, \"level\": 100}"),
      std::string::npos)
      << names.Stdout;
}

TEST(Inspect, ReplySaysWhatReplyModeWouldDo) {
  const RunResult run = Inspect({"reply", "WORK/DEMOBBS.MSG"});
  EXPECT_EQ(run.ExitCode, 0);
  EXPECT_NE(run.Stdout.find("kept as message 1"), std::string::npos);
  EXPECT_NE(run.Stdout.find("control: DROP conference 7 if the caller may use it; removed"),
            std::string::npos)
      << run.Stdout;
  // Here --json follows the command, while other tests put it first; both places must work.
  const RunResult json = Inspect({"reply", "--json", "WORK/DEMOBBS.MSG"});
  EXPECT_NE(json.Stdout.find("\"to\": \"SYSOP\", \"subject\": \"Thanks\""), std::string::npos)
      << json.Stdout;
  EXPECT_NE(json.Stdout.find("\"kind\": \"control\", \"request\": \"DROP\""), std::string::npos);
  EXPECT_NE(json.Stdout.find("\"kind\": \"ordinary\", \"request\": null"), std::string::npos);
  // With the node's folder: whether reply mode would act on each request.
  const RunResult node =
      testing::RunProcess(ORVANEX_INSPECT, {"--json", "reply", "WORK/DEMOBBS.MSG", "NODE"}, kBoard,
                          {{"ORVANEX_DRIVE_C", kDriveC}});
  // The members are matched as one run of text, so their order and spacing count too. Given the
  // node folder, the tool can judge the request against the caller: "applies" is true and "whyNot"
  // is null.
  EXPECT_NE(node.Stdout.find("\"conference\": 7, \"to\": \"ORVANEX\", \"subject\": \"DROP\", "
                             "\"blocks\": 2, \"kind\": \"control\", \"request\": \"DROP\", "
                             "\"applies\": true, \"whyNot\": null"),
            std::string::npos)
      << node.Stdout;
  // A refused request carries the same reason text that the conferences table gives for a closed
  // conference.
  EXPECT_NE(
      node.Stdout.find("\"applies\": false, \"whyNot\": \"not accessible: closed: needs level 50, "
                       "caller has 20\""),
      std::string::npos);
  // An ordinary message is not a request: neither acted on nor refused.
  EXPECT_NE(
      node.Stdout.find("\"applies\": null, \"whyNot\": null, \"action\": \"kept as message 1\""),
      std::string::npos);
}

TEST(Inspect, DoorShowsTheCallersFigures) {
  const RunResult run = Inspect({"door", "NODE/PCBOARD.SYS"});
  EXPECT_EQ(run.ExitCode, 0);
  // This view pads its labels to 18 columns, not to the 24 of the users view.
  EXPECT_NE(run.Stdout.find("minutes left      35" + kEnd), std::string::npos) << run.Stdout;
}

TEST(Inspect, MissingFilesExitTwoAndUsageErrorsOne) {
  // The first element spells out its type because the compiler cannot deduce the list's type from
  // nested braces alone. The third case has a readable names file and a missing user file, and
  // still nothing may be printed; in the last, PCB is a folder, not a file.
  for (const std::vector<std::string>& args : {std::vector<std::string>{"users", "NOPE"},
                                               {"conferences", "NOPE"},
                                               {"conferences", "PCB/CNAMES.@@@", "NOPE"},
                                               {"reply", "NOPE"},
                                               {"door", "PCB"}}) {
    const RunResult run = Inspect(args);
    EXPECT_EQ(run.ExitCode, 2) << args[0];
    EXPECT_NE(run.Stderr.find("cannot read"), std::string::npos) << args[0];
    EXPECT_EQ(run.Stdout, "");
  }
  // In order: no command, a command without its file, one file too many, and a command that does
  // not exist. These end with 1 and the usage text, which sets them apart from the 2 of a file
  // that cannot be read.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{}, {"users"}, {"users", "A", "B"}, {"frobnicate", "X"}}) {
    const RunResult run = Inspect(args);
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_NE(run.Stderr.find("usage: orvanex-inspect"), std::string::npos);
  }
}

// The conference numbers a CONTROL.DAT lists: line 11 counts the pairs less one.
std::vector<std::int64_t> ListedIn(const std::string& control) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  // Splits at each CR LF; text after the last one is dropped, as an unfinished line.
  for (std::size_t end; (end = control.find("\r\n", start)) != std::string::npos; start = end + 2)
    lines.push_back(control.substr(start, end - start));
  std::vector<std::int64_t> listed;
  // Too short to hold the count. The empty result is caught by the caller's check for an empty
  // list.
  if (lines.size() < 11) return listed;
  const long pairs = std::stol(lines[10]) + 1;
  // Each pair is a number line and then a name line, so the numbers stand at indexes 11, 13, 15
  // and so on. A count of 8 means nine pairs. The second condition keeps a count larger than the
  // file from reading past its end.
  for (long i = 0; i < pairs && 11 + 2 * static_cast<std::size_t>(i) < lines.size(); ++i)
    listed.push_back(std::stol(lines[11 + 2 * static_cast<std::size_t>(i)]));
  return listed;
}

// The numbers of the JSON member `"accessible": [...]`.
std::vector<std::int64_t> AccessibleIn(const std::string& json) {
  std::vector<std::int64_t> numbers;
  const std::size_t at = json.find("\"accessible\": [");
  // A missing member gives -1, which is no conference number, so it cannot pass for an empty list.
  if (at == std::string::npos) return {-1};
  // The search text is 15 characters long, so the list begins at that distance from the match and
  // runs up to the closing bracket.
  std::string list = json.substr(at + 15, json.find(']', at) - at - 15);
  for (std::size_t start = 0; start < list.size();) {
    std::size_t end = list.find(',', start);
    if (end == std::string::npos) end = list.size();
    // For "0, 2, 5" the pieces are "0", " 2" and " 5"; std::stol skips the leading space.
    numbers.push_back(std::stol(list.substr(start, end - start)));
    start = end + 1;
  }
  return numbers;
}

TEST(Inspect, BoardFindsTheConferencesPacketModeLists) {
  const orvanex::testing::TestContext cx;
  const host::Date now = host::Today(cx);
  // Expiry is judged against the real clock, so the expired cases take today's day number and sit
  // on the boundary day whenever the test runs.
  const auto today = static_cast<std::uint16_t>(DayNumberOfDate(now.Year, now.Month, now.Day));
  // A literal "CLUB\0" turned into a std::string would stop at the zero byte. Adding a string of
  // one zero byte keeps it in the name.
  const std::string nul(1, '\0');
  struct Case {
    const char* What;
    std::string Line81;
    std::string Line108;
    testing::UserFields User;
    std::int16_t RecordSize;
  };
  const Case cases[] = {
      {"registered, not expired", "-1", "6", {.ExpiryDate = 0, .Registered = {2, 5}}, 400},
      {"registration expired",
       "-1",
       "6",
       {.ExpiryDate = today, .ExpiredSecurityLevel = 0, .Registered = {2}, .Expired = {5}},
       400},
      {"no subscription mode", "0", "6", {.ExpiryDate = today, .Registered = {2}}, 400},
      {"highest beyond the user file", "", "60", {.ConferenceCount = 4, .Registered = {2}}, 400},
      {"highest beyond the names file", "", "20", {.Registered = {2}}, 700},
      {"record size 0", "", "6", {.Registered = {2}}, 0},
      {"barred and levels", "-1", "6", {.SecurityLevel = 30, .Expired = {1}}, 400},
  };
  for (const auto& c : cases) {
    testing::Board board;
    // The standard board goes in first, so that the settings, names and users put afterwards are
    // the ones both programs read.
    testing::FillStandardBoard(board, "C");
    board.Put(
        "PCBOARD.DAT",
        testing::PcboardDat({{31, "CNAMES"}, {81, c.Line81}, {108, c.Line108}, {251, "MYBBS"}}));
    std::vector<Conference> conferences = {{"MAIN" + std::string(10, '\0'), true, 0},
                                           {"PUBLIC", true, 0},
                                           {"PRIVATE", false, 0},
                                           {"LEVEL30", true, 30},
                                           {"SECRET", false, 0},
                                           {"CLUB" + nul, false, 10},
                                           {"OPEN", true, 10}};
    // Records need a real spacing even when the case states 0, so they are laid out 400 bytes
    // apart.
    std::string names = testing::NamesFile(conferences, c.RecordSize > 0 ? c.RecordSize : 400);
    // The case's own size then goes in at offset 0. For the 0 case the file states no record size
    // while its records still lie 400 bytes apart.
    testing::PutI16(names, 0, c.RecordSize);
    board.Put("CNAMES.@@@", names);
    board.Put("USERS.SYS", testing::UsersSys(c.User));
    // The door has to run before CONTROL.DAT is read, since its run in packet mode is what writes
    // the list used as the expected value.
    const auto door = board.Run({"WORK", "WORK\\FILES.LST"});
    const auto listed = ListedIn(board.Get("WORK/CONTROL.DAT"));
    const RunResult json =
        testing::RunProcess(ORVANEX_INSPECT, {"--json", "board", board.Node("")}, board.Root());
    EXPECT_EQ(json.ExitCode, 0) << c.What << json.Stderr;
    EXPECT_EQ(AccessibleIn(json.Stdout), listed)
        << c.What << "\nthe door: " << door.ExitCode << " " << door.Stdout << door.Stderr << "\n"
        << json.Stdout;
    // Two empty lists would agree and hide a door that wrote nothing. This also has to stop the
    // test before front(), which is undefined on an empty vector.
    ASSERT_FALSE(listed.empty()) << c.What;
    EXPECT_EQ(listed.front(), 0) << c.What;
  }
}

TEST(Inspect, BoardShowsTheSettingsAndTheRuleOfEachConference) {
  const RunResult run = testing::RunProcess(ORVANEX_INSPECT, {"board", "NODE"}, kBoard,
                                            {{"ORVANEX_DRIVE_C", kDriveC}});
  EXPECT_EQ(run.ExitCode, 0) << run.Stderr;
#ifdef _WIN32
  // The build may give the board's path with forward slashes, while the tool prints Windows
  // separators, so the expected path is converted.
  const std::string namesFile =
      std::filesystem::path(kBoard + "/PCB/CNAMES.@@@").make_preferred().string();
#else
  const std::string namesFile = "../PCB/CNAMES.@@@";
#endif
  // Conferences 5 and 9 are absent from the list, barred and closed as in the conferences table,
  // while 8 stays in through its registration.
  for (const std::string& line :
       {"line 31 names file           C:\\PCB\\CNAMES.@@@ -> " + namesFile + " (opens)" + kEnd,
        "line 81 subscription mode    true" + kEnd, "line 108 highest conference  12" + kEnd,
        "listed in CONTROL.DAT        0 1 2 3 4 6 7 8 10" + kEnd}) {
    EXPECT_NE(run.Stdout.find(line), std::string::npos) << line << run.Stdout;
  }
  EXPECT_NE(run.Stdout.find("barred: the board's lockout (expired bit set without registration)"),
            std::string::npos);
  // Without the door record or the user file there is no caller to show.
  testing::TempDir empty;
  // Each round removes one file from a fresh copy of the node folder and runs in an empty folder,
  // so no other copy can be picked up from the working folder. Even with --json nothing may reach
  // standard output, and the message has to name the absent file.
  for (const char* file : {"PCBOARD.SYS", "USERS.SYS"}) {
    testing::TempDir node;
    std::filesystem::copy(kBoard + "/NODE", node.Path(), std::filesystem::copy_options::recursive);
    std::filesystem::remove(node / file);
    const RunResult missing =
        testing::RunProcess(ORVANEX_INSPECT, {"--json", "board", node.Path()}, empty.Path());
    EXPECT_EQ(missing.ExitCode, 2) << file;
    EXPECT_EQ(missing.Stdout, "") << file;
    EXPECT_NE(missing.Stderr.find(file), std::string::npos) << missing.Stderr;
  }
}

// The sample board, run as the demo runs it: packet mode, then reply mode.
TEST(SampleBoard, PacketThenReplyMode) {
  // Reply mode rewrites USERS.SYS, so both runs work on a copy and the sample board keeps the
  // selections the other tests look for.
  testing::TempDir dir;
  std::filesystem::copy(kBoard, dir.Path(), std::filesystem::copy_options::recursive);
  const std::string program = dir / (std::string("BIN/") + testing::kProgramFile);
  testing::InstallProgram(ORVANEX_BINARY, program);
  const std::vector<std::pair<std::string, std::string>> drive = {{"ORVANEX_DRIVE_C", dir.Path()}};

  const RunResult packet =
      testing::RunProcess(program, {"C:\\WORK\\", "C:\\WORK\\FILES.LST"}, dir / "NODE", drive);
  EXPECT_EQ(packet.ExitCode, 0);
  EXPECT_EQ(packet.Stderr, "");
  // The door's own output ends lines with CR LF on every host, so this is spelled out and kEnd is
  // not used.
  EXPECT_NE(packet.Stdout.find("Copying Files ... WELCOME ... NEWS ... GOODBYE ... \r\n"),
            std::string::npos)
      << packet.Stdout;
  // The 8 is the number of conferences less one, nine in all, as in the tool's listing of this
  // board. The pairs follow, starting with 0 and its name, then 1.
  EXPECT_NE(testing::ReadFile(dir / "WORK/CONTROL.DAT").find("\r\n8\r\n0\r\nMAIN BOARD\r\n1\r\n"),
            std::string::npos);

  // The same command with /I runs reply mode on the folder that packet mode just used.
  const RunResult reply = testing::RunProcess(program, {"C:\\WORK\\", "C:\\WORK\\FILES.LST", "/I"},
                                              dir / "NODE", drive);
  EXPECT_NE(reply.Stdout.find("Writing USERS.SYS\r\n"), std::string::npos);
  EXPECT_EQ(testing::ReadFile(dir / "NODE/ORVANEX.TXT"),
            "Added Conference 2 \r\nAdded Conference 3 \r\nDropped Conference 7 \r\n");
  const RunResult users =
      testing::RunProcess(ORVANEX_INSPECT, {"users", "USERS.SYS"}, dir / "NODE");
  // The caller began with 0 1 7 selected; adding 2 and 3 and dropping 7 leaves 0 1 2 3. Reading it
  // back through the tool shows that the change reached USERS.SYS itself and not just the door's
  // report.
  EXPECT_NE(users.Stdout.find("selected                0 1 2 3" + kEnd), std::string::npos)
      << users.Stdout;
}

}  // namespace
}  // namespace orvanex
