// orvanex-inspect, and the sample board it is shown on, run as processes.

#include <gtest/gtest.h>

#include <filesystem>

#include "support/fixtures.h"

namespace orvanex {
namespace {

using testing::RunResult;

const std::string kBoard = ORVANEX_SAMPLE_BOARD;

RunResult Inspect(const std::vector<std::string>& args) {
  return testing::RunProcess(ORVANEX_INSPECT, args, kBoard);
}

TEST(Inspect, UsersShowsTheFieldsAndTheBitFieldsAsConferenceLists) {
  const RunResult text = Inspect({"users", "NODE/USERS.SYS"});
  EXPECT_EQ(text.ExitCode, 0);
  EXPECT_NE(text.Stdout.find("caller name             JOHN Q PUBLIC\n"), std::string::npos)
      << text.Stdout;
  EXPECT_NE(text.Stdout.find("last call date          12-20-26 (day 46375)\n"), std::string::npos);
  EXPECT_NE(text.Stdout.find("registered in           3 8\n"), std::string::npos);
  EXPECT_NE(text.Stdout.find("selected                0 1 7\n"), std::string::npos);
  const RunResult json = Inspect({"--json", "users", "NODE/USERS.SYS"});
  EXPECT_EQ(json.ExitCode, 0);
  EXPECT_NE(json.Stdout.find("\"selected\": [0, 1, 7]"), std::string::npos) << json.Stdout;
  EXPECT_NE(json.Stdout.find("\"securityLevel\": 20"), std::string::npos);
}

TEST(Inspect, ConferencesSayWhichRuleDecides) {
  const RunResult run = Inspect({"conferences", "PCB/CNAMES.@@@", "NODE/USERS.SYS"});
  EXPECT_EQ(run.ExitCode, 0);
  for (const char* row : {"5       ADULT        false   0      false       true     false     "
                          "false    barred: expired bit without registration\n",
                          "8       BETA TEST    false   50     true        true     false     true "
                          "    member: registered, kept after expiry\n",
                          "9       ELITE        true    50     false       false    false     "
                          "false    closed: needs level 50, caller has 20\n"}) {
    EXPECT_NE(run.Stdout.find(row), std::string::npos) << row << run.Stdout;
  }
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
  const RunResult json = Inspect({"reply", "--json", "WORK/DEMOBBS.MSG"});
  EXPECT_NE(json.Stdout.find("\"to\": \"SYSOP\", \"subject\": \"Thanks\""), std::string::npos)
      << json.Stdout;
}

TEST(Inspect, DoorShowsTheCallersFigures) {
  const RunResult run = Inspect({"door", "NODE/PCBOARD.SYS"});
  EXPECT_EQ(run.ExitCode, 0);
  EXPECT_NE(run.Stdout.find("minutes left      35\n"), std::string::npos) << run.Stdout;
}

TEST(Inspect, MissingFilesExitTwoAndUsageErrorsOne) {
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
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{}, {"users"}, {"users", "A", "B"}, {"frobnicate", "X"}}) {
    const RunResult run = Inspect(args);
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_NE(run.Stderr.find("usage: orvanex-inspect"), std::string::npos);
  }
}

#ifndef _WIN32  // its drive C: is mapped the POSIX way
// The sample board, run as the demo runs it: packet mode, then reply mode.
TEST(SampleBoard, PacketThenReplyMode) {
  testing::TempDir dir;
  std::filesystem::copy(kBoard, dir.Path(), std::filesystem::copy_options::recursive);
  std::filesystem::copy_file(ORVANEX_BINARY, dir / "BIN/orvanex");
  const std::vector<std::pair<std::string, std::string>> drive = {{"ORVANEX_DRIVE_C", dir.Path()}};

  const RunResult packet = testing::RunProcess(
      dir / "BIN/orvanex", {"C:\\WORK\\", "C:\\WORK\\FILES.LST"}, dir / "NODE", drive);
  EXPECT_EQ(packet.ExitCode, 0);
  EXPECT_EQ(packet.Stderr, "");
  EXPECT_NE(packet.Stdout.find("Copying Files ... WELCOME ... NEWS ... GOODBYE ... \r\n"),
            std::string::npos)
      << packet.Stdout;
  EXPECT_NE(
      testing::ReadFile(dir / "WORK/CONTROL.DAT").find("\r\n8\r\n0\r\nMAIN BOARD    \r\n1\r\n"),
      std::string::npos);

  const RunResult reply = testing::RunProcess(
      dir / "BIN/orvanex", {"C:\\WORK\\", "C:\\WORK\\FILES.LST", "/I"}, dir / "NODE", drive);
  EXPECT_NE(reply.Stdout.find("Writing USERS.SYS\r\n"), std::string::npos);
  EXPECT_EQ(testing::ReadFile(dir / "NODE/ORVANEX.TXT"),
            "Added Conference 2 \r\nAdded Conference 3 \r\nDropped Conference 7 \r\n");
  const RunResult users =
      testing::RunProcess(ORVANEX_INSPECT, {"users", "USERS.SYS"}, dir / "NODE");
  EXPECT_NE(users.Stdout.find("selected                0 1 2 3\n"), std::string::npos)
      << users.Stdout;
}

#endif

}  // namespace
}  // namespace orvanex
