// The program's configuration, PCBOARD.DAT and PCBOARD.SYS.

#include <gtest/gtest.h>

#include "settings/door_record.h"
#include "settings/host_config.h"
#include "settings/program_config.h"
#include "support/board_files.h"
#include "support/board_runner.h"
#include "support/temp_files.h"

namespace orvanex {
namespace {

using testing::CaptureConsole;
using testing::CrLf;
using testing::TempDir;
using testing::WriteFile;

TEST(ProgramConfiguration, IsLookedForBesideTheExecutableThenInTheCfgFolder) {
  const ConfigLocation beside = LocateProgramConfiguration("C:\\PCB\\ORVANEX.EXE", std::nullopt);
  EXPECT_EQ(beside.ConfigFileName, "C:\\PCB\\ORVANEX.CFG");
  EXPECT_EQ(beside.ConfigDirectory, "");
  const ConfigLocation fallback =
      LocateProgramConfiguration("C:\\PCB\\ORVANEX.EXE", std::string("D:\\CFG"));
  EXPECT_EQ(fallback.ConfigDirectory + fallback.ConfigFileName, "D:\\CFG\\C:\\PCB\\ORVANEX.CFG");
  EXPECT_EQ(LocateProgramConfiguration("", std::nullopt).ConfigFileName, ".CFG");
  EXPECT_EQ(LocateProgramConfiguration("/opt/bbs/orvanex", std::nullopt).ConfigFileName,
            "/opt/bbs/orvanex.CFG");
}

TEST(ProgramConfiguration, OrvanexCfgNamesTheFileAloneAndTheSystemFileComesLast) {
  TempDir dir;
  WriteFile(dir / "beside.CFG", CrLf({"BESIDE"}));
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
  for (const auto& c : cases) {
    std::optional<ProgramConfiguration> config;
    const std::string printed = CaptureConsole(dir.Path(), [&] {
      config = ReadProgramConfiguration(LocateProgramConfiguration(
          c.Executable, c.CfgFolder, c.OrvanexCfg, std::string(dir / "system.CFG")));
    });
    if (c.Location == "missing") {
      EXPECT_FALSE(config) << c.What;
      EXPECT_NE(printed.find("Configuration file \"" + c.Named + "\"\r\n"), std::string::npos)
          << c.What << printed;
    } else {
      ASSERT_TRUE(config) << c.What;
      EXPECT_EQ(config->BoardLocation, c.Location) << c.What;
    }
  }
}

TEST(ProgramConfiguration, ReadsFourLinesUntrimmedAndUpperCasesTheLetters) {
  TempDir dir;
  WriteFile(dir / "orvanex.CFG",
            CrLf({"  Springfield, IL ", "555-0100", "cdWb", "fny", "ignored"}));
  std::optional<ProgramConfiguration> config;
  const std::string printed = CaptureConsole(dir.Path(), [&] {
    config = ReadProgramConfiguration(LocateProgramConfiguration(dir / "orvanex", std::nullopt));
  });
  EXPECT_EQ(printed, "Reading Configuration File ... ");
  ASSERT_TRUE(config);
  EXPECT_EQ(config->BoardLocation, "  Springfield, IL ");
  EXPECT_EQ(config->BoardPhone, "555-0100");
  EXPECT_EQ(config->PacketOptions, "CDWB");
  EXPECT_EQ(config->BulletinFlags, "FNY");
  EXPECT_TRUE(HasOption(*config, 'W'));
  EXPECT_FALSE(HasOption(*config, 'G'));
}

TEST(ProgramConfiguration, AShortFileLeavesTheRestEmpty) {
  TempDir dir;
  WriteFile(dir / "x.CFG", "Only a location");
  std::optional<ProgramConfiguration> config;
  CaptureConsole(dir.Path(), [&] {
    config = ReadProgramConfiguration(LocateProgramConfiguration(dir / "x", std::nullopt));
  });
  ASSERT_TRUE(config);
  EXPECT_EQ(config->BoardLocation, "Only a location");
  EXPECT_EQ(config->PacketOptions, "");
}

TEST(ProgramConfiguration, MissingFileNamesTheFileBesideTheExecutable) {
  TempDir dir;
  std::optional<ProgramConfiguration> config;
  const std::string printed = CaptureConsole(dir.Path(), [&] {
    config = ReadProgramConfiguration(
        LocateProgramConfiguration("/no/such/orvanex", std::string("/elsewhere")));
  });
  EXPECT_FALSE(config);
  EXPECT_EQ(printed,
            "Reading Configuration File ... \r\n"
            "Configuration file \"/no/such/orvanex.CFG\"\r\n"
            "not found in Current Directory\r\n");
}

TEST(HostConfiguration, TakesFiveSettingsByLineNumber) {
  TempDir dir;
  WriteFile(dir / "PCBOARD.DAT", testing::PcboardDat({{31, "C:\\PCB\\CNAMES"},
                                                      {36, "C:\\PCB\\WELCOME"},
                                                      {47, "C:\\PCB\\GOODBYE"},
                                                      {108, " 12 conferences"},
                                                      {251, "MYBBS "}}));
  HostConfiguration config;
  const std::string printed = CaptureConsole(dir.Path(), [&] { config = ReadHostConfiguration(); });
  EXPECT_EQ(printed, "PCBOARD.DAT ... ");
  EXPECT_EQ(config.ConferenceNamesFile, "C:\\PCB\\CNAMES");
  EXPECT_EQ(config.WelcomeFile, "C:\\PCB\\WELCOME");
  EXPECT_EQ(config.GoodbyeFile, "C:\\PCB\\GOODBYE");
  EXPECT_EQ(config.HighestConference, 12);
  EXPECT_EQ(config.PacketName, "MYBBS ");
}

TEST(HostConfiguration, ConvertsLine108ToSigned16Bits) {
  const std::pair<std::string, std::int16_t> cases[] = {
      {"12", 12}, {" 12", 12},     {"12 WORDS", 12},
      {"", 0},    {"-1", -1},      {"abc", 0},
      {"+5", 5},  {"70000", 4464}, {"99999999999999999999999", -1}};
  TempDir dir;
  for (const auto& [text, value] : cases) {
    WriteFile(dir / "PCBOARD.DAT", testing::PcboardDat({{108, text}}));
    HostConfiguration config;
    CaptureConsole(dir.Path(), [&] { config = ReadHostConfiguration(); });
    EXPECT_EQ(config.HighestConference, value) << text;
  }
}

TEST(HostConfiguration, ShortOrMissingFilesGiveEmptyValues) {
  TempDir dir;
  HostConfiguration config;
  CaptureConsole(dir.Path(), [&] { config = ReadHostConfiguration(); });
  EXPECT_EQ(config.ConferenceNamesFile, "");
  EXPECT_EQ(config.HighestConference, 0);

  // 250 lines: everything but the packet name.
  std::string lines = testing::PcboardDat({{251, "MYBBS"}, {250, "LAST"}});
  lines.resize(lines.rfind("MYBBS"));
  WriteFile(dir / "PCBOARD.DAT", lines);
  CaptureConsole(dir.Path(), [&] { config = ReadHostConfiguration(); });
  EXPECT_EQ(config.PacketName, "");

  // Millions of lines without a line end are one long line 1.
  WriteFile(dir / "PCBOARD.DAT", std::string(3'000'000, 'x'));
  CaptureConsole(dir.Path(), [&] { config = ReadHostConfiguration(); });
  EXPECT_EQ(config.PacketName, "");
}

TEST(DoorRecord, ReadsTheFieldsAtTheirOffsets) {
  TempDir dir;
  std::string bytes = testing::PcboardSys({.FirstName = "FIFTEEN-LETTERS",
                                           .FullName = "JOHN Q PUBLIC",
                                           .MinutesUsed = -25,
                                           .MinutesAllowed = 60,
                                           .DownloadKLimit = 100});
  WriteFile(dir / "PCBOARD.SYS", bytes + std::string(1 << 20, 'z'));
  std::optional<DoorRecord> record;
  const std::string printed = CaptureConsole(dir.Path(), [&] { record = ReadDoorRecord(); });
  EXPECT_EQ(printed, "PCBOARD.SYS ... ");
  ASSERT_TRUE(record);
  EXPECT_EQ(FirstName(*record), "FIFTEEN-LETTERS");
  EXPECT_EQ(FullName(*record), "JOHN Q PUBLIC            ");
  EXPECT_EQ(MinutesUsed(*record), -25);
  EXPECT_EQ(MinutesAllowed(*record), 60);
  EXPECT_EQ(DownloadKLimit(*record), 100);
}

TEST(DoorRecord, AShortFileLeavesTheRestZero) {
  TempDir dir;
  WriteFile(dir / "PCBOARD.SYS", std::string(60, 'A'));
  std::optional<DoorRecord> record;
  CaptureConsole(dir.Path(), [&] { record = ReadDoorRecord(); });
  ASSERT_TRUE(record);
  EXPECT_EQ(MinutesAllowed(*record), 0);
  EXPECT_EQ(FullName(*record), std::string(25, '\0'));
  WriteFile(dir / "PCBOARD.SYS", "");
  CaptureConsole(dir.Path(), [&] { record = ReadDoorRecord(); });
  EXPECT_TRUE(record);
}

}  // namespace
}  // namespace orvanex
