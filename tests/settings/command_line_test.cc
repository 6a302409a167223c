#include "settings/command_line.h"

#include <gtest/gtest.h>

namespace orvanex {
namespace {

struct Case {
  std::string Tail;
  int ReplyModePosition;
  std::string WorkDirectory;
  std::string FileListName;
};

TEST(ParseCommandLine, SplitsWordsAndFindsReplyMode) {
  const Case cases[] = {
      {"", 0, "", ""},
      {"C:\\WORK\\ C:\\WORK\\FILES.LST", 0, "C:\\WORK\\", "C:\\WORK\\FILES.LST"},
      {"c:\\work list", 0, "C:\\WORK\\", "LIST"},
      {" \t C:\\WORK LIST", 0, "C:\\WORK\\", "LIST"},
      {"C:\\WORK/I LIST", 8, "C:\\WORK\\", "LIST"},
      {"C:\\WO/IRK LIST", 6, "C:\\WORK\\", "LIST"},
      {"C:\\WORK LIST /i", 14, "C:\\WORK\\", "LIST"},
      {"/I C:\\WORK LIST", 1, "C:\\WORK\\", "LIST"},
      // Only the first "/I" is cut out; the second stays in its word.
      {"C:\\WORK/I LIST/I", 8, "C:\\WORK\\", "LIST/I"},
      // A tab inside a word does not end it; only a blank does.
      {"C:\\WO\tRK LIST", 0, "C:\\WO\tRK\\", "LIST"},
      {"A  \tB C D", 0, "A\\", "B"},
      {"C:\\WORK", 0, "C:\\WORK\\", ""},
  };
  for (const auto& c : cases) {
    const CommandLine line = ParseCommandLine(c.Tail);
    EXPECT_EQ(line.ReplyModePosition, c.ReplyModePosition) << c.Tail;
    EXPECT_EQ(line.WorkDirectory, c.WorkDirectory) << c.Tail;
    EXPECT_EQ(line.FileListName, c.FileListName) << c.Tail;
  }
}

TEST(ParseCommandLine, CutsReplyModeOutKeepingTheLength) {
  EXPECT_EQ(ParseCommandLine("C:\\WORK/I LIST").Text, "C:\\WORK LIST  ");
  EXPECT_EQ(ParseCommandLine("C:\\WO/IRK LIST").Text, "C:\\WORK LIST  ");
  // Trailing blanks stay; leading ones go.
  EXPECT_EQ(ParseCommandLine("  a b  ").Text, "A B  ");
}

TEST(ParseCommandLine, NamesTheWordThatReplyModeWasFoundInside) {
  const std::pair<std::string, std::string> cases[] = {
      // "/I" alone, or ending its word: the board's own way of asking.
      {"C:\\WORK LIST /I", ""},
      {"C:\\WORK LIST /i", ""},
      {"/I C:\\WORK LIST", ""},
      {"/I\tC:\\WORK LIST", ""},
      {"C:\\WORK/I LIST", ""},
      {"C:\\WORK LIST/I", ""},
      {"C:\\WORK LIST", ""},
      {"", ""},
      // A character right after it: the word as typed, up to blanks and tabs.
      {"C:\\WO/IRK LIST", "C:\\WO/IRK"},
      {"/srv/bbs/work /srv/bbs/Incoming/files.lst", "/srv/bbs/Incoming/files.lst"},
      {"WORK\t/home/sysop/incoming\tX LIST", "/home/sysop/incoming"},
      {"  /Ix", "/Ix"},
      {"WORK /I/I", "/I/I"},
      // Only the first "/I" chose reply mode.
      {"WORK/I LIST/IX", ""},
      {"WORK/IX LIST/I", "WORK/IX"},
  };
  for (const auto& [tail, word] : cases) {
    EXPECT_EQ(ParseCommandLine(tail).ReplyModeInsideWord, word) << tail;
  }
}

TEST(ParseCommandLine, BuildsThePathsOfTheWorkFolder) {
  const CommandLine line = ParseCommandLine("C:\\WORK LIST");
  EXPECT_EQ(line.ControlFilePath, "C:\\WORK\\CONTROL.DAT");
  EXPECT_EQ(line.DoorIdPath, "C:\\WORK\\DOOR.ID");
  EXPECT_EQ(line.NewFilesPath, "C:\\WORK\\NEWFILES.DAT");
  EXPECT_EQ(line.UserFileName, "USERS.SYS");
  const CommandLine empty = ParseCommandLine("");
  EXPECT_EQ(empty.ControlFilePath, "CONTROL.DAT");
  EXPECT_EQ(empty.DoorIdPath, "DOOR.ID");
  EXPECT_EQ(empty.NewFilesPath, "NEWFILES.DAT");
}

}  // namespace
}  // namespace orvanex
