#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include "platform/host.h"
#include "support/board_files.h"
#include "support/board_runner.h"
#include "support/temp_files.h"
#include "support/test_context.h"
#include "util/text.h"

namespace orvanex::host {
namespace {

using orvanex::testing::ReadFile;
using orvanex::testing::TempDir;
using orvanex::testing::WriteFile;

// Sets an environment variable for the length of a test.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, const std::string& value) : name_(name) {
    ::setenv(name, value.c_str(), 1);
  }
  ~ScopedVariable() { ::unsetenv(name_); }

 private:
  const char* name_;
};

TEST(HostName, MapsDrivesSeparatorsPaddingAndCase) {
  const orvanex::testing::TestContext cx;
  TempDir dir;
  WriteFile(dir / "pcb/CNames.@@@", "x");
  WriteFile(dir / "pcb/work/MYBBS.MSG", "x");
  ScopedVariable drive("ORVANEX_DRIVE_C", dir.Path());
  const std::pair<std::string, std::string> cases[] = {
      {"C:\\PCB\\CNAMES.@@@", dir / "pcb/CNames.@@@"},
      {"c:\\pcb\\cnames.@@@", dir / "pcb/CNames.@@@"},
      {"C:PCB\\CNAMES.@@@", dir / "pcb/CNames.@@@"},
      {"C:\\PCB\\WORK\\MYBBS .MSG", dir / "pcb/work/MYBBS.MSG"},
      {"C:\\PCB\\CNAMES.@@@   ", dir / "pcb/CNames.@@@"},
      // A name that does not exist keeps its spelling, for creating it.
      {"C:\\PCB\\NEW.TXT", dir / "pcb/NEW.TXT"},
      // DOS goes no higher than the drive's top folder.
      {"C:\\..\\PCB\\CNAMES.@@@", dir / "pcb/CNames.@@@"},
      {"C:\\PCB\\..\\..\\OUT", dir / "OUT"},
      {"C:PCB\\WORK\\..\\CNAMES.@@@", dir / "pcb/CNames.@@@"},
      {"C:\\PCB\\.. \\..\\X", dir / "X"},
      {"WORK\\LIST", "WORK/LIST"},
      {"\\PCB\\X", "/PCB/X"},
      {"/opt/bbs/orvanex.CFG", "/opt/bbs/orvanex.CFG"},
      {"A B.TXT", "A B.TXT"},
  };
  for (const auto& [dos, expected] : cases) {
    EXPECT_EQ(HostName(cx, dos).value_or(host::HostPath("<none>")).Text(), expected) << dos;
  }
}

TEST(HostName, FirstMatchInByteOrderWhenSeveralDifferOnlyInCase) {
  const orvanex::testing::TestContext cx;
  TempDir dir;
  WriteFile(dir / "news", "1");
  WriteFile(dir / "News", "2");
  ScopedVariable drive("ORVANEX_DRIVE_D", dir.Path());
  EXPECT_EQ(HostName(cx, "D:\\NEWS").value_or(host::HostPath()).Text(), dir / "News");
  EXPECT_EQ(HostName(cx, "D:\\news").value_or(host::HostPath()).Text(), dir / "news");
}

TEST(HostName, EveryLetterFromAToZIsADriveAndNothingAroundThem) {
  const orvanex::testing::TestContext cx;
  TempDir dir;
  WriteFile(dir / "pcb/X", "x");
  // The letters at both ends of both cases, and the bytes just outside them.
  const std::pair<char, bool> cases[] = {
      {'A', true},  {'a', true},  {'Z', true},  {'z', true},  {'M', true},
      {'@', false}, {'[', false}, {'`', false}, {'{', false}, {'0', false},
  };
  for (const auto& [letter, isDrive] : cases) {
    const std::string variable = std::string("ORVANEX_DRIVE_") + AsciiUpper(letter);
    ScopedVariable drive(variable.c_str(), dir.Path());
    const std::string name = std::string(1, letter) + ":\\PCB\\X";
    const std::string expected = isDrive ? dir / "pcb/X" : std::string(1, letter) + ":/PCB/X";
    EXPECT_EQ(HostName(cx, name).value_or(host::HostPath("<none>")).Text(), expected) << name;
  }
}

TEST(HostName, AFolderListingHeldFollowsTheFilesTheRunCreatesRenamesAndDeletes) {
  const orvanex::testing::TestContext cx;
  TempDir dir;
  WriteFile(dir / "work/First.txt", "1");
  const std::string work = dir / "work";
  // Looking a name up in another case reads the folder and holds its names.
  EXPECT_EQ(HostName(cx, work + "/FIRST.TXT").value_or(host::HostPath()).Text(), work + "/First.txt");

  // Created: found in another case, though the folder was read before.
  ASSERT_TRUE(CreateFile(cx, work + "/Made.txt").IsOpen());
  EXPECT_EQ(HostName(cx, work + "/MADE.TXT").value_or(host::HostPath()).Text(), work + "/Made.txt");

  // Renamed: the new name is found, the old one is gone.
  ASSERT_TRUE(ReplaceFile(cx, work + "/Made.txt", work + "/Moved.txt"));
  EXPECT_EQ(HostName(cx, work + "/MOVED.TXT").value_or(host::HostPath()).Text(), work + "/Moved.txt");
  EXPECT_EQ(HostName(cx, work + "/MADE.TXT").value_or(host::HostPath()).Text(), work + "/MADE.TXT");

  // Renamed over a file that was there: both names as they now stand.
  ASSERT_TRUE(ReplaceFile(cx, work + "/Moved.txt", work + "/First.txt"));
  EXPECT_EQ(HostName(cx, work + "/FIRST.TXT").value_or(host::HostPath()).Text(), work + "/First.txt");
  EXPECT_EQ(HostName(cx, work + "/MOVED.TXT").value_or(host::HostPath()).Text(), work + "/MOVED.TXT");

  // Deleted: no longer found.
  ASSERT_TRUE(DeleteFile(cx, work + "/First.txt"));
  EXPECT_EQ(HostName(cx, work + "/FIRST.TXT").value_or(host::HostPath()).Text(), work + "/FIRST.TXT");
  EXPECT_EQ(orvanex::testing::ListFolder(work), std::vector<std::string>{});
}

TEST(HostName, AFolderListingHeldIsReadAgainWhenTheFolderChangesBehindIt) {
  const orvanex::testing::TestContext cx;
  // Another program (the board on another node) changes the folder; its time
  // of change differs from the one the listing was read at in the seconds, in
  // the nanoseconds, or in both.
  const std::pair<long, long> changes[] = {{1, 0}, {0, 1}, {1, 1}};
  for (const auto& [seconds, nanoseconds] : changes) {
    TempDir dir;
    const std::string work = dir / "work";
    WriteFile(work + "/First.txt", "1");
    const auto setFolderTime = [&](long s, long ns) {
      struct timespec times[2] = {{1'700'000'000 + s, 500'000'000 + ns},
                                  {1'700'000'000 + s, 500'000'000 + ns}};
      ASSERT_EQ(::utimensat(AT_FDCWD, work.c_str(), times, 0), 0);
    };
    setFolderTime(0, 0);
    ASSERT_EQ(HostName(cx, work + "/FIRST.TXT").value_or(host::HostPath()).Text(), work + "/First.txt");
    WriteFile(work + "/Other.txt", "2");
    setFolderTime(seconds, nanoseconds);
    EXPECT_EQ(HostName(cx, work + "/OTHER.TXT").value_or(host::HostPath()).Text(), work + "/Other.txt")
        << seconds << " s " << nanoseconds << " ns";
  }
}

TEST(HostName, EmptyNameAndUnmappedDriveReferToNoFile) {
  const orvanex::testing::TestContext cx;
  EXPECT_FALSE(HostName(cx, ""));
  ::unsetenv("ORVANEX_DRIVE_Q");
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(HostName(cx, "Q:\\X"));
  EXPECT_FALSE(HostName(cx, "q:\\Y"));
  const std::string said = ::testing::internal::GetCapturedStderr();
  // One line per drive, naming the variable to set.
  EXPECT_EQ(said, "orvanex: drive Q: is not mapped; set ORVANEX_DRIVE_Q to its host folder\n");
  ScopedVariable empty("ORVANEX_DRIVE_R", "");
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(OpenForReading(cx, "R:\\X").IsOpen());
  EXPECT_NE(::testing::internal::GetCapturedStderr(), "");
}

TEST(Process, CommandTailAndEnvironment) {
  const orvanex::testing::TestContext cx;
  const char* argv[] = {"orvanex", "C:\\WORK", "LIST", "/I"};
  EXPECT_EQ(CommandTail(4, argv), "C:\\WORK LIST /I");
  EXPECT_EQ(CommandTail(1, argv), "");
  ScopedVariable star("*.CFG", "D:\\CFG");
  EXPECT_EQ(EnvironmentValue(cx, "*.CFG").value_or(""), "D:\\CFG");
  EXPECT_FALSE(EnvironmentValue(cx, "*.cfg"));
  EXPECT_FALSE(EnvironmentValue(cx, "*.CF"));
  EXPECT_NE(ExecutablePath(cx).Text(), "");
}

}  // namespace
}  // namespace orvanex::host
