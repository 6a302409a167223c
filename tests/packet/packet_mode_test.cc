// Whole-program runs of packet mode over a small board.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/board_files.h"
#include "support/board_runner.h"
#include "support/temp_files.h"
#include "util/dates.h"

namespace orvanex {
namespace {

using testing::Board;
using testing::Conference;
using testing::CrLf;
using testing::UserFields;

// The last line has no line end because the run carries on along it: with "Writing ..." when
// CONTROL.DAT is not read, or with the name of CONTROL.DAT when it is. It fits only boards whose
// names file is CNAMES.@@@ and can be read.
const std::string kHead =
    "Orvanex Ver 1.00 - QWK conference door for PCBoard 15.0\r\n"
    "Reading Configuration File ... PCBOARD.DAT ... PCBOARD.SYS ... USERS.SYS ... \r\n"
    "Reading CNAMES.@@@ ... ";
using testing::kFarewell;

const std::string kOldControl = CrLf({"MY BBS", "Old place", "555-1111", "SYSOP", "12345,MYBBS",
                                      "12-22-2026,16:49:07", "OLD NAME", "0", "0", "5", "1", "0",
                                      "MAIN", "1", "PUBLIC", "WELCOME", "NEWS", "GOODBYE"});

// A caller last on 2026-12-20 at 14:30, registered in conference 2.
const UserFields kCaller{.LastCallDate = 46375,
                         .LastCallTime = "14:30",
                         .SecurityLevel = 20,
                         .ExpiryDate = 65535,
                         .Registered = {2}};

// Bulletin list records: a 30-byte path, padded.
std::string Record(const std::string& path, char pad = ' ') {
  std::string record = path;
  // The resize pads a short path and would also cut a longer one, so a record is 30 bytes whatever
  // is passed. The scan depends on that width to find the next record.
  record.resize(30, pad);
  return record;
}

// The standard board is laid down first and its files are then replaced, so a test that needs
// other contents must put them after this call. The options choose what packet mode does; the
// flags hold one letter per bulletin, in list order.
void FillPacketBoard(Board& board, const std::string& options, const std::string& flags = "") {
  testing::FillStandardBoard(board);
  board.SetConfig("Springfield, IL", "217-555-0100", options, flags);
  board.Put("PCBOARD.DAT", testing::PcboardDat({{31, "CNAMES"},
                                                {36, "GEN\\WELCOME"},
                                                {47, "GEN\\GOODBYE"},
                                                {108, "4"},
                                                {251, "MYBBS"}}));
  // The caller has level 20 and is registered in conference 2 only. Conferences 0 and 1 are open
  // to all at level 0, and 2 is closed but registered. Conference 3 asks for level 90 and 4 is
  // closed without a registration, so CONTROL.DAT must list exactly 0, 1 and 2.
  board.Put("CNAMES.@@@", testing::NamesFile({{"MAIN BOARD", true, 0},
                                              {"PUBLIC", true, 0},
                                              {"PRIVATE", false, 0},
                                              {"HIGH LEVEL", true, 90},
                                              {"SECRET", false, 0}},
                                             400, "GEN\\NEWS", "GEN\\BLT.LST"));
  // The last call is stored as a day number in which 1900-01-01 is day 1, so 46375 is 2026-12-20.
  // The file times set below lie on either side of that day.
  board.Put("USERS.SYS", testing::UsersSys(kCaller));
  board.Put("WORK/CONTROL.DAT", kOldControl);
  board.Put("GEN/WELCOME", "welcome screen");
  board.Put("GEN/GOODBYE", "goodbye screen");
  board.Put("GEN/NEWS", "news");
  testing::SetLocalTime(board.Node("GEN/NEWS"), 2026, 12, 21, 9, 0);
  for (int k = 1; k <= 5; ++k) {
    board.Put("GEN/BLT" + std::to_string(k), "bulletin " + std::to_string(k));
    testing::SetLocalTime(board.Node("GEN/BLT" + std::to_string(k)), 2026, 12, 1, 9, 0);
  }
  // This has to follow the loop, which gives all five bulletins the older time. BLT3 is then the
  // one bulletin newer than the caller's last call on 12-20 at 14:30.
  testing::SetLocalTime(board.Node("GEN/BLT3"), 2026, 12, 21, 9, 0);
  // The second record is padded with NUL bytes and the others with blanks, so both kinds of
  // padding are in the list. Five records make 150 bytes.
  board.Put("GEN/BLT.LST", Record("GEN\\BLT1") + Record("GEN\\BLT2", '\0') + Record("GEN\\BLT3") +
                               Record("GEN\\BLT4") + Record("GEN\\BLT5"));
}

TEST(PacketMode, WithoutOptionsOnlyTheFileListIsOpened) {
  Board board;
  FillPacketBoard(board, "");
  const auto run = board.Run({"WORK", "WORK\\FILES.LST"});
  EXPECT_EQ(run.ExitCode, 0);
  // The empty line stands where the bulletin scan would report if option B were set.
  EXPECT_EQ(run.Stdout,
            kHead + "Writing WORK\\FILES.LST ... \r\nCopying Files ... \r\n\r\n" + kFarewell);
  EXPECT_EQ(board.Get("WORK/CONTROL.DAT"), kOldControl);
  EXPECT_EQ(board.Get("WORK/FILES.LST"), "");
  EXPECT_FALSE(testing::FileExists(board.Node("WORK/DOOR.ID")));
}

// The CONTROL.DAT packet mode writes for kCaller on the board FillPacketBoard
// makes, line by line.
std::vector<std::string> ControlLines() {
  return {
      "MY BBS",
      "Springfield, IL",
      "217-555-0100",
      "SYSOP",
      "ORVANEX,MYBBS",
      "12-22-2026,16:49:07",
      "JOHN Q PUBLIC            ",
      "0",
      "0",
      "5",
      "2",
      "0",
      "MAIN BOARD    ",
      "1",
      "PUBLIC        ",
      "2",
      "PRIVATE       ",
      "WELCOME",
      "NEWS",
      "GOODBYE",
      "0",
      "23",
      "JOHN Q PUBLIC",
      "JOHN",
      "SPRINGFIELD, IL",
      "555-0199",
      "555-0100",
      "20",
      "06-05-79",
      "12-20-26",
      "14:30 ",
      "7",
      "0",
      "0",
      "3",
      "0",
      "2",
      "60",
      "35",
      "25",
      "100",
      "100",
      "0",
      "16:49:07",
      "12-22-26",
      "",
      "0",
  };
}

TEST(PacketMode, ControlFileAlone) {
  Board board;
  FillPacketBoard(board, "C");
  const auto run = board.Run({"WORK", "WORK\\FILES.LST"});
  // CONTROL.DAT is named twice: the old file is read first, which ends the "Reading" line, and the
  // new one is then written.
  EXPECT_EQ(run.Stdout, kHead +
                            "WORK\\CONTROL.DAT ... \r\n"
                            "Writing WORK\\CONTROL.DAT ... WORK\\FILES.LST ... \r\n"
                            "Copying Files ... \r\n\r\n" +
                            kFarewell);
  const std::string expected = CrLf(ControlLines());
  EXPECT_EQ(board.Get("WORK/CONTROL.DAT"), expected);
  EXPECT_EQ(board.Get("WORK/FILES.LST"), "");  // the control file is not listed
}

// A text field as the board writes it: the text, then NUL bytes to its width.
std::string Nul(const std::string& text, std::size_t width) {
  // The width must be at least the length of the text, since the subtraction is unsigned and would
  // wrap round to a huge count.
  return text + std::string(width - text.size(), '\0');
}

TEST(PacketMode, TheNulBytesOfTheBoardsRecordsNeverReachTheControlFile) {
  Board board;
  FillPacketBoard(board, "C");
  // Conference 2 is open to all here because the caller's registrations are emptied below, and
  // conference 3 asks for level 90. The same three conferences are therefore listed, and
  // ControlLines still fits line for line. PADDED BLANKS has 13 characters, so one blank fills it
  // to 14.
  board.Put("CNAMES.@@@", testing::NamesFile({{Nul("MAIN BOARD", 14), true, 0},
                                              {Nul("PUBLIC", 14), true, 0},
                                              {"PADDED BLANKS", true, 0},
                                              {Nul("", 14), true, 90}},
                                             400));
  UserFields caller = kCaller;
  caller.CallerName = Nul("JOHN Q PUBLIC", 26);
  caller.City = Nul("SPRINGFIELD, IL", 25);
  caller.HomePhone = Nul("555-0199", 14);
  caller.BusinessPhone = Nul("", 14);
  caller.LastCallTime = Nul("14:30", 6);
  caller.Registered = {};
  board.Put("USERS.SYS", testing::UsersSys(caller));
  board.Put("PCBOARD.SYS", testing::PcboardSys({.FirstName = Nul("JOHN", 15),
                                                .FullName = Nul("JOHN Q PUBLIC", 25)}));
  // Line 6 as the board writes it.
  board.Put("WORK/CONTROL.DAT", CrLf({"MY BBS", "Old place", "555-1111", "SYSOP", "12345,MYBBS",
                                      "12-22-26,16:49:07", "OLD NAME", "0", "0", "5", "0", "0",
                                      Nul("MAIN BOARD", 14), "WELCOME", "NEWS", "GOODBYE"}));
  const auto run = board.Run({"WORK", "WORK\\FILES.LST"});
  EXPECT_EQ(run.Stderr, "");
  std::vector<std::string> lines = ControlLines();
  lines[5] = "12-22-26,16:49:07";  // line 6 is kept from the board's CONTROL.DAT
  // the fields without the NUL bytes that fill them to their width
  lines[6] = "JOHN Q PUBLIC";
  lines[12] = "MAIN BOARD";
  lines[14] = "PUBLIC";
  lines[16] = "PADDED BLANKS ";  // blank-padded: kept whole
  lines[26] = "";
  lines[30] = "14:30";
  const std::string expected = CrLf(lines);
  const std::string written = board.Get("WORK/CONTROL.DAT");
  EXPECT_EQ(written, expected);
  EXPECT_EQ(written.find('\0'), std::string::npos);
}

TEST(PacketMode, InputsThatCannotBeOpenedAreNamedOnStandardError) {
  Board board;
  FillPacketBoard(board, "CDWNFG");
  board.Put("PCBOARD.DAT", testing::PcboardDat({{31, "NONAMES"},
                                                {36, "GEN\\NOWELCOME"},
                                                {47, ""},  // an empty name: no line
                                                {108, "4"}}));
  // The missing CONTROL.DAT must give no message of its own: without the names file it is not even
  // looked at.
  std::filesystem::remove(board.Node("WORK/CONTROL.DAT"));
  const auto run = board.Run({"WORK", "NOFOLDER\\FILES.LST"});
  EXPECT_NE(run.Stdout.find(kFarewell), std::string::npos);
  // One line each, in the order the run meets them, with the absolute host
  // path; the reason is the system's.
  const std::vector<std::string> expected = {
      "orvanex: cannot open NONAMES.@@@ (" + board.Node("NONAMES.@@@") + "): ",
      // Without the names file CONTROL.DAT is not read or written.
      "orvanex: without the conference names file NONAMES.@@@, CONTROL.DAT is left as the "
      "board wrote it",
      "orvanex: cannot write NOFOLDER\\FILES.LST (" + board.Node("NOFOLDER/FILES.LST") + "): ",
      "orvanex: cannot open GEN\\NOWELCOME (" + board.Node("GEN/NOWELCOME") + "): ",
  };
  std::vector<std::string> lines;
  std::size_t start = 0;
  // Only text closed by a line end counts as a line.
  for (std::size_t end; (end = run.Stderr.find('\n', start)) != std::string::npos; start = end + 1)
    lines.push_back(run.Stderr.substr(start, end - start));
  // The check has to stop the test here, because the loop below uses the same index for both
  // vectors.
  ASSERT_EQ(lines.size(), expected.size()) << run.Stderr;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string& want = expected[i];
    // Only the beginning is compared, since the system's reason differs from host to host. An
    // expected text ending in a blank is one that a reason must follow.
    EXPECT_EQ(lines[i].substr(0, want.size()), want) << lines[i];
    if (want.back() == ' ') {
      EXPECT_GT(lines[i].size(), want.size()) << "no reason: " << lines[i];
    }
  }
}

TEST(PacketMode, AMissingNewsFileIsNamedOnceThoughOfferedTwice) {
  Board board;
  FillPacketBoard(board, "NF");
  std::filesystem::remove(board.Node("GEN/NEWS"));
  const auto run = board.Run({"WORK", "WORK\\FILES.LST"});
  EXPECT_EQ(run.Stderr.find("orvanex: cannot open GEN\\NEWS ("), 0u) << run.Stderr;
  // If the first line end is also the last byte, there is exactly one line. The check above has
  // already shown that the output is not empty.
  EXPECT_EQ(run.Stderr.find('\n'), run.Stderr.size() - 1) << run.Stderr;
}

TEST(PacketMode, ACopyWhoseNameIsTooLongIsSaidAndNotMade) {
  // The welcome's own name is too long for a copy; the goodbye's copy, in a
  // work folder of a long name, is 65 characters.
  const std::string longName = "GEN\\" + std::string(61, 'W');
  // The work folder with its backslash has 58 characters. The goodbye's copy is then 58 + 7 = 65,
  // just one over the limit of 64, and the welcome's is 58 + 61 = 119.
  const std::string work = std::string(57, 'K') + "\\";
  Board board;
  FillPacketBoard(board, "WG");
  board.Put(
      "PCBOARD.DAT",
      testing::PcboardDat(
          {{31, "CNAMES"}, {36, longName}, {47, "GEN\\GOODBYE"}, {108, "4"}, {251, "MYBBS"}}));
  // Putting a file there makes the work folder exist, so the length of the name is the only reason
  // left to refuse the copies.
  board.Put(std::string(57, 'K') + "/KEEP", "");
  board.Put("GEN/" + std::string(61, 'W'), "welcome");
  const auto run = board.Run({work, "FILES.LST"});
  EXPECT_NE(run.Stdout.find("Copying Files ... \r\n"), std::string::npos) << run.Stdout;
  const std::string end = testing::kErrorLineEnd;
  EXPECT_EQ(run.Stderr, "orvanex: cannot write " + work + std::string(61, 'W') + " (" +
                            board.Node(std::string(57, 'K') + "/" + std::string(61, 'W')) +
                            "): name longer than 64 characters" + end + "orvanex: cannot write " +
                            work + "GOODBYE (" + board.Node(std::string(57, 'K') + "/GOODBYE") +
                            "): name longer than 64 characters" + end);
  // A copy that was not made must not be listed.
  EXPECT_EQ(board.Get("FILES.LST"), "");
}

TEST(PacketMode, DoorIdAlone) {
  Board board;
  FillPacketBoard(board, "D");
  const auto run = board.Run({"WORK", "WORK\\FILES.LST"});
  // The list is opened before DOOR.ID is written, because WriteDoorId enters the name in it. The
  // entry carries the work folder as well, unlike the bare name given in the file list test.
  EXPECT_EQ(run.Stdout, kHead +
                            "Writing WORK\\FILES.LST ... WORK\\DOOR.ID ... \r\n"
                            "Copying Files ... \r\n\r\n" +
                            kFarewell);
  EXPECT_EQ(board.Get("WORK/CONTROL.DAT"), kOldControl);
  EXPECT_EQ(board.Get("WORK/DOOR.ID").size(), 117u);
  EXPECT_EQ(board.Get("WORK/FILES.LST"), "WORK\\DOOR.ID\r\n");
}

TEST(PacketMode, EveryOptionInLowerCase) {
  Board board;
  // The names on the console and in the list come out in upper case even though options, flags and
  // arguments are all lower case. Of the flags, f takes BLT1 although it is old, n leaves BLT2,
  // and y takes BLT3, which is newer than the last call.
  FillPacketBoard(board, "cdwnfgb", "fny");
  board.Put("WORK/NEWFILES.DAT", "new files");
  board.Put("WORK/FILES.LST", "OLD ENTRY\r\n\x1a");
  const auto run = board.Run({"work", "work\\files.lst"});
  EXPECT_EQ(run.Stdout,
            kHead +
                "WORK\\CONTROL.DAT ... \r\n"
                "Writing WORK\\CONTROL.DAT ... WORK\\FILES.LST ... WORK\\DOOR.ID ... \r\n"
                "Copying Files ... WELCOME ... NEWS ... NEWS ... GOODBYE ... \r\n"
                "Scanning Bulletins ... 1  3 \r\n" +
                kFarewell);
  // The old entry stays and the first new one goes over its end mark. NEWS is listed twice because
  // it was offered twice. NEWFILES.DAT was already in the work folder and is listed without being
  // named on the console. CONTROL.DAT is not listed.
  EXPECT_EQ(board.Get("WORK/FILES.LST"),
            CrLf({"OLD ENTRY", "WORK\\DOOR.ID", "WORK\\WELCOME", "WORK\\NEWS", "WORK\\NEWS",
                  "WORK\\GOODBYE", "WORK\\NEWFILES.DAT", "WORK\\BLT-0.1", "WORK\\BLT-0.3"}));
  EXPECT_EQ(board.Get("WORK/WELCOME"), "welcome screen");
  EXPECT_EQ(board.Get("WORK/BLT-0.1"), "bulletin 1");
  EXPECT_EQ(board.Get("WORK/BLT-0.3"), "bulletin 3");
  // A copy keeps the time of its source rather than the time of the run.
  EXPECT_EQ(testing::ModificationTime(board.Node("WORK/BLT-0.3")),
            testing::ModificationTime(board.Node("GEN/BLT3")));
  // The exact listing also shows that no working file, such as CONTROL.$$$, is left behind.
  EXPECT_EQ(testing::ListFolder(board.Node("WORK")),
            (std::vector<std::string>{"BLT-0.1", "BLT-0.3", "CONTROL.DAT", "DOOR.ID", "FILES.LST",
                                      "GOODBYE", "NEWFILES.DAT", "NEWS", "WELCOME"}));
}

TEST(PacketMode, NewsNotNewerThanTheLastCallIsNotCopied) {
  Board board;
  FillPacketBoard(board, "N");
  // This is the very minute of the last call, the edge of the rule: an equal time does not count
  // as newer.
  testing::SetLocalTime(board.Node("GEN/NEWS"), 2026, 12, 20, 14, 30);
  const auto run = board.Run({"WORK", "WORK\\FILES.LST"});
  EXPECT_NE(run.Stdout.find("Copying Files ... \r\n"), std::string::npos);
  EXPECT_FALSE(testing::FileExists(board.Node("WORK/NEWS")));
}

TEST(PacketMode, BulletinScanTakesTheShorterOfListAndFlags) {
  struct Case {
    const char* What;
    std::string Flags;
    std::size_t ListBytes;  // of the five-record list
    std::string Console;
  };
  // Whole records are counted and the rest dropped: 95 bytes give 95 / 30 = 3 records with 5 bytes
  // over, and 29 bytes give none. The scan ends with the shorter side, so ten flags over four
  // records stop at 4. Each bulletin taken adds its number with a blank on both sides, so a scan
  // that takes nothing ends right after the dots.
  const Case cases[] = {
      {"ten flags, four records", "FFFFFFFFFF", 120, "Scanning Bulletins ... 1  2  3  4 "},
      {"95 bytes: three records", "FFFFF", 95, "Scanning Bulletins ... 1  2  3 "},
      {"29 bytes: no record", "FFFFF", 29, "Scanning Bulletins ..."},
      {"empty list", "FFFFF", 0, "Scanning Bulletins ..."},
      {"no flags", "", 150, "Scanning Bulletins ..."},
      {"other flags", "NXy", 150, "Scanning Bulletins ... 3 "},
  };
  for (const auto& c : cases) {
    Board board;
    FillPacketBoard(board, "B", c.Flags);
    board.Put("GEN/BLT.LST", board.Get("GEN/BLT.LST").substr(0, c.ListBytes));
    const auto run = board.Run({"WORK", "WORK\\FILES.LST"});
    EXPECT_EQ(run.Stdout, kHead + "Writing WORK\\FILES.LST ... \r\nCopying Files ... \r\n" +
                              c.Console + "\r\n" + kFarewell)
        << c.What;
  }
}

// The same board is run twice. The first run must leave the list missing, or the second could not
// show that option B creates it.
TEST(PacketMode, BulletinListIsCreatedWhenMissingAndOnlyWithB) {
  Board board;
  FillPacketBoard(board, "W", "F");
  std::filesystem::remove(board.Node("GEN/BLT.LST"));
  board.Run({"WORK", "WORK\\FILES.LST"});
  EXPECT_FALSE(testing::FileExists(board.Node("GEN/BLT.LST")));
  board.SetConfig("x", "y", "B", "F");
  const auto run = board.Run({"WORK", "WORK\\FILES.LST"});
  EXPECT_NE(run.Stdout.find("Scanning Bulletins ...\r\n"), std::string::npos);
  EXPECT_EQ(board.Get("GEN/BLT.LST"), "");
}

TEST(PacketMode, BadInputsStillEndWithTheFarewell) {
  struct Case {
    const char* What;
    std::string Control;  // the existing CONTROL.DAT
    std::string BulletinList;
  };
  // The broken control files have no lines, no line ends, a conference count below zero or far too
  // large, or far more lines than needed. Each bulletin list has one record that names no file to
  // copy: blanks, NUL bytes, a folder with and without its backslash, and a missing file. The
  // flags would take any of them.
  const Case cases[] = {
      {"empty control file", "", Record(std::string(30, ' '))},
      {"no line ends", std::string(100000, 'x'), Record(std::string(30, '\0'), '\0')},
      {"line 11 of -5", CrLf({"", "", "", "", "", "", "", "", "", "", "-5"}), Record("GEN")},
      {"line 11 of 99999", CrLf({"", "", "", "", "", "", "", "", "", "", "99999"}),
       Record("GEN\\")},
      {"many lines", CrLf(std::vector<std::string>(200000, "0")), Record("NOWHERE\\X")},
  };
  for (const auto& c : cases) {
    Board board;
    FillPacketBoard(board, "CDWNFGB", "FFFF");
    board.Put("WORK/CONTROL.DAT", c.Control);
    board.Put("GEN/BLT.LST", c.BulletinList);
    std::filesystem::remove(board.Node("GEN/GOODBYE"));
    const auto run = board.Run({"WORK", "WORK\\FILES.LST"});
    EXPECT_EQ(run.ExitCode, 0) << c.What;
    // Comparing the tail shows that the farewell comes last and starts on a line of its own.
    EXPECT_EQ(run.Stdout.substr(run.Stdout.size() - kFarewell.size() - 2), "\r\n" + kFarewell)
        << c.What;
    EXPECT_NE(run.Stdout.find(
                  "Copying Files ... WELCOME ... NEWS ... NEWS ... \r\nScanning Bulletins ...\r\n"),
              std::string::npos)
        << c.What;
    // Conferences 0, 1 and 2 listed: 17 + 30 lines.
    const std::string control = board.Get("WORK/CONTROL.DAT");
    std::size_t lines = 0;
    // Stepping over the two bytes just found keeps the search from finding the same line end for
    // ever.
    for (std::size_t at = 0; (at = control.find("\r\n", at)) != std::string::npos; at += 2) ++lines;
    EXPECT_EQ(lines, 47u) << c.What;
  }
}

TEST(PacketMode, AMissingWorkFolderOrListChangesNothingElse) {
  Board board;
  FillPacketBoard(board, "CDWB", "F");
  const auto before = testing::ListFolder(board.Node(""));
  const auto run = board.Run({"NOWORK", "NOWORK\\FILES.LST"});
  EXPECT_EQ(run.ExitCode, 0);
  EXPECT_NE(run.Stdout.find(kFarewell), std::string::npos);
  // The equal listing shows that the missing work folder was not created on the way.
  EXPECT_EQ(testing::ListFolder(board.Node("")), before);
}

// Without the conference names file the door cannot tell which conferences
// the caller may use: the board's own CONTROL.DAT stays, and packet mode goes
// on as without option C.
TEST(PacketMode, WithoutTheConferenceNamesFileTheControlFileIsLeftAlone) {
  for (const testing::NamesFileProblem& c : testing::NamesFileProblems()) {
    for (const std::string options : {"CD", "D"}) {
      Board board;
      FillPacketBoard(board, options);
      // This must come after FillPacketBoard, which puts a good names file in place. The expected
      // output is the same for both option strings, as C has nothing left to do.
      testing::PutNamesFileProblem(board, c, {{108, "4"}});
      const auto run = board.Run({"WORK", "WORK\\FILES.LST"});
      EXPECT_EQ(run.Stdout,
                "Orvanex Ver 1.00 - QWK conference door for PCBoard 15.0\r\n"
                "Reading Configuration File ... PCBOARD.DAT ... PCBOARD.SYS ... USERS.SYS ... \r\n"
                "Reading " +
                    c.Shown +
                    " ... Writing WORK\\FILES.LST ... WORK\\DOOR.ID ... \r\n"
                    "Copying Files ... \r\n\r\n" +
                    kFarewell)
          << c.What;
      EXPECT_EQ(board.Get("WORK/CONTROL.DAT"), kOldControl) << c.What;
      EXPECT_EQ(board.Get("WORK/FILES.LST"), "WORK\\DOOR.ID\r\n") << c.What;
      const std::string line = "orvanex: without the conference names file " + c.Said +
                               ", CONTROL.DAT is left as the board wrote it" +
                               testing::kErrorLineEnd;
      // This checks both ways: the line must be there when C was asked for and must be absent when
      // it was not.
      EXPECT_EQ(run.Stderr.find(line) != std::string::npos, options == "CD")
          << c.What << " " << options << ": " << run.Stderr;
    }
  }
}

TEST(PacketMode, AControlFileThatCannotBeWrittenIsSaid) {
  Board board;
  FillPacketBoard(board, "C");
  const auto run = board.Run({"NOWORK", "FILES.LST"});
  EXPECT_NE(run.Stdout.find("Writing NOWORK\\CONTROL.DAT ... FILES.LST ... \r\n"),
            std::string::npos);
  // The new contents go to CONTROL.$$$ first, so the message gives that name while the console
  // line above speaks of CONTROL.DAT.
  const std::string line =
      "orvanex: cannot write NOWORK\\CONTROL.$$$ (" + board.Node("NOWORK/CONTROL.$$$") + "): ";
  EXPECT_NE(run.Stderr.find(line), std::string::npos) << run.Stderr;
  EXPECT_FALSE(testing::FileExists(board.Node("NOWORK")));
}

}  // namespace
}  // namespace orvanex
