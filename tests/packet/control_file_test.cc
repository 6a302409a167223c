#include "packet/control_file.h"

#include <gtest/gtest.h>

#include "io/text_file.h"
#include "support/board_files.h"
#include "support/board_runner.h"
#include "support/conference_tables.h"
#include "support/memory_host.h"
#include "support/test_context.h"
#include "util/text.h"

namespace orvanex {
namespace {

using testing::CrLf;
using testing::DoorFields;
using testing::UserFields;

// Only the first kUserBlockSize bytes of the fixture's output become the user block, so that
// output must be at least that long. Going through raw bytes means the tests also cover where each
// field is looked up in the block, not just how it is printed.
UserDoorFile MakeUser(const UserFields& fields) {
  const std::string bytes = testing::UsersSys(fields);
  UserDoorFile user;
  std::copy(bytes.begin(), bytes.begin() + users_sys::kUserBlockSize, user.UserBlock.begin());
  return user;
}

// The whole fixture string is copied, so it must not be longer than Bytes; the copy has no check
// of its own.
DoorRecord MakeDoor(const DoorFields& fields) {
  const std::string bytes = testing::PcboardSys(fields);
  DoorRecord door;
  std::copy(bytes.begin(), bytes.end(), door.Bytes.begin());
  return door;
}

// Conferences 0 to 9, named C0 to C9; the listed ones accessible.
ConferenceTable Table(const std::vector<int>& accessible) {
  ConferenceTable table;
  table.Entries.resize(10);
  for (std::size_t k = 0; k < 10; ++k) {
    // Two characters and twelve blanks fill the 14 bytes of a conference name, and the padding is
    // expected again in the written lines.
    SetName(table.Entries[k], "C" + std::to_string(k) + std::string(12, ' '));
  }
  table.Entries[0].Access = testing::DecidedAccess(true);
  for (int k : accessible) {
    table.Entries[static_cast<std::size_t>(k)].Access = testing::DecidedAccess(true);
    if (k != 0) ++table.AccessibleCount;
  }
  return table;
}

const ProgramConfiguration kConfig{" Springfield, IL ", "217-555-0100", "C", ""};

// Lines 1 to 11 and the three screen lines of an existing control file.
std::vector<std::string> Carried(const std::string& line5 = "12345,MYBBS",
                                 const std::string& line6 = "12-22-2026,16:49:07") {
  return {"MY BBS", "Old place", "555-1111", "SYSOP", line5,     line6,  "OLD NAME",
          "0",      "0",         "5",        "1",     "WELCOME", "NEWS", "GOODBYE"};
}

TEST(ControlFile, WritesTheWholeLayout) {
  // Day 33969 is written as 01-01-93, and day 0 as 00-00-00. Byte totals are divided by 1024 and
  // the remainder is dropped: 2047 downloaded bytes give 1 in T+17, and the 5000 of the day give 4
  // in T+26. The security level keeps its sign.
  const UserFields fields{.CallerName = "JOHN Q PUBLIC",
                          .City = "SPRINGFIELD",
                          .BusinessPhone = "555-0100",
                          .HomePhone = "555-0199",
                          .LastCallDate = 33969,
                          .LastCallTime = "12:30",
                          .SecurityLevel = -5,
                          .TimesOn = 7,
                          .PageLength = 255,
                          .UploadCount = 2,
                          .DownloadCount = 3,
                          .DailyDownloadBytes = 5000,
                          .ExpiryDate = 0,
                          .LastConference = 3,
                          .TotalDownloadBytes = 2047,
                          .TotalUploadBytes = 1023};
  // Minutes used are stored as a negative number: -35 is written as 35, and the minutes left are
  // 60 + (-35) = 25. The kilobytes left are the limit less the day's whole kilobytes, 100 - 4 =
  // 96.
  const DoorFields door{.FirstName = "JOHN",
                        .FullName = "JOHN Q PUBLIC",
                        .MinutesUsed = -35,
                        .MinutesAllowed = 60,
                        .DownloadKLimit = 100};
  // Conferences 0, 3 and 7 are listed, so T is 11 + 2 * 3 = 17. WELCOME is then line T+1 and the
  // closing "0" is line T+30, which makes 47 lines.
  const auto lines =
      BuildControlLines(Carried(), kConfig, MakeDoor(door), MakeUser(fields), Table({3, 7}), 9);
  const std::vector<std::string> expected = {"MY BBS",
                                             " Springfield, IL ",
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
                                             "C0            ",
                                             "3",
                                             "C3            ",
                                             "7",
                                             "C7            ",
                                             "WELCOME",
                                             "NEWS",
                                             "GOODBYE",
                                             "0",
                                             "255",
                                             "JOHN Q PUBLIC",
                                             "JOHN",
                                             "SPRINGFIELD",
                                             "555-0199",
                                             "555-0100",
                                             "-5",
                                             "00-00-00",
                                             "01-01-93",
                                             "12:30 ",
                                             "7",
                                             "3",
                                             "1",
                                             "3",
                                             "0",
                                             "2",
                                             "60",
                                             "25",
                                             "35",
                                             "100",
                                             "96",
                                             "4",
                                             "16:49:07",
                                             "12-22-26",
                                             "",
                                             "0"};
  EXPECT_EQ(lines, expected);
  EXPECT_EQ(lines.size(), 47u);
}

// Everything before the first comma is replaced, and the comma with all that follows is kept, so
// "1,2,3" becomes "ORVANEX,2,3". A line without a comma has no board id to keep and becomes the
// bare program name, as an empty line does.
TEST(ControlFile, LineFiveKeepsTheBoardIdFromItsComma) {
  const std::pair<std::string, std::string> cases[] = {{"12345,MYBBS", "ORVANEX,MYBBS"},
                                                       {"NOCOMMA", "ORVANEX"},
                                                       {",MYBBS", "ORVANEX,MYBBS"},
                                                       {"", "ORVANEX"},
                                                       {"1,2,3", "ORVANEX,2,3"}};
  for (const auto& [input, output] : cases) {
    const auto lines =
        BuildControlLines(Carried(input), kConfig, MakeDoor({}), MakeUser({}), Table({}), 9);
    EXPECT_EQ(lines[4], output) << input;
  }
}

// The record fields are 16 and 32 bits wide, but the differences and the sign change can leave the
// 16-bit range, so they have to be worked out in a wider type.
TEST(ControlFile, NumbersAreWrittenInFullRange) {
  struct Case {
    std::int16_t MinutesUsed, MinutesAllowed, DownloadKLimit;
    std::int32_t DailyBytes, TotalDownload;
    std::vector<std::string> Expected;  // T+17, then T+21 to T+26
  };
  // In the second case the minutes left are 32767 + (-32768) = -1, the minutes used are 32768, and
  // the kilobytes left are -32768 - 2097151 = -2129919. In the third, 10 minutes used stay 10, so
  // the line gives the size without the sign, while the minutes left are -5 + 10 = 5. Dividing
  // -1025 by 1024 gives -1, rounded toward zero, not -2.
  const Case cases[] = {
      {-25, 60, 100, 0, 0, {"0", "60", "35", "25", "100", "100", "0"}},
      {-32768,
       32767,
       -32768,
       2147483647,
       2147483647,
       {"2097151", "32767", "-1", "32768", "-32768", "-2129919", "2097151"}},
      {10, -5, 0, -1024, -1025, {"-1", "-5", "5", "10", "0", "1", "-1"}},
  };
  for (const auto& c : cases) {
    const auto lines = BuildControlLines(
        Carried(), kConfig,
        MakeDoor({.MinutesUsed = c.MinutesUsed,
                  .MinutesAllowed = c.MinutesAllowed,
                  .DownloadKLimit = c.DownloadKLimit}),
        MakeUser({.DailyDownloadBytes = c.DailyBytes, .TotalDownloadBytes = c.TotalDownload}),
        Table({}), 0);
    const std::size_t t = 13;  // conference 0 alone
    // In order: total kilobytes downloaded, minutes allowed, minutes left, minutes used, kilobyte
    // limit, kilobytes left and the day's kilobytes.
    const std::vector<std::string> got = {lines[t + 16], lines[t + 20], lines[t + 21],
                                          lines[t + 22], lines[t + 23], lines[t + 24],
                                          lines[t + 25]};
    EXPECT_EQ(got, c.Expected) << c.MinutesUsed;
  }
}

TEST(ControlFile, TheDateLinesComeFromLineSixWithATwoOrFourDigitYear) {
  struct Case {
    std::string Line6;
    std::string Time;  // T+27: the last 8 characters
    std::string Date;  // T+28
  };
  // The fallback counts from the start of the line, even across the comma: ",12-22-2026" has
  // nothing before its comma and still gives ",12-22-2". A line shorter than 8 characters is used
  // whole for both time and date.
  const Case cases[] = {
      // The board's own form, and the QWK documents' form with the century.
      {"12-22-26,16:49:07", "16:49:07", "12-22-26"},
      {"12-22-2026,16:49:07", "16:49:07", "12-22-26"},
      {"08-22-2026,16:49:07", "16:49:07", "08-22-26"},
      {"09-30-1999,01:02:03", "01:02:03", "09-30-99"},
      {"10-01-2000,", "01-2000,", "10-01-00"},
      // Without a comma the whole line is the date.
      {"08-22-2026", "-22-2026", "08-22-26"},
      {"08-22-2026 16:49:07", "16:49:07", "08-22-20"},
      // Anything else than MM-DD-YYYY before the comma: its first 8 characters.
      {"12-22-20266,16:49:07", "16:49:07", "12-22-20"},
      {"12-22-202,16:49:07", "16:49:07", "12-22-20"},
      {"8-22-2026,16:49:07", "16:49:07", "8-22-202"},
      {"1-1-2026,16:49:07", "16:49:07", "1-1-2026"},
      {",12-22-2026", "-22-2026", ",12-22-2"},
      {"12-22-26", "12-22-26", "12-22-26"},
      {"SHORT", "SHORT", "SHORT"},
      {"", "", ""},
  };
  for (const auto& c : cases) {
    const auto lines = BuildControlLines(Carried("1,X", c.Line6), kConfig, MakeDoor({}),
                                         MakeUser({}), Table({}), 0);
    // Line T + n is lines[T + n - 1], T being 13 with conference 0 alone.
    EXPECT_EQ(lines[13 + 26], c.Time) << c.Line6;
    EXPECT_EQ(lines[13 + 27], c.Date) << c.Line6;
  }
  // Each of the ten places of MM-DD-YYYY holding something else: a byte just
  // below "0" or just above "9", or a digit where a "-" belongs.
  const std::string good = "12-22-2026";
  for (std::size_t i = 0; i < good.size(); ++i) {
    const bool dash = i == 2 || i == 5;
    // "/" and ":" are the neighbours of the digits in ASCII, so they catch a range test that is
    // off by one at either end.
    for (const char wrong : dash ? std::string("0/") : std::string("/:-")) {
      std::string date = good;
      date[i] = wrong;
      const auto lines = BuildControlLines(Carried("1,X", date + ",16:49:07"), kConfig,
                                           MakeDoor({}), MakeUser({}), Table({}), 0);
      // The two outcomes differ at each place, so a wrong byte that was let through would be
      // noticed: "12/22-2026" must give "12/22-20", where dropping the century would give
      // "12/22-26".
      EXPECT_EQ(lines[13 + 27], date.substr(0, 8)) << date;
    }
  }
}

TEST(ControlFile, TheCallersCountsAreUnsigned) {
  struct Case {
    std::uint16_t Value;
    std::string Written;
  };
  // 32768 and 65535 are the telling values: read as signed 16-bit numbers they would be written as
  // -32768 and -1.
  const Case cases[] = {{0, "0"}, {32767, "32767"}, {32768, "32768"}, {65535, "65535"}};
  for (const auto& c : cases) {
    const auto lines = BuildControlLines(Carried(), kConfig, MakeDoor({}),
                                         MakeUser({.TimesOn = c.Value,
                                                   .UploadCount = c.Value,
                                                   .DownloadCount = c.Value,
                                                   .LastConference = c.Value}),
                                         Table({}), 0);
    const std::size_t t = 13;  // conference 0 alone; line T + n is lines[T + n - 1]
    EXPECT_EQ(lines[t + 14], c.Written) << "T+15 calls";
    EXPECT_EQ(lines[t + 15], c.Written) << "T+16 last conference";
    EXPECT_EQ(lines[t + 17], c.Written) << "T+18 files downloaded";
    EXPECT_EQ(lines[t + 19], c.Written) << "T+20 files uploaded";
  }
}

TEST(ControlFile, TheOldFileMayEndItsLinesWithCrLfCrOrLf) {
  testing::MemoryHost memory;
  const testing::TestContext cx(memory);
  // Line 11 is 1: two conference pairs are skipped before the screens.
  const std::vector<std::string> file = {
      "MY BBS", "2", "3",   "SYSOP",   "1,MYBBS", "12-22-2026,16:49:07",
      "7",      "8", "9",   "10",      "1",       "0",
      "MAIN",   "1", "ONE", "WELCOME", "NEWS",    "GOODBYE"};
  const std::vector<std::string> expected = {
      "MY BBS", "2", "3",       "SYSOP", "1,MYBBS", "12-22-2026,16:49:07", "7", "8", "9",
      "10",     "1", "WELCOME", "NEWS",  "GOODBYE"};
  const std::pair<std::string, std::string> ends[] = {
      {"\r\n", "CR LF"}, {"\r", "CR"}, {"\n", "LF"}};
  for (const auto& [end, what] : ends) {
    std::string text;
    // The last line gets its end too, and that must not add an empty line to the result.
    for (const std::string& line : file) text += line + end;
    memory.Put("CONTROL.DAT", text);
    EXPECT_EQ(ReadControlLines(cx, "CONTROL.DAT"), expected) << what;
  }
  // Mixed in one file, and a CR LF pair is one line end, not two.
  memory.Put("CONTROL.DAT",
             "MY BBS\r\n2\n3\rSYSOP\r\n1,MYBBS\n12-22-2026,16:49:07\r7\n8\n9\r\n10\n1\r\n"
             "0\nMAIN\r1\r\nONE\nWELCOME\rNEWS\r\nGOODBYE\n");
  EXPECT_EQ(ReadControlLines(cx, "CONTROL.DAT"), expected);
}

TEST(ControlFile, TrimsTextFieldsButNotTheFullName) {
  // The caller name is built with an explicit length of 5, because a plain literal would end at
  // its first NUL and the bytes after it would never reach the record. Blanks and NUL bytes alone
  // must come out as an empty line.
  const auto lines = BuildControlLines(
      Carried("1,X", "SHORT"), kConfig, MakeDoor({.FirstName = "", .FullName = "X"}),
      MakeUser({.CallerName = std::string("  \0\0 ", 5), .City = ""}), Table({}), 0);
  // The full name is the exception: "X" keeps the 24 blanks that fill its field.
  EXPECT_EQ(lines[6], "X                        ");
  // Line T + n is lines[T + n - 1], T being 13 with conference 0 alone.
  EXPECT_EQ(lines[13 + 5], "");  // caller name of blanks and NUL bytes
  EXPECT_EQ(lines[13 + 6], "");  // first name of blanks
  EXPECT_EQ(lines[13 + 26], "SHORT");
  EXPECT_EQ(lines[13 + 27], "SHORT");
}

TEST(ControlFile, FieldsOfTheBoardsRecordsEndAtTheirFirstNul) {
  const std::string nul(1, '\0');
  struct Case {
    std::string Field;    // as the record holds it
    std::string Trimmed;  // T+6 to T+10: cut at the NUL, then trimmed
    std::string Whole;    // a 14-byte name: cut at the NUL only
  };
  // The third case has text after the NUL, which must not appear in any line, while the two blanks
  // before the NUL stay in the untrimmed fields. The last case has the NUL in front, so the field
  // counts as empty even though bytes follow.
  const Case cases[] = {
      {"MAIN" + std::string(10, '\0'), "MAIN", "MAIN"},
      {"MAIN" + std::string(10, ' '), "MAIN", "MAIN          "},
      {"MAIN  " + nul + "JUNK", "MAIN", "MAIN  "},
      {nul + "HIDDEN", "", ""},
  };
  for (const auto& c : cases) {
    ConferenceTable table = Table({1});
    // The name is set over the one Table gave, so conference 1 carries the same raw field as the
    // records.
    SetName(table.Entries[1], c.Field);
    const auto lines =
        BuildControlLines(Carried(), kConfig, MakeDoor({.FirstName = c.Field, .FullName = c.Field}),
                          MakeUser({.CallerName = c.Field,
                                    .City = c.Field,
                                    .BusinessPhone = c.Field,
                                    .HomePhone = c.Field,
                                    .LastCallTime = c.Field.substr(0, 6)}),
                          table, 9);
    // The fixtures fill a field out to its width with blanks.
    const auto whole = [&](std::size_t width) {
      // Builds the expected text in the order the record is made and read: cut to the width, fill
      // with blanks, then stop at the first NUL. The width matters: at 25 the field "MAIN", two
      // blanks, NUL, "JUNK" is cut by its NUL, but at 6 the NUL falls outside and all six bytes
      // stay.
      std::string field = c.Field.substr(0, width);
      field.resize(width, ' ');
      return UpToNul(field);
    };
    EXPECT_EQ(lines[6], whole(25)) << c.Field;  // line 7
    // Conference 0 takes indexes 11 and 12, and conference 1 has its number at 13 and its name at
    // 14. With two conferences listed, T is 11 + 2 * 2 = 15.
    EXPECT_EQ(lines[14], c.Whole) << c.Field;   // the name of conference 1, 14 bytes
    const std::size_t t = 15;                   // line T + n is lines[T + n - 1]
    // These five lines are the caller name, first name, city, home phone and business phone.
    for (std::size_t n = 6; n <= 10; ++n) EXPECT_EQ(lines[t + n - 1], c.Trimmed) << c.Field;
    EXPECT_EQ(lines[t + 13], whole(6)) << c.Field;  // T+14
  }
}

TEST(ControlFile, TheListStopsAtTheTableAndAlwaysHoldsConferenceZero) {
  // The highest number is an inclusive limit: 3 lets conference 3 in and keeps 9 out, although 9
  // is accessible. 32767 lies far beyond the ten entries, so the walk has to end at the table's
  // size. Even -1 leaves conference 0 in the list.
  const std::pair<std::int16_t, std::vector<std::string>> cases[] = {
      {-1, {"0", "C0            "}},
      {0, {"0", "C0            "}},
      {3, {"0", "C0            ", "3", "C3            "}},
      {32767, {"0", "C0            ", "3", "C3            ", "9", "C9            "}},
  };
  for (const auto& [highest, list] : cases) {
    const auto lines =
        BuildControlLines(Carried(), kConfig, MakeDoor({}), MakeUser({}), Table({3, 9}), highest);
    const std::vector<std::string> got(
        lines.begin() + 11, lines.begin() + 11 + static_cast<std::ptrdiff_t>(list.size()));
    EXPECT_EQ(got, list) << highest;
    // The first screen directly after the expected pairs proves that no further conference was
    // listed.
    EXPECT_EQ(lines[11 + list.size()], "WELCOME") << highest;
  }
}

TEST(ControlFile, LineElevenTellsHowManyPairsToSkip) {
  testing::MemoryHost memory;
  const testing::TestContext cx(memory);
  // Leading blanks and text after the number are ignored, and a line without a number counts as 0,
  // which still skips one pair. Values below -1 skip nothing. A count that runs past the end of
  // the file gives empty screens instead of a failed read.
  struct Case {
    std::string Line11;
    std::vector<std::string> Screens;
  };
  // Lines 12 to 22 of the existing file are L12 to L22.
  const Case cases[] = {
      {"-1", {"L12", "L13", "L14"}},
      {"0", {"L14", "L15", "L16"}},
      {"2", {"L18", "L19", "L20"}},
      {" 3 conferences", {"L20", "L21", "L22"}},
      {"text", {"L14", "L15", "L16"}},
      {"", {"L14", "L15", "L16"}},
      {"99999", {"", "", ""}},
      {"-5", {"L12", "L13", "L14"}},
      // Past the range of 64 bits: every pair, or none.
      {"99999999999999999999999", {"", "", ""}},
      {"-99999999999999999999999", {"L12", "L13", "L14"}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> file = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", c.Line11};
    for (int n = 12; n <= 22; ++n) file.push_back("L" + std::to_string(n));
    memory.Put("CONTROL.DAT", CrLf(file));
    // A failed read becomes an empty list here, so the size check ends the test before an iterator
    // eleven places in is formed.
    const auto carried = ReadControlLines(cx, "CONTROL.DAT").value_or(std::vector<std::string>{});
    ASSERT_EQ(carried.size(), 14u);
    EXPECT_EQ(std::vector<std::string>(carried.begin() + 11, carried.end()), c.Screens) << c.Line11;
  }
}

TEST(ControlFile, RewritesTheFileInPlace) {
  testing::MemoryHost memory;
  const testing::TestContext cx(memory);
  memory.MakeFolder("WORK");
  memory.Put("WORK/CONTROL.DAT",
             CrLf({"MY BBS", "x", "x", "SYSOP", "1,MYBBS", "12-22-2026,16:49:07", "x", "8", "9",
                   "10", "0", "0", "MAIN", "WELCOME", "NEWS", "GOODBYE", "DROPPED"}) +
                 "\x1a");
  // The read is an argument of the write, so the old lines are all in memory before the file is
  // replaced. The path with a backslash reaches the same file as WORK/CONTROL.DAT.
  const ControlFileOutcome outcome =
      WriteControlFile(cx, "WORK\\CONTROL.DAT", ReadControlLines(cx, "WORK\\CONTROL.DAT"),
                       kConfig, MakeDoor({}), MakeUser({}), Table({}), 0);
  // The run prints the console: the read and the write print nothing.
  EXPECT_EQ(memory.Output(), "");
  EXPECT_EQ(outcome, ControlFileOutcome::Rewritten);
  const std::string written = memory.Get("WORK/CONTROL.DAT").value_or("");
  EXPECT_EQ(written.substr(0, 20), "MY BBS\r\n Springfield");
  EXPECT_EQ(written.substr(written.size() - 5), "\r\n0\r\n");  // ends with T+29, T+30
  EXPECT_EQ(written.find("DROPPED"), std::string::npos);
  // The new file is first written under another name; only the final name may remain in the
  // folder.
  EXPECT_EQ(memory.Names("WORK"), std::vector<std::string>{"CONTROL.DAT"});
}

TEST(ControlFile, AMissingFileStillGivesAWholeNewOne) {
  testing::MemoryHost memory;
  const testing::TestContext cx(memory);
  // A missing file is not a failed read: the reader still returns a value, because std::nullopt
  // would have made the outcome NotRead.
  const ControlFileOutcome outcome =
      WriteControlFile(cx, "CONTROL.DAT", ReadControlLines(cx, "CONTROL.DAT"), kConfig,
                       MakeDoor({}), MakeUser({}), Table({}), 0);
  EXPECT_EQ(outcome, ControlFileOutcome::Rewritten);
  std::vector<std::string> lines;
  io::TextReader reader = io::OpenTextFile(cx, "CONTROL.DAT");
  while (!io::AtEndOfText(reader)) lines.push_back(io::ReadLine(reader));
  // Eleven lines, the pair of conference 0 and the thirty lines after T make 43, the same layout
  // as with an old file.
  ASSERT_EQ(lines.size(), 13u + 30u);
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 5),
            (std::vector<std::string>{"", " Springfield, IL ", "217-555-0100", "", "ORVANEX"}));
  EXPECT_EQ(lines[13 + 26], "");
  EXPECT_EQ(lines[13 + 27], "");
}

TEST(ControlFile, AFileThatCannotBeWrittenLeavesTheOldOneAlone) {
  testing::MemoryHost memory;
  const testing::TestContext cx(memory);
  const std::string old = CrLf({"OLD", "CONTROL"});
  memory.Put("CONTROL.DAT", old);
  // The new file cannot be created: a folder stands where it would go.
  memory.MakeFolder("CONTROL.$$$");
  // The new lines go to CONTROL.$$$ first, so a failure to create it comes before anything has
  // touched the old file.
  const ControlFileOutcome outcome =
      WriteControlFile(cx, "CONTROL.DAT", ReadControlLines(cx, "CONTROL.DAT"), kConfig,
                       MakeDoor({}), MakeUser({}), Table({}), 0);
  EXPECT_EQ(outcome, ControlFileOutcome::NotWritten);
  EXPECT_EQ(memory.Get("CONTROL.DAT"), old);
  EXPECT_EQ(memory.ErrorLines().size(), 1u);  // the cannot-write line
}

TEST(ControlFile, WithoutTheOldOnesLinesTheOldOneStays) {
  testing::MemoryHost memory;
  const testing::TestContext cx(memory);
  const std::string old = CrLf({"OLD", "CONTROL"});
  memory.Put("CONTROL.DAT", old);
  // std::nullopt stands for an old file that could not be read. Writing anyway would lose the
  // lines only that file holds, so the call stops before it creates even the temporary file.
  const ControlFileOutcome outcome = WriteControlFile(
      cx, "CONTROL.DAT", std::nullopt, kConfig, MakeDoor({}), MakeUser({}), Table({}), 0);
  EXPECT_EQ(outcome, ControlFileOutcome::NotRead);
  EXPECT_EQ(memory.Get("CONTROL.DAT"), old);
  EXPECT_EQ(memory.Names("."), std::vector<std::string>{"CONTROL.DAT"});
}

TEST(ControlFile, ANewFileThatCannotTakeTheOldOnesPlaceIsDeleted) {
  testing::MemoryHost memory;
  const testing::TestContext cx(memory);
  // A folder of that name: the new file is written, but cannot be renamed.
  memory.MakeFolder("CONTROL.DAT");
  // The carried lines are given directly, since a folder of that name has no lines to read.
  // Writing succeeds here and only the last step, the rename, fails.
  EXPECT_EQ(WriteControlFile(cx, "CONTROL.DAT", Carried(), kConfig, MakeDoor({}), MakeUser({}),
                             Table({}), 0),
            ControlFileOutcome::NotWritten);
  // The finished CONTROL.$$$ must be removed after the failed rename, or it would stay behind in
  // the folder.
  EXPECT_EQ(memory.Names("."), std::vector<std::string>{"CONTROL.DAT"});
  EXPECT_TRUE(memory.IsFolderAt("CONTROL.DAT"));
}

}  // namespace
}  // namespace orvanex
