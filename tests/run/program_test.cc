// Whole-program runs: the console of the reading phases and the three
// missing-file endings.

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/host.h"
#include "support/board_files.h"
#include "support/board_runner.h"
#include "support/temp_files.h"
#include "util/dates.h"

namespace orvanex {
namespace {

using testing::Board;

const std::string kBanner = "Orvanex Ver 1.00 - QWK conference door for PCBoard 15.0\r\n";
const std::string kReading = "Reading Configuration File ... PCBOARD.DAT ... ";

TEST(Program, MissingConfigurationFileEndsTheRun) {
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
  std::filesystem::copy_file(board.Program(), program);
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
  const host::Date now = host::Today();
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
              testing::UsersSys({.ExpiryDate = static_cast<std::uint16_t>(c.ExpiryDate),
                                 .Registered = {2}}));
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
  EXPECT_NE(run.Stderr.find("orvanex: PCBOARD.DAT ("), std::string::npos) << run.Stderr;
  EXPECT_NE(run.Stderr.find(") has LF line ends without CR; every value reads empty"),
            std::string::npos)
      << run.Stderr;
  // Its names file is then ".@@@", which cannot be opened either.
  EXPECT_NE(run.Stderr.find("orvanex: cannot open .@@@ ("), std::string::npos) << run.Stderr;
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
  EXPECT_EQ(run.Stderr, "");
}

#ifndef _WIN32
// Windows has drives of its own.
TEST(Program, UnmappedDriveActsAsAMissingFileAndSaysSoOnce) {
  Board board;
  testing::FillStandardBoard(board, "");
  board.Put("PCBOARD.DAT", testing::PcboardDat({{31, "C:\\PCB\\CNAMES"}}));
  const auto run = board.Run({"C:\\WORK", "C:\\WORK\\LIST"});
  EXPECT_EQ(run.ExitCode, 0);
  EXPECT_EQ(run.Stderr,
            "orvanex: drive C: is not mapped; set ORVANEX_DRIVE_C to its host folder\n");
  EXPECT_NE(run.Stdout.find("Reading C:\\PCB\\CNAMES.@@@ ... "), std::string::npos);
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
    // ends them, and Windows, with drives of its own, hears nothing of drive
    // variables.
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
      EXPECT_EQ(run.Stdout.find("ORVANEX_DRIVE_C") != std::string::npos, drives);
      EXPECT_NE(run.Stdout.find("ORVANEX_CFG"), std::string::npos);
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
