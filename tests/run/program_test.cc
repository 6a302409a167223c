// Whole-program runs: the console of the reading phases and the three
// missing-file endings.

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/host.h"
#include "support/board_files.h"
#include "support/board_runner.h"
#include "support/temp_files.h"
#include "support/test_context.h"
#include "util/dates.h"
#include "util/text.h"

namespace orvanex {
namespace {

using testing::Board;

const std::string kBanner = "Orvanex Ver 1.00 - QWK conference door for PCBoard 15.0\r\n";
const std::string kReading = "Reading Configuration File ... PCBOARD.DAT ... ";

// The lines of standard error, without their line ends (LF; CR LF on Windows).
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  if (start < text.size()) lines.push_back(text.substr(start) + "<no line end>");
  return lines;
}

// The one line of standard error that an input which did not open gives: its
// DOS name, its absolute host path and the system's reason.
void ExpectCannotOpen(const std::string& stderrText, const std::string& dosName,
                      const std::string& hostPath) {
  const std::vector<std::string> lines = Lines(stderrText);
  ASSERT_EQ(lines.size(), 1u) << stderrText;
  const std::string start = "orvanex: cannot open " + dosName + " (" + hostPath + "): ";
  EXPECT_EQ(lines[0].substr(0, start.size()), start) << stderrText;
  EXPECT_GT(lines[0].size(), start.size()) << "the reason: " << stderrText;
}

TEST(Program, MissingConfigurationFileEndsTheRun) {
#ifndef _WIN32
  // The system-wide file, where one is installed, would be found.
  if (std::filesystem::exists("/etc/orvanex/orvanex.CFG")) {
    GTEST_SKIP() << "/etc/orvanex/orvanex.CFG is installed";
  }
#endif
  Board board;
  testing::FillStandardBoard(board);
  std::filesystem::remove(board.Bin("orvanex.CFG"));
  const auto before = testing::ListFolder(board.Node(""));
  const auto run = board.Run({"WORK", "LIST"});
  EXPECT_EQ(run.ExitCode, 0);
  EXPECT_EQ(run.Stdout, kBanner +
                            "Reading Configuration File ... \r\n"
                            "Configuration file \"" +
                            board.Bin("orvanex.CFG") +
                            "\"\r\n"
                            "not found in Current Directory\r\n");
  EXPECT_EQ(testing::ListFolder(board.Node("")), before);
#ifdef _WIN32
  const std::string tried = board.Bin("orvanex.CFG");
#else
  const std::string tried = board.Bin("orvanex.CFG") + ", /etc/orvanex/orvanex.CFG";
#endif
  EXPECT_EQ(Lines(run.Stderr),
            std::vector<std::string>{"orvanex: configuration file not found; tried " + tried});
#ifndef _WIN32
  // With the "*.CFG" folder: the name put in front of the whole path, second.
  const auto withFolder = board.Run({"WORK", "LIST"}, {{"*.CFG", board.Root() + "/cfg"}});
  EXPECT_EQ(Lines(withFolder.Stderr),
            std::vector<std::string>{"orvanex: configuration file not found; tried " +
                                     board.Bin("orvanex.CFG") + ", " + board.Root() + "/cfg" +
                                     board.Bin("orvanex.CFG") + ", /etc/orvanex/orvanex.CFG"});
#endif
}

TEST(Program, ConfigurationFoundThroughTheCfgVariableOrInAnyCase) {
  Board board;
  testing::FillStandardBoard(board, "");
  // The case rule finds orvanex.cfg for orvanex.CFG.
  std::filesystem::rename(board.Bin("orvanex.CFG"), board.Bin("orvanex.cfg"));
  EXPECT_NE(board.Run({"WORK", "LIST"}).Stdout.find("Thank-you"), std::string::npos);
#ifndef _WIN32
  // The fallback folder is simply put in front of the full name.
  std::filesystem::create_directories(board.Root() + "/cfg" + board.Bin(""));
  std::filesystem::rename(board.Bin("orvanex.cfg"),
                          board.Root() + "/cfg" + board.Bin("orvanex.CFG"));
  const auto run = board.Run({"WORK", "LIST"}, {{"*.CFG", board.Root() + "/cfg"}});
  EXPECT_NE(run.Stdout.find("Thank-you"), std::string::npos) << run.Stdout;
#endif
}

TEST(Program, AProgramInAFolderWithADotReadsAnEditorsConfigurationBesideIt) {
  Board board;
  testing::FillStandardBoard(board, "");
  // Installed as ~/.local/bin/orvanex, with a configuration file whose lines
  // end in LF alone.
  const std::string folder = board.Root() + "/home.v1/.local/bin";
  std::filesystem::create_directories(folder);
  const std::string program = folder + "/" + testing::kProgramFile;
  testing::InstallProgram(board.Program(), program);
  std::string name = testing::kProgramFile;
  name = name.substr(0, name.find('.'));
  testing::WriteFile(folder + "/" + name + ".CFG", "Springfield, IL\n217-555-0100\nd\n\n");
  const auto run = testing::RunProcess(program, {"WORK", "WORK\\FILES.LST"}, board.Node(""));
  EXPECT_NE(run.Stdout.find("Writing WORK\\FILES.LST ... WORK\\DOOR.ID ... \r\n"),
            std::string::npos)
      << run.Stdout;
  EXPECT_TRUE(testing::FileExists(board.Node("WORK/DOOR.ID")));
}

TEST(Program, ExpiryFollowsSubscriptionModeAndTodaysDate) {
  const orvanex::testing::TestContext cx;
  const host::Date now = host::Today(cx);
  const std::int32_t today = DayNumberOfDate(now.Year, now.Month, now.Day);
  struct Case {
    const char* What;
    std::string Line81;
    std::int32_t ExpiryDate;
    bool KeepsPrivate;  // conference 2, registered and not public
  };
  const Case cases[] = {
      {"subscription mode, expires today", "-1", today, false},
      {"subscription mode, expires tomorrow", "-1", today + 1, true},
      {"subscription mode, no expiry date", "-1", 0, true},
      {"no subscription mode, expired", "0", today - 1, true},
      {"line 81 empty, expired", "", today - 1, true},
  };
  for (const auto& c : cases) {
    Board board;
    testing::FillStandardBoard(board, "C");
    board.Put("PCBOARD.DAT",
              testing::PcboardDat({{31, "CNAMES"}, {81, c.Line81}, {108, "2"}, {251, "MYBBS"}}));
    board.Put("USERS.SYS",
              testing::UsersSys(
                  {.ExpiryDate = static_cast<std::uint16_t>(c.ExpiryDate), .Registered = {2}}));
    board.Run({"WORK", "WORK\\FILES.LST"});
    const std::string control = board.Get("WORK/CONTROL.DAT");
    EXPECT_EQ(control.find("\r\n2\r\nPRIVATE       \r\n") != std::string::npos, c.KeepsPrivate)
        << c.What;
  }
}

TEST(Program, APcboardDatWithLfLineEndsIsSaidToReadEmpty) {
  Board board;
  testing::FillStandardBoard(board, "");
  std::string lf = testing::PcboardDat({{31, "CNAMES"}, {108, "2"}});
  std::string text;
  for (char c : lf) {
    if (c != '\r') text += c;
  }
  board.Put("PCBOARD.DAT", text);
  const auto run = board.Run({"WORK", "WORK\\FILES.LST"});
  EXPECT_NE(run.Stderr.find("orvanex: PCBOARD.DAT (" + board.Node("PCBOARD.DAT") +
                            ") has LF line ends without CR; every value reads empty"),
            std::string::npos)
      << run.Stderr;
  // Its line 31 then names no names file: nothing is opened for it.
  EXPECT_EQ(run.Stderr.find("cannot open"), std::string::npos) << run.Stderr;
}

#ifndef _WIN32
TEST(Program, ARelativeDriveFolderIsTakenFromTheCurrentFolder) {
  Board board;
  testing::FillStandardBoard(board, "C");
  board.Put("PCBOARD.DAT", testing::PcboardDat({{31, "C:\\PCB\\CNAMES"}, {108, "2"}}));
  board.Put("DRIVE-C/PCB/CNAMES.@@@", board.Get("CNAMES.@@@"));
  board.Put("DRIVE-C/WORK/CONTROL.DAT", "");
  const auto run = board.Run({"C:\\WORK", "C:\\WORK\\FILES.LST"}, {{"ORVANEX_DRIVE_C", "DRIVE-C"}});
  EXPECT_EQ(run.Stderr, "");
  EXPECT_NE(board.Get("DRIVE-C/WORK/CONTROL.DAT").find("\r\n1\r\nPUBLIC        \r\n"),
            std::string::npos);
  EXPECT_TRUE(testing::FileExists(board.Node("DRIVE-C/WORK/FILES.LST")));
}
#endif

// A board whose drive C: is a folder below others, as an emulator mounts one:
// the door's DOS names of drive C: are its files, the folder written as it
// stands or with a trailing separator (on Windows, "/" for "\" too).
TEST(Program, ADriveVariableMapsItsDriveToAFolderThatIsNotADrivesRoot) {
  const std::vector<std::string> endings = {"", "separator", "forward"};
  for (const std::string& ending : endings) {
    Board board;
    testing::FillStandardBoard(board, "CD");
    board.Put("PCBOARD.DAT", testing::PcboardDat({{31, "C:\\PCB\\CNAMES"}, {108, "2"}}));
    board.Put("DRIVE-C/PCB/CNAMES.@@@", board.Get("CNAMES.@@@"));
    board.Put("DRIVE-C/WORK/CONTROL.DAT", "");
    std::string folder = board.Node("DRIVE-C");
    if (ending == "separator") folder += std::filesystem::path::preferred_separator;
    if (ending == "forward") folder = std::filesystem::path(folder).generic_string() + "/";
    const auto run = board.Run({"C:\\WORK", "C:\\WORK\\FILES.LST"}, {{"ORVANEX_DRIVE_C", folder}});
    EXPECT_EQ(run.Stderr, "") << folder;
    // The console and the file list name the files by their DOS names.
    EXPECT_NE(run.Stdout.find("Reading C:\\PCB\\CNAMES.@@@ ... C:\\WORK\\CONTROL.DAT ... \r\n"),
              std::string::npos)
        << folder << run.Stdout;
    EXPECT_NE(board.Get("DRIVE-C/WORK/CONTROL.DAT").find("\r\n1\r\nPUBLIC        \r\n"),
              std::string::npos)
        << folder;
    EXPECT_EQ(board.Get("DRIVE-C/WORK/FILES.LST"), "C:\\WORK\\DOOR.ID\r\n") << folder;
    EXPECT_TRUE(testing::FileExists(board.Node("DRIVE-C/WORK/DOOR.ID"))) << folder;
  }
}

// A drive mapped to a folder that is not there: its files are missing files,
// each said with the host name it was looked for as.
TEST(Program, ADriveMappedToAMissingFolderHasNoFiles) {
  Board board;
  testing::FillStandardBoard(board, "");
  board.Put("PCBOARD.DAT", testing::PcboardDat({{31, "C:\\PCB\\CNAMES"}}));
  const std::string missing = board.Node("MISSING");
  const auto run = board.Run({"WORK", "LIST"}, {{"ORVANEX_DRIVE_C", missing}});
  EXPECT_EQ(run.ExitCode, 0);
  ExpectCannotOpen(run.Stderr, "C:\\PCB\\CNAMES.@@@", board.Node("MISSING/PCB/CNAMES.@@@"));
  EXPECT_NE(run.Stdout.find("Reading C:\\PCB\\CNAMES.@@@ ... "), std::string::npos) << run.Stdout;
  EXPECT_FALSE(std::filesystem::exists(missing));
}

TEST(Program, OrvanexCfgNamesTheConfigurationFile) {
  Board board;
  testing::FillStandardBoard(board, "");
  std::filesystem::rename(board.Bin("orvanex.CFG"), board.Root() + "/door.conf");
  const auto run = board.Run({"WORK", "LIST"}, {{"ORVANEX_CFG", board.Root() + "/door.conf"}});
  EXPECT_NE(run.Stdout.find("Thank-you"), std::string::npos) << run.Stdout;
  const auto missing = board.Run({"WORK", "LIST"}, {{"ORVANEX_CFG", board.Root() + "/none.conf"}});
  EXPECT_NE(missing.Stdout.find("Configuration file \"" + board.Root() + "/none.conf\"\r\n"),
            std::string::npos)
      << missing.Stdout;
  // That path alone is tried, made absolute.
  const auto relative = board.Run({"WORK", "LIST"}, {{"ORVANEX_CFG", "none.conf"}});
  EXPECT_EQ(Lines(relative.Stderr),
            std::vector<std::string>{"orvanex: configuration file not found; tried " +
                                     board.Node("none.conf")});
}

TEST(Program, MissingDoorRecordEndsTheRun) {
  Board board;
  testing::FillStandardBoard(board);
  std::filesystem::remove(board.Node("PCBOARD.SYS"));
  const auto before = testing::ListFolder(board.Node(""));
  const auto run = board.Run({"WORK", "LIST"});
  EXPECT_EQ(run.ExitCode, 0);
  EXPECT_EQ(run.Stdout,
            kBanner + kReading + "\r\n\"PCBOARD.SYS\" not found in Current Directory\r\n");
  EXPECT_EQ(testing::ListFolder(board.Node("")), before);
  ExpectCannotOpen(run.Stderr, "PCBOARD.SYS", board.Node("PCBOARD.SYS"));
}

TEST(Program, MissingUserFileEndsTheRun) {
  Board board;
  testing::FillStandardBoard(board);
  std::filesystem::remove(board.Node("USERS.SYS"));
  const auto before = testing::ListFolder(board.Node(""));
  const auto run = board.Run({"WORK", "LIST", "/I"});
  EXPECT_EQ(run.ExitCode, 0);
  EXPECT_EQ(run.Stdout, kBanner + kReading +
                            "PCBOARD.SYS ... \r\n"
                            "\"USERS.SYS\" not found in Current Directory\r\n");
  EXPECT_EQ(testing::ListFolder(board.Node("")), before);
  EXPECT_TRUE(testing::ListFolder(board.Node("WORK")).empty());
  ExpectCannotOpen(run.Stderr, "USERS.SYS", board.Node("USERS.SYS"));
}

TEST(Program, AWrongNodeFolderIsNamedOnStandardError) {
  // Run from the folder above the node: none of the node's files is there.
  Board board;
  testing::FillStandardBoard(board);
  board.Put("sub/PCBOARD.DAT", testing::PcboardDat({{31, "CNAMES"}}));
  const auto run = testing::RunProcess(board.Program(), {"WORK", "LIST"}, board.Node("sub"));
  EXPECT_NE(run.Stdout.find("\"PCBOARD.SYS\" not found in Current Directory\r\n"),
            std::string::npos);
  ExpectCannotOpen(run.Stderr, "PCBOARD.SYS", board.Node("sub/PCBOARD.SYS"));
}

// A board whose every input is as the board writes it, with every packet
// option, and a reply that asks for a conference.
void FillHealthyBoard(Board& board) {
  testing::FillStandardBoard(board);
  board.SetConfig("Springfield, IL", "217-555-0100", "CDWNFGB", "YF");
  board.Put("PCBOARD.DAT", testing::PcboardDat({{31, "CNAMES"},
                                                {36, "GEN\\WELCOME"},
                                                {47, "GEN\\GOODBYE"},
                                                {108, "2"},
                                                {251, "MYBBS"}}));
  board.Put("CNAMES.@@@", testing::NamesFile(
                              {{"MAIN BOARD", true, 0}, {"PUBLIC", true, 0}, {"PRIVATE", false, 0}},
                              400, "GEN\\NEWS", "GEN\\BLT.LST"));
  board.Put("GEN/WELCOME", "welcome");
  board.Put("GEN/GOODBYE", "goodbye");
  board.Put("GEN/NEWS", "news");
  board.Put("GEN/BLT1", "bulletin 1");
  board.Put("GEN/BLT2", "bulletin 2");
  std::string list = "GEN\\BLT1";
  list.resize(30, ' ');
  list += "GEN\\BLT2";
  list.resize(60, ' ');
  board.Put("GEN/BLT.LST", list);
  board.Put(
      "WORK/CONTROL.DAT",
      testing::CrLf({"MY BBS", "Old place", "555-1111", "SYSOP", "12345,MYBBS", "12-22-26,16:49:07",
                     "OLD NAME", "0", "0", "5", "0", "0", "MAIN", "WELCOME", "NEWS", "GOODBYE"}));
  board.Put("WORK/NEWFILES.DAT", "new files");
}

TEST(Program, AHealthyBoardSaysNothingOnStandardErrorInEitherMode) {
  Board board;
  FillHealthyBoard(board);
  const auto packet = board.Run({"WORK", "WORK\\FILES.LST"});
  EXPECT_NE(packet.Stdout.find("Scanning Bulletins ... 1  2 \r\n"), std::string::npos)
      << packet.Stdout;
  EXPECT_NE(packet.Stdout.find("Thank-you for using Orvanex!"), std::string::npos);
  EXPECT_EQ(packet.Stderr, "");

  board.Put("WORK/MYBBS.MSG",
            testing::ReplyFile({{.To = "All", .Subject = "Hello"},
                                {.To = "ORVANEX", .Subject = "ADD", .MsgNumber = "1"}}));
  const auto reply = board.Run({"WORK", "WORK\\FILES.LST", "/I"});
  EXPECT_NE(reply.Stdout.find("Writing USERS.SYS\r\nThank-you for using Orvanex!"),
            std::string::npos)
      << reply.Stdout;
  EXPECT_EQ(board.Get("ORVANEX.TXT"), "Added Conference 1 \r\n");
  EXPECT_EQ(reply.Stderr, "");
}

TEST(Program, FilesThatDoNotFitAreWarnedOfAsTheyAreReadInBothModes) {
  std::string cut = testing::UsersSys({});
  cut.resize(420);  // the selection, 5 bytes from 428, is not there
  struct Case {
    const char* What;
    std::string DoorRecord;
    std::string UserFile;
    std::string Warning;  // after "orvanex: warning: "; empty: none
  };
  const Case cases[] = {
      {"a door record of 128 bytes, as many boards write", testing::PcboardSys({}).substr(0, 128),
       testing::UsersSys({}), ""},
      {"a door record that holds FullName", testing::PcboardSys({}).substr(0, 109),
       testing::UsersSys({}), ""},
      {"a door record that ends inside FullName", testing::PcboardSys({}).substr(0, 108),
       testing::UsersSys({}),
       "PCBOARD.SYS (@PCBOARD.SYS) holds 108 bytes, fewer than the 109 up to the end of FullName, "
       "the last field the door reads"},
      {"an empty door record", "", testing::UsersSys({}),
       "PCBOARD.SYS (@PCBOARD.SYS) holds 0 bytes, fewer than the 109 up to the end of FullName, "
       "the last field the door reads"},
      {"a record size below the caller's record", testing::PcboardSys({}),
       testing::UsersSys({.RecordSize = 100}),
       "USERS.SYS (@USERS.SYS) does not fit its header: its record size 100 is below 218"},
      {"a user file cut short", testing::PcboardSys({}), cut,
       "USERS.SYS (@USERS.SYS) does not fit its header: its selection ends at byte 433, past the "
       "end of the 420-byte file"},
  };
  for (const auto& c : cases) {
    for (const bool replyMode : {false, true}) {
      Board board;
      testing::FillStandardBoard(board, "");
      board.Put("PCBOARD.SYS", c.DoorRecord);
      board.Put("USERS.SYS", c.UserFile);
      // A reply without control messages: only read.
      board.Put("WORK/MYBBS.MSG", testing::ReplyFile({{.To = "All", .Subject = "Hello"}}));
      std::vector<std::string> args = {"WORK", "WORK\\FILES.LST"};
      if (replyMode) args.push_back("/I");
      const auto run = board.Run(args);
      EXPECT_NE(run.Stdout.find("Thank-you for using Orvanex!"), std::string::npos) << c.What;
      std::vector<std::string> expected;
      if (!c.Warning.empty()) {
        std::string warning = "orvanex: warning: " + c.Warning;
        for (const char* name : {"PCBOARD.SYS", "USERS.SYS"}) {
          const std::string mark = std::string("@") + name;
          const std::size_t at = warning.find(mark);
          if (at != std::string::npos) warning.replace(at, mark.size(), board.Node(name));
        }
        expected.push_back(warning);
      }
      EXPECT_EQ(Lines(run.Stderr), expected) << c.What << (replyMode ? " (reply mode)" : "");
    }
  }
}

TEST(Program, ReplyModeChosenFromInsideAWordIsSaid) {
  struct Case {
    std::vector<std::string> Args;
    std::string Word;  // empty: nothing said
  };
  const Case cases[] = {
      {{"WORK", "WORK\\FILES.LST", "/I"}, ""},
      {{"WORK/i", "WORK\\FILES.LST"}, ""},
      {{"WORK", "/srv/bbs/Incoming/files.lst"}, "/srv/bbs/Incoming/files.lst"},
      {{"WORK", "WORK\\FILES.LST", "/ix"}, "/ix"},
  };
  for (const auto& c : cases) {
    Board board;
    testing::FillStandardBoard(board);
    board.Put("WORK/MYBBS.MSG", testing::ReplyFile({{.To = "All", .Subject = "Hello"}}));
    const auto run = board.Run(c.Args);
    EXPECT_NE(run.Stdout.find("Processing WORK\\MYBBS.MSG ... "), std::string::npos) << c.Args[1];
    std::vector<std::string> expected;
    if (!c.Word.empty()) {
      expected.push_back("orvanex: \"/I\" inside \"" + c.Word +
                         "\" chose reply mode; the command line takes the board's DOS names, "
                         "not host paths");
    }
    EXPECT_EQ(Lines(run.Stderr), expected) << c.Args[1];
  }
}

TEST(Program, ARunWithNoOptionsReachesTheFarewell) {
  Board board;
  testing::FillStandardBoard(board, "");
  const auto run = board.Run({});
  EXPECT_EQ(run.ExitCode, 0);
  EXPECT_EQ(run.Stdout, kBanner + kReading +
                            "PCBOARD.SYS ... USERS.SYS ... \r\n"
                            "Reading CNAMES.@@@ ... Writing  ... \r\n"
                            "Copying Files ... \r\n"
                            "\r\n"
                            "Thank-you for using Orvanex!\r\n");
  // The current folder served as the work folder, as it always has; the
  // sysop is told so.
  EXPECT_EQ(run.Stderr,
            std::string("orvanex: no work folder on the command line, so the packet's files "
                        "(CONTROL.DAT, DOOR.ID, the copies, the reply) are read and written in "
                        "the current folder; see orvanex --help") +
                testing::kErrorLineEnd);
}

// A drive without a folder: on POSIX, one whose variable is unset or empty;
// on Windows, which has drives of its own, one whose variable names a folder
// that depends on a current folder or drive (a node's door and the bridge do
// not share theirs). Its names act as missing files, and it is said once.
TEST(Program, UnmappedDriveActsAsAMissingFileAndSaysSoOnce) {
  struct Case {
    std::vector<std::pair<std::string, std::string>> Environment;
    std::string Said;
  };
#ifdef _WIN32
  const std::string notAbsolute = ") is not an absolute folder\r\n";
  const Case cases[] = {
      {{{"ORVANEX_DRIVE_C", "DRIVE-C"}},
       "orvanex: drive C: is not mapped; ORVANEX_DRIVE_C (DRIVE-C" + notAbsolute},
      {{{"ORVANEX_DRIVE_C", "\\DRIVE-C"}},
       "orvanex: drive C: is not mapped; ORVANEX_DRIVE_C (\\DRIVE-C" + notAbsolute},
      {{{"ORVANEX_DRIVE_C", "Z:DRIVE-C"}},
       "orvanex: drive C: is not mapped; ORVANEX_DRIVE_C (Z:DRIVE-C" + notAbsolute},
  };
#else
  const std::string said =
      "orvanex: drive C: is not mapped; set ORVANEX_DRIVE_C to its host folder\n";
  const Case cases[] = {{{}, said}, {{{"ORVANEX_DRIVE_C", ""}}, said}};
#endif
  for (const Case& c : cases) {
    Board board;
    testing::FillStandardBoard(board, "");
    board.Put("PCBOARD.DAT", testing::PcboardDat({{31, "C:\\PCB\\CNAMES"}}));
    // Where a folder taken from the node's would find a names file.
    board.Put("DRIVE-C/PCB/CNAMES.@@@", board.Get("CNAMES.@@@"));
    const auto run = board.Run({"C:\\WORK", "C:\\WORK\\LIST"}, c.Environment);
    EXPECT_EQ(run.ExitCode, 0);
    EXPECT_EQ(run.Stderr, c.Said);
    EXPECT_NE(run.Stdout.find("Reading C:\\PCB\\CNAMES.@@@ ... "), std::string::npos);
    EXPECT_EQ(run.Stdout.find("PUBLIC"), std::string::npos) << run.Stdout;
    EXPECT_EQ(testing::ListFolder(board.Node("DRIVE-C")), std::vector<std::string>{"PCB"});
  }
}

// What is said of the node's files keeps the order of their reads: the
// door record's warning, then the names file's drive, which its open says.
TEST(Program, WhatIsSaidOfTheNodesFilesKeepsTheOrderOfTheirReads) {
  Board board;
  testing::FillStandardBoard(board, "");
  board.Put("PCBOARD.DAT", testing::PcboardDat({{31, "D:\\PCB\\CNAMES"}}));
  board.Put("PCBOARD.SYS", board.Get("PCBOARD.SYS").substr(0, 100));
#ifdef _WIN32
  const std::vector<std::pair<std::string, std::string>> unmapped = {
      {"ORVANEX_DRIVE_D", "DRIVE-D"}};
#else
  const std::vector<std::pair<std::string, std::string>> unmapped = {};
#endif
  const auto run = board.Run({"C:\\WORK", "C:\\WORK\\LIST"}, unmapped);
  const std::size_t warning = run.Stderr.find("PCBOARD.SYS (");
  const std::size_t drive = run.Stderr.find("drive D: is not mapped");
  ASSERT_NE(warning, std::string::npos) << run.Stderr;
  ASSERT_NE(drive, std::string::npos) << run.Stderr;
  EXPECT_LT(warning, drive) << run.Stderr;
}

#ifdef _WIN32
// The program's own path is the system's name for it: the variable of its
// drive, set for a board, does not move the configuration file beside it.
TEST(Program, TheConfigurationBesideTheProgramIsFoundWithItsDriveMapped) {
  Board board;
  testing::FillStandardBoard(board, "");
  const std::string variable = std::string("ORVANEX_DRIVE_") + AsciiUpper(board.Program()[0]);
  const auto run = board.Run({"WORK", "LIST"}, {{variable, board.Node("ELSEWHERE")}});
  EXPECT_EQ(run.Stderr, "");
  EXPECT_NE(run.Stdout.find(testing::kFarewell), std::string::npos) << run.Stdout;
}

// A drive whose variable is unset or empty is the Windows drive of that
// letter, as for a board under NTVDM: a Windows name is the file it names.
TEST(Program, AWindowsDriveIsItselfWithoutItsVariable) {
  for (const bool empty : {false, true}) {
    Board board;
    testing::FillStandardBoard(board, "CD");
    const std::string names = board.Node("CNAMES");
    board.Put("PCBOARD.DAT", testing::PcboardDat({{31, names}, {108, "2"}}));
    board.Put("WORK/CONTROL.DAT", "");
    const std::string variable = std::string("ORVANEX_DRIVE_") + names[0];
    std::vector<std::pair<std::string, std::string>> environment;
    if (empty) environment.push_back({variable, ""});
    const std::string work = board.Node("WORK\\");
    const auto run = board.Run({work, work + "FILES.LST"}, environment);
    EXPECT_EQ(run.Stderr, "") << variable << (empty ? " empty" : " unset");
    EXPECT_NE(board.Get("WORK/CONTROL.DAT").find("\r\n1\r\nPUBLIC        \r\n"), std::string::npos)
        << run.Stdout;
    EXPECT_TRUE(testing::FileExists(board.Node("WORK/DOOR.ID")));
  }
}
#endif

TEST(Program, HelpAndVersionTouchNoFile) {
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"/?"}, "help"},
      {{"-h"}, "help"},
      {{"--HELP"}, "help"},
      {{"--Version"}, "version"},
#ifndef _WIN32  // empty arguments join into blanks around the word
      {{"", "--help", ""}, "help"},
#endif
  };
  for (const auto& [args, kind] : cases) {
    Board board;  // no configuration, no board files
    const auto run = board.Run(args);
    EXPECT_EQ(run.ExitCode, 0);
    // The program's own text, not the door's console: lines end as the host
    // ends them, and Windows, with drives of its own, hears that a drive
    // variable maps one drive.
#ifdef _WIN32
    const std::string end = "\r\n";
    const bool drives = false;
#else
    const std::string end = "\n";
    const bool drives = true;
#endif
    if (kind == "version") {
      EXPECT_EQ(run.Stdout, "Orvanex Ver 1.00" + end);
    } else {
      const std::string banner = kBanner.substr(0, kBanner.size() - 2) + end;
      EXPECT_EQ(run.Stdout.substr(0, banner.size()), banner);
      EXPECT_NE(run.Stdout.find("ORVANEX_DRIVE_C names"), std::string::npos);
      EXPECT_EQ(run.Stdout.find("is on the drive C: itself, unless") != std::string::npos, !drives);
      EXPECT_NE(run.Stdout.find("ORVANEX_CFG"), std::string::npos);
      // Where to read on: the inspect tool and the manual pages.
      EXPECT_NE(run.Stdout.find("(orvanex-inspect --help)"), std::string::npos);
      EXPECT_NE(run.Stdout.find("orvanex(1) and orvanex-inspect(1)"), std::string::npos);
      // The system's configuration file exists only where drives are mapped (POSIX).
      EXPECT_EQ(run.Stdout.find("/etc/orvanex/orvanex.CFG") != std::string::npos, drives);
#ifndef _WIN32
      EXPECT_EQ(run.Stdout.find('\r'), std::string::npos);
#endif
    }
    EXPECT_EQ(testing::ListFolder(board.Node("")), std::vector<std::string>{"WORK"});
  }
  // Anything more is an ordinary command line.
  Board board;
  const auto run = board.Run({"--help", "LIST"});
  EXPECT_NE(run.Stdout.find("Configuration file \""), std::string::npos);
}

}  // namespace
}  // namespace orvanex
