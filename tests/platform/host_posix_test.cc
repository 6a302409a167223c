#include "platform/host_posix.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include "platform/host.h"
#include "support/board_files.h"
#include "support/board_runner.h"
#include "support/temp_files.h"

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
      {"WORK\\LIST", "WORK/LIST"},
      {"\\PCB\\X", "/PCB/X"},
      {"/opt/bbs/orvanex.CFG", "/opt/bbs/orvanex.CFG"},
      {"A B.TXT", "A B.TXT"},
  };
  for (const auto& [dos, expected] : cases) {
    EXPECT_EQ(HostName(dos).value_or("<none>"), expected) << dos;
  }
}

TEST(HostName, FirstMatchInByteOrderWhenSeveralDifferOnlyInCase) {
  TempDir dir;
  WriteFile(dir / "news", "1");
  WriteFile(dir / "News", "2");
  ScopedVariable drive("ORVANEX_DRIVE_D", dir.Path());
  EXPECT_EQ(HostName("D:\\NEWS").value_or(""), dir / "News");
  EXPECT_EQ(HostName("D:\\news").value_or(""), dir / "news");
}

TEST(HostName, EmptyNameAndUnmappedDriveReferToNoFile) {
  EXPECT_FALSE(HostName(""));
  ::unsetenv("ORVANEX_DRIVE_Q");
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(HostName("Q:\\X"));
  EXPECT_FALSE(HostName("q:\\Y"));
  const std::string said = ::testing::internal::GetCapturedStderr();
  // One line per drive, naming the variable to set.
  EXPECT_EQ(said, "orvanex: drive Q: is not mapped; set ORVANEX_DRIVE_Q to its host folder\n");
  ScopedVariable empty("ORVANEX_DRIVE_R", "");
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(OpenForReading("R:\\X").IsOpen());
  EXPECT_NE(::testing::internal::GetCapturedStderr(), "");
}

TEST(Process, CommandTailAndEnvironment) {
  const char* argv[] = {"orvanex", "C:\\WORK", "LIST", "/I"};
  EXPECT_EQ(CommandTail(4, argv), "C:\\WORK LIST /I");
  EXPECT_EQ(CommandTail(1, argv), "");
  ScopedVariable star("*.CFG", "D:\\CFG");
  EXPECT_EQ(EnvironmentValue("*.CFG").value_or(""), "D:\\CFG");
  EXPECT_FALSE(EnvironmentValue("*.cfg"));
  EXPECT_FALSE(EnvironmentValue("*.CF"));
  EXPECT_NE(ExecutablePath(), "");
}

}  // namespace
}  // namespace orvanex::host
