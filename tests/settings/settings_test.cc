// The program's configuration, PCBOARD.DAT and PCBOARD.SYS.

#include <gtest/gtest.h>

#include "io/text_file.h"
#include "run/node_words.h"
#include "settings/door_record.h"
#include "settings/host_config.h"
#include "settings/program_config.h"
#include "support/board_files.h"
#include "support/board_runner.h"
#include "support/faulty_host.h"
#include "support/memory_host.h"
#include "support/temp_files.h"
#include "support/test_context.h"

namespace orvanex {
namespace {

using testing::CaptureConsole;
using testing::CrLf;
using testing::TempDir;

// The readers of PCBOARD.DAT and PCBOARD.SYS are tested on files in memory,
// in the current folder /work.
using testing::WriteFile;

// Where the run looks for its configuration, for an executable path and the
// variables' values as a test gives them.
ConfigLocation Locate(const std::string& executable, const std::optional<std::string>& cfgFolder,
                      const std::optional<std::string>& orvanexCfg = {},
                      const std::optional<std::string>& systemFile = {}) {
  // The optional stays empty when no system file is given, which tells the locator that there is
  // none. An empty string would instead be passed on as a path.
  std::optional<host::HostPath> system;
  if (systemFile) system = host::HostPath(*systemFile);
  return LocateProgramConfiguration(host::HostPath(executable), cfgFolder, orvanexCfg, system);
}

// The configuration file read as the run reads it, and what is said of it
// then, the console and standard error both; the reader itself prints nothing.
struct ConfigurationSaid {
  // Besides the settings this carries how far the reading got: whether a file opened, whether it
  // could be read, and the paths tried. The tests use these to tell a missing file from an
  // unreadable one.
  ConfigurationFile Read;
  bool Said = false;          // SayProgramConfiguration: the run goes on
  std::string ReaderConsole;  // printed while reading
  std::string Console;        // printed by what is said
  std::string Errors;         // standard error, reading and saying
};

// Two console captures run one after the other, so text printed while reading lands in
// ReaderConsole and text printed by the saying lands in Console. Standard error is captured once
// around both. The order is fixed, since SayProgramConfiguration takes the said.Read that the
// first capture fills in.
ConfigurationSaid ReadAndSay(const host::Context& cx, const std::string& folder,
                             const ConfigLocation& location) {
  ConfigurationSaid said;
  ::testing::internal::CaptureStderr();
  said.ReaderConsole =
      CaptureConsole(cx, folder, [&] { said.Read = ReadProgramConfiguration(cx, location); });
  said.Console = CaptureConsole(
      cx, folder, [&] { said.Said = SayProgramConfiguration(cx, location, said.Read); });
  // Ends the capture begun at the top of this function. Without it standard error would stay
  // redirected, and the next CaptureStderr would abort the test program, as googletest allows one
  // such capture at a time.
  said.Errors = ::testing::internal::GetCapturedStderr();
  return said;
}

TEST(ProgramConfiguration, IsLookedForBesideTheExecutableThenInTheCfgFolder) {
  // The extension is replaced rather than added to, so ORVANEX.EXE gives ORVANEX.CFG. The
  // directory is empty because no *.CFG folder was given.
  const ConfigLocation beside = Locate("C:\\PCB\\ORVANEX.EXE", std::nullopt);
  EXPECT_EQ(beside.ConfigFileName.Text(), "C:\\PCB\\ORVANEX.CFG");
  EXPECT_EQ(beside.ConfigDirectory, "");
  // The folder goes in front of the whole file name, drive and all, with a backslash added after
  // it. The odd joined path is therefore the expected one.
  const ConfigLocation fallback = Locate("C:\\PCB\\ORVANEX.EXE", std::string("D:\\CFG"));
  EXPECT_EQ(fallback.ConfigDirectory + fallback.ConfigFileName.Text(),
            "D:\\CFG\\C:\\PCB\\ORVANEX.CFG");
  // With no extension to replace, ".CFG" is appended, even to an empty name.
  EXPECT_EQ(Locate("", std::nullopt).ConfigFileName.Text(), ".CFG");
  EXPECT_EQ(Locate("/opt/bbs/orvanex", std::nullopt).ConfigFileName.Text(), "/opt/bbs/orvanex.CFG");
}

TEST(ProgramConfiguration, OrvanexCfgNamesTheFileAloneAndTheSystemFileComesLast) {
  const orvanex::testing::TestContext cx;
  TempDir dir;
  WriteFile(dir / "beside.CFG", CrLf({"BESIDE"}));
  // The fallback name is the *.CFG folder followed by the full path of the first name. For a
  // temporary folder /tmp/t this writes /tmp/t/cfg/tmp/t/nowhere/beside.CFG, so the file has to
  // sit that deep to be found.
  WriteFile(dir / "cfg" + dir.Path() + "/nowhere/beside.CFG", CrLf({"FALLBACK"}));
  WriteFile(dir / "named.cfg", CrLf({"NAMED"}));
  WriteFile(dir / "system.CFG", CrLf({"SYSTEM"}));
  struct Case {
    const char* What;
    std::string Executable;
    std::optional<std::string> CfgFolder;
    std::optional<std::string> OrvanexCfg;
    std::string Location;  // line 1 read, or "missing"
    std::string Named;     // the name the "not found" message gives
  };
  const std::string beside = dir / "beside";
  const Case cases[] = {
      {"set", beside, std::nullopt, dir / "named.cfg", "NAMED", ""},
      {"empty: as if not set", beside, std::nullopt, std::string(), "BESIDE", ""},
      {"set to a missing file", beside, std::nullopt, dir / "none.cfg", "missing",
       dir / "none.cfg"},
#ifndef _WIN32  // the *.CFG folder joins a POSIX path the POSIX way
      {"*.CFG not used when set", dir / "nowhere/beside", dir / "cfg", dir / "gone.cfg", "missing",
       dir / "gone.cfg"},
      {"*.CFG when not set", dir / "nowhere/beside", dir / "cfg", std::nullopt, "FALLBACK", ""},
#endif
      {"the system file last", dir / "nowhere/x", std::nullopt, std::nullopt, "SYSTEM", ""},
  };
  // The system file is offered in every row and does exist. The rows that expect "missing" thus
  // prove that a set ORVANEX_CFG shuts out the later candidates too, not just the file beside the
  // executable.
  for (const auto& c : cases) {
    const ConfigurationSaid said = ReadAndSay(
        cx, dir.Path(),
        Locate(c.Executable, c.CfgFolder, c.OrvanexCfg, std::string(dir / "system.CFG")));
    const std::optional<ProgramConfiguration>& config = said.Read.Config;
    EXPECT_EQ(said.ReaderConsole, "") << c.What;
    EXPECT_EQ(said.Said, c.Location != "missing") << c.What;
    if (c.Location == "missing") {
      EXPECT_FALSE(config) << c.What;
      // Opened tells this apart from a file that opens and then fails to read; there it is true
      // although Config is empty as well.
      EXPECT_FALSE(said.Read.Opened) << c.What;
      // The closing quote and line end are part of the text searched for, so a longer path that
      // merely begins with the expected name does not match.
      EXPECT_NE(said.Console.find("Configuration file \"" + c.Named + "\"\r\n"), std::string::npos)
          << c.What << said.Console;
    } else {
      // The lines below dereference config, so an empty one has to stop here. ASSERT_TRUE leaves
      // the whole test, and the rows after it are then not run.
      ASSERT_TRUE(config) << c.What;
      EXPECT_EQ(config->BoardLocation, c.Location) << c.What;
      EXPECT_EQ(said.Console, "") << c.What;
      EXPECT_EQ(said.Errors, "") << c.What;
    }
  }
}

TEST(ProgramConfiguration, ReadsFourLinesUntrimmedAndUpperCasesTheLetters) {
  const orvanex::testing::TestContext cx;
  TempDir dir;
  WriteFile(dir / "orvanex.CFG",
            CrLf({"  Springfield, IL ", "555-0100", "cdWb", "fny", "ignored"}));
  const ConfigurationSaid said = ReadAndSay(cx, dir.Path(), Locate(dir / "orvanex", std::nullopt));
  EXPECT_EQ(said.ReaderConsole + said.Console, "");
  EXPECT_TRUE(said.Said);
  const std::optional<ProgramConfiguration>& config = said.Read.Config;
  ASSERT_TRUE(config);
  EXPECT_EQ(config->BoardLocation, "  Springfield, IL ");
  EXPECT_EQ(config->BoardPhone, "555-0100");
  EXPECT_EQ(config->PacketOptions, "CDWB");
  EXPECT_EQ(config->BulletinFlags, "FNY");
  // 'W' occurs in the packet options "CDWB" and not in the bulletin flags "FNY", so a hit here
  // cannot come from the wrong line.
  EXPECT_TRUE(HasOption(*config, 'W'));
  EXPECT_FALSE(HasOption(*config, 'G'));
}

TEST(ProgramConfiguration, AShortFileLeavesTheRestEmpty) {
  const orvanex::testing::TestContext cx;
  TempDir dir;
  // The text has no line end at all, so this also checks that an unfinished last line still counts
  // as a line.
  WriteFile(dir / "x.CFG", "Only a location");
  const ConfigurationSaid said = ReadAndSay(cx, dir.Path(), Locate(dir / "x", std::nullopt));
  const std::optional<ProgramConfiguration>& config = said.Read.Config;
  ASSERT_TRUE(config);
  EXPECT_EQ(config->BoardLocation, "Only a location");
  EXPECT_EQ(config->PacketOptions, "");
}

TEST(ProgramConfiguration, MissingFileNamesTheFileBesideTheExecutable) {
  const orvanex::testing::TestContext cx;
  TempDir dir;
  // A *.CFG folder is given as well, yet the message is expected to name the first candidate and
  // not the one under /elsewhere. The test relies on neither path existing on the machine.
  const ConfigurationSaid said =
      ReadAndSay(cx, dir.Path(), Locate("/no/such/orvanex", std::string("/elsewhere")));
  EXPECT_FALSE(said.Read.Config);
  EXPECT_FALSE(said.Said);
  EXPECT_EQ(said.ReaderConsole, "");
  EXPECT_EQ(said.Console,
            "\r\n"
            "Configuration file \"/no/such/orvanex.CFG\"\r\n"
            "not found in Current Directory\r\n");
}

// A file that opens but cannot be read gets the console of one that is not
// there, and standard error says which it was.
TEST(ProgramConfiguration, AFileThatCannotBeReadIsSaidAsUnreadable) {
  TempDir dir;
  WriteFile(dir / "orvanex.CFG", CrLf({"LOCATION", "PHONE", "CD", "Y"}));
  std::string why;
  // The wrapper passes work on to the real host but makes reading orvanex.CFG fail, after the open
  // has succeeded. The file written above must exist, or the open itself would fail and the test
  // would cover the wrong case.
  testing::FaultyHost faulty(host::SystemHost(), *testing::ParseFaults("failread:orvanex.CFG", why),
                             "", [] {});
  host::Diagnostics diagnostics(faulty);
  // The diagnostics are built on the faulty host too, so the context does its file work and its
  // reporting through the same host.
  const host::Context cx{faulty, diagnostics};
  const ConfigLocation location = Locate(dir / "orvanex", std::nullopt);
  const ConfigurationSaid said = ReadAndSay(cx, dir.Path(), location);
  // These two flags together mark the case: the open succeeded and the read did not. No settings
  // come back, the file is no longer open, and no list of tried paths is kept, because the search
  // ended at a file that was there.
  EXPECT_TRUE(said.Read.Opened);
  EXPECT_FALSE(said.Read.Read.Ok());
  EXPECT_FALSE(said.Read.Config);
  EXPECT_FALSE(said.Read.File.IsOpen());
  EXPECT_TRUE(said.Read.Tried.empty());
  EXPECT_FALSE(said.Said);
  EXPECT_EQ(said.ReaderConsole, "");
  EXPECT_EQ(said.Console, "\r\nConfiguration file \"" + std::string(dir / "orvanex.CFG") +
                              "\"\r\nnot found in Current Directory\r\n");
  EXPECT_NE(said.Errors.find("orvanex: cannot read " + std::string(dir / "orvanex.CFG")),
            std::string::npos)
      << said.Errors;
  // Standard error must give the true cause, so the console's "not found" wording may not turn up
  // there.
  EXPECT_EQ(said.Errors.find("not found"), std::string::npos) << said.Errors;
}

#ifndef _WIN32  // POSIX host paths, and the system's own file
// The expected lists show three rules at once: candidates keep their search order, a path that
// comes up again is listed once, and a candidate that cannot be turned into a host path is left
// out. With an empty *.CFG folder the second name equals the first, so two paths remain instead of
// three.
TEST(ProgramConfiguration, NamesEveryDistinctPathTriedInOrder) {
  const orvanex::testing::TestContext cx;
  TempDir dir;
  const std::string system = "/etc/orvanex/orvanex.CFG";
  struct Case {
    const char* What;
    std::string Executable;
    std::optional<std::string> CfgFolder;
    std::optional<std::string> OrvanexCfg;
    std::optional<std::string> SystemFile;
    // Full host paths, even where the row gives a relative name: "bin/orvanex" is expected as
    // bin/orvanex.CFG under the temporary folder, which serves as the current one.
    std::vector<std::string> Tried;
  };
  const Case cases[] = {
      {"beside the program, then the system file",
       "/opt/bbs/orvanex",
       std::nullopt,
       std::nullopt,
       system,
       {"/opt/bbs/orvanex.CFG", system}},
      {"the *.CFG folder put in front of the whole name",
       "/opt/bbs/orvanex",
       "/srv/cfg",
       std::nullopt,
       system,
       {"/opt/bbs/orvanex.CFG", "/srv/cfg/opt/bbs/orvanex.CFG", system}},
      {"*.CFG set but empty: the first name again",
       "/opt/bbs/orvanex",
       "",
       std::nullopt,
       system,
       {"/opt/bbs/orvanex.CFG", system}},
      {"no system file",
       "/opt/bbs/orvanex",
       std::nullopt,
       std::nullopt,
       std::nullopt,
       {"/opt/bbs/orvanex.CFG"}},
      {"the program's own name is the system file",
       "/etc/orvanex/orvanex",
       std::nullopt,
       std::nullopt,
       system,
       {system}},
      {"a relative name from the current folder",
       "bin/orvanex",
       "cfg",
       std::nullopt,
       system,
       {dir / "bin/orvanex.CFG", dir / "cfg/bin/orvanex.CFG", system}},
      {"a *.CFG folder on a drive that is not mapped",
       "/opt/bbs/orvanex",
       "U:\\CFG",
       std::nullopt,
       system,
       {"/opt/bbs/orvanex.CFG", system}},
      {"ORVANEX_CFG alone",
       "/opt/bbs/orvanex",
       "/srv/cfg",
       "/srv/door.conf",
       system,
       {"/srv/door.conf"}},
      {"ORVANEX_CFG is a host path: a backslash is part of a name",
       "/opt/bbs/orvanex",
       std::nullopt,
       "/srv/door\\1.conf",
       system,
       {"/srv/door\\1.conf"}},
      {"ORVANEX_CFG relative, used as it stands",
       "/opt/bbs/orvanex",
       std::nullopt,
       "door.conf",
       system,
       {dir / "door.conf"}},
      {"ORVANEX_CFG empty: as if not set",
       "/opt/bbs/orvanex",
       std::nullopt,
       "",
       system,
       {"/opt/bbs/orvanex.CFG", system}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> tried;
    // The capture is used here for the current folder it sets, on which the relative rows depend;
    // the console text it returns is dropped.
    CaptureConsole(cx, dir.Path(), [&] {
      for (const host::HostPath& path : ConfigurationPathsTried(
               cx, Locate(c.Executable, c.CfgFolder, c.OrvanexCfg, c.SystemFile))) {
        tried.push_back(path.Text());
      }
    });
    // Comparing whole vectors checks the order and the number of paths, so a repeated or extra
    // entry fails as well.
    EXPECT_EQ(tried, c.Tried) << c.What;
  }
}
#endif

// PCBOARD.DAT read and said as the door reads and says it.
HostConfiguration ReadAndSayHostConfiguration(const host::Context& cx) {
  // The settings are taken from the reader first, since SayHostConfiguration needs them along with
  // the reader's source and read result. A missing file goes the same way and yields empty
  // settings.
  io::TextReader reader = io::OpenTextFile(cx, kHostConfigurationFile);
  const HostConfiguration config = HostConfigurationFrom(reader);
  SayHostConfiguration(cx, reader.Source, reader.Read, config);
  return config;
}

TEST(HostConfiguration, TakesFiveSettingsByLineNumber) {
  testing::MemoryHost memory;
  const testing::TestContext cx(memory);
  // The lines not given here hold "-", so a setting taken from a neighbouring line would show up
  // as "-" or, for the number, as 0.
  memory.Put("/work/PCBOARD.DAT", testing::PcboardDat({{31, "C:\\PCB\\CNAMES"},
                                                       {36, "C:\\PCB\\WELCOME"},
                                                       {47, "C:\\PCB\\GOODBYE"},
                                                       {108, " 12 conferences"},
                                                       {251, "MYBBS "}}));
  const HostConfiguration config = ReadAndSayHostConfiguration(cx);
  const std::string printed = memory.Output();
  EXPECT_EQ(printed, "PCBOARD.DAT ... ");
  EXPECT_EQ(config.ConferenceNamesFile, "C:\\PCB\\CNAMES");
  EXPECT_EQ(config.WelcomeFile, "C:\\PCB\\WELCOME");
  EXPECT_EQ(config.GoodbyeFile, "C:\\PCB\\GOODBYE");
  EXPECT_EQ(config.HighestConference, 12);
  EXPECT_EQ(config.PacketName, "MYBBS ");
}

TEST(HostConfiguration, ConvertsLine108ToSigned16Bits) {
  testing::MemoryHost memory;
  const testing::TestContext cx(memory);
  // The number ends at the first character that does not fit, so "12 WORDS" is 12 and "abc" is 0.
  // Larger values keep their low 16 bits: 70000 - 65536 = 4464. The 23-digit value gives -1, which
  // is what the low 16 bits of the largest signed 32-bit or 64-bit number come to.
  const std::pair<std::string, std::int16_t> cases[] = {
      {"12", 12}, {" 12", 12},     {"12 WORDS", 12},
      {"", 0},    {"-1", -1},      {"abc", 0},
      {"+5", 5},  {"70000", 4464}, {"99999999999999999999999", -1}};
  for (const auto& [text, value] : cases) {
    memory.Put("/work/PCBOARD.DAT", testing::PcboardDat({{108, text}}));
    const HostConfiguration config = ReadAndSayHostConfiguration(cx);
    EXPECT_EQ(config.HighestConference, value) << text;
  }
}

TEST(HostConfiguration, ShortOrMissingFilesGiveEmptyValues) {
  testing::MemoryHost memory;
  const testing::TestContext cx(memory);
  // Nothing has been put at /work/PCBOARD.DAT yet, so this first call covers the missing file.
  HostConfiguration config = ReadAndSayHostConfiguration(cx);
  EXPECT_EQ(config.ConferenceNamesFile, "");
  EXPECT_EQ(config.HighestConference, 0);

  // 250 lines: everything but the packet name.
  std::string lines = testing::PcboardDat({{251, "MYBBS"}, {250, "LAST"}});
  lines.resize(lines.rfind("MYBBS"));
  memory.Put("/work/PCBOARD.DAT", lines);
  config = ReadAndSayHostConfiguration(cx);
  EXPECT_EQ(config.PacketName, "");

  // Millions of lines without a line end are one long line 1.
  memory.Put("/work/PCBOARD.DAT", std::string(3'000'000, 'x'));
  config = ReadAndSayHostConfiguration(cx);
  EXPECT_EQ(config.PacketName, "");
}

// Only a file with a LF and no CR at all: not a missing one, an empty one, or
// one line without a line end.
TEST(HostConfiguration, LfLineEndsWithoutCrAreToldFromEveryOtherFile) {
  const std::string crLf = testing::PcboardDat({{31, "CNAMES"}});
  std::string lf;
  std::string cr;
  // Each CR is left out of lf and each LF out of cr, so both hold the same lines as crLf and
  // differ from it in their line ends alone.
  for (const char c : crLf) {
    if (c != '\r') lf += c;
    if (c != '\n') cr += c;
  }
  struct Case {
    const char* What;
    std::optional<std::string> File;  // none: no PCBOARD.DAT
    bool LfWithoutCr;
  };
  // The mixed rows matter most: "CNAMES\nX\r\n" has its CR after the first LF, so a check that
  // stopped at the first line end would get it wrong.
  const Case cases[] = {
      {"CR LF", crLf, false},
      {"LF alone", lf, true},
      {"CR alone", cr, false},
      {"a LF inside a line of a CR LF file", "A\nB\r\n" + crLf, false},
      {"one line without a line end", std::string("CNAMES"), false},
      {"a LF and then a CR", std::string("CNAMES\nX\r\n"), false},
      {"empty", std::string(), false},
      {"missing", std::nullopt, false},
  };
  for (const auto& c : cases) {
    // A new host for each row, so that the "missing" row cannot find the file of the row before
    // it.
    testing::MemoryHost memory;
    const testing::TestContext cx(memory);
    if (c.File) memory.Put("/work/PCBOARD.DAT", *c.File);
    io::TextReader reader = io::OpenTextFile(cx, "PCBOARD.DAT");
    EXPECT_EQ(HostConfigurationFrom(reader).LfWithoutCr, c.LfWithoutCr) << c.What;
  }
}

// PCBOARD.SYS read and said as the door reads and says it; none when the
// run would end there.
std::optional<DoorRecord> ReadAndSayDoorRecord(const host::Context& cx) {
  // A file that did not open gives a zeroed record, and SayDoorRecord is told so separately,
  // because the record alone cannot show it. Its false result becomes nullopt.
  const host::File file = host::OpenForReading(cx, kDoorRecordFile);
  const DoorRecord record = file.IsOpen() ? DoorRecordFrom(file) : DoorRecord{};
  if (!SayDoorRecord(cx, file, file.IsOpen(), record)) return std::nullopt;
  return record;
}

TEST(DoorRecord, ReadsTheFieldsAtTheirOffsets) {
  testing::MemoryHost memory;
  const testing::TestContext cx(memory);
  std::string bytes = testing::PcboardSys({.FirstName = "FIFTEEN-LETTERS",
                                           .FullName = "JOHN Q PUBLIC",
                                           .MinutesUsed = -25,
                                           .MinutesAllowed = 60,
                                           .DownloadKLimit = 100});
  // The first name fills its 15 bytes exactly, leaving no blank or zero to end it. The megabyte
  // behind the record shows that extra data does not disturb the fields.
  memory.Put("/work/PCBOARD.SYS", bytes + std::string(1 << 20, 'z'));
  std::optional<DoorRecord> record = ReadAndSayDoorRecord(cx);
  const std::string printed = memory.Output();
  EXPECT_EQ(printed, "PCBOARD.SYS ... ");
  ASSERT_TRUE(record);
  EXPECT_EQ(FirstName(*record), "FIFTEEN-LETTERS");
  // Text fields come back at full width: 13 letters and blanks of the name, then 12 blanks, make
  // 25.
  EXPECT_EQ(FullName(*record), "JOHN Q PUBLIC            ");
  EXPECT_EQ(MinutesUsed(*record), -25);
  EXPECT_EQ(MinutesAllowed(*record), 60);
  EXPECT_EQ(DownloadKLimit(*record), 100);
}

TEST(DoorRecord, AShortFileLeavesTheRestZero) {
  testing::MemoryHost memory;
  const testing::TestContext cx(memory);
  // Sixty bytes end just before the minutes allowed at offset 61 and well before the full name at
  // 84. Those read as zero bytes, not as blanks.
  memory.Put("/work/PCBOARD.SYS", std::string(60, 'A'));
  std::optional<DoorRecord> record = ReadAndSayDoorRecord(cx);
  ASSERT_TRUE(record);
  EXPECT_EQ(MinutesAllowed(*record), 0);
  EXPECT_EQ(FullName(*record), std::string(25, '\0'));
  // An empty file still opens, so a record is expected and the run goes on.
  memory.Put("/work/PCBOARD.SYS", "");
  record = ReadAndSayDoorRecord(cx);
  EXPECT_TRUE(record);
}

}  // namespace
}  // namespace orvanex
