// Whole-program runs: the console of the reading phases and the three
// missing-file endings.

#include <gtest/gtest.h>

#include <filesystem>

#include "support/fixtures.h"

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
    if (kind == "version") {
      EXPECT_EQ(run.Stdout, "Orvanex Ver 1.00\r\n");
    } else {
      EXPECT_EQ(run.Stdout.substr(0, kBanner.size()), kBanner);
      EXPECT_NE(run.Stdout.find("ORVANEX_DRIVE_C"), std::string::npos);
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
