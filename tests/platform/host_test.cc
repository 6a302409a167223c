#include "platform/host.h"

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
// The system's names for its ANSI calls would rename the layer's own.
#undef CreateFile
#undef DeleteFile
#undef ReplaceFile
#endif

#include <cstdlib>
#include <ctime>
#include <type_traits>
#include <filesystem>

#include "platform/padding.h"
#include "support/board_files.h"
#include "support/board_runner.h"
#include "support/memory_host.h"
#include "support/temp_files.h"
#include "support/test_context.h"

namespace orvanex::host {
namespace {

using orvanex::testing::ReadFile;
using orvanex::testing::TempDir;
using orvanex::testing::WriteFile;

// Sets an environment variable for the length of a test.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, const std::string& value) : name_(name) {
#ifdef _WIN32
    ::SetEnvironmentVariableA(name, value.c_str());
#else
    ::setenv(name, value.c_str(), 1);
#endif
  }
  ~ScopedVariable() {
#ifdef _WIN32
    ::SetEnvironmentVariableA(name_, nullptr);
#else
    ::unsetenv(name_);
#endif
  }

 private:
  const char* name_;
};

// Why a drive has no folder, naming its variable, as a refusal of the
// bridge says it; nothing for a name on a drive that has one.
TEST(Drives, AnUnmappedDrivesReasonNamesItsVariable) {
  const orvanex::testing::TestContext cx;
  const ScopedVariable empty("ORVANEX_DRIVE_Q", "");
#ifdef _WIN32
  const ScopedVariable mapped("ORVANEX_DRIVE_S", "D:\\BBS");
#else
  const ScopedVariable mapped("ORVANEX_DRIVE_S", "/srv/bbs");
#endif
  EXPECT_EQ(UnmappedDriveReason(cx, "WORK\\X"), "");
  EXPECT_EQ(UnmappedDriveReason(cx, "S:\\X"), "");
#ifdef _WIN32
  // A drive of Windows' own, unless its variable names a relative folder.
  EXPECT_EQ(UnmappedDriveReason(cx, "Q:\\X"), "");
  EXPECT_EQ(UnmappedDriveReason(cx, "P:\\X"), "");
  const ScopedVariable relative("ORVANEX_DRIVE_R", "BBS");
  EXPECT_EQ(UnmappedDriveReason(cx, "r:\\X"), "ORVANEX_DRIVE_R (BBS) is not an absolute folder");
#else
  EXPECT_EQ(UnmappedDriveReason(cx, "q:\\X"), "ORVANEX_DRIVE_Q is not set");
  ::unsetenv("ORVANEX_DRIVE_P");
  EXPECT_EQ(UnmappedDriveReason(cx, "P:\\X"), "ORVANEX_DRIVE_P is not set");
#endif
}

TEST(Outcomes, AResultIsItsValueOrTheSystemsErrorAndAFailureNeverLacksOne) {
  const Result<std::int64_t> done = Result<std::int64_t>::Done(0);
  EXPECT_TRUE(done.Ok());
  EXPECT_TRUE(static_cast<bool>(done));
  EXPECT_EQ(done.Value(), 0);  // a count of none is a value, not a failure
  EXPECT_EQ(done.Error, 0);
  EXPECT_EQ(done.ValueOr(7), 0);

  const Result<std::int64_t> failed = Result<std::int64_t>::Failed(13);
  EXPECT_FALSE(failed.Ok());
  EXPECT_FALSE(static_cast<bool>(failed));
  EXPECT_EQ(failed.Error, 13);
  EXPECT_EQ(failed.ValueOr(7), 7);
  // A failure the system gave no code for still reads as one.
  EXPECT_EQ(Result<std::int64_t>::Failed(0).Error, -1);
  EXPECT_FALSE(Result<std::int64_t>::Failed(0).Ok());

  const Result<FileStamp> stamp = Result<FileStamp>::Done(FileStamp{2024, 2, 29, 23, 59, 5, 6});
  EXPECT_EQ(stamp->Day, 29);
  EXPECT_EQ((*stamp).Nanoseconds, 6);

  EXPECT_TRUE(Status::Done().Ok());
  EXPECT_EQ(Status::Failed(13).Error, 13);
  EXPECT_EQ(Status::Failed(0).Error, -1);
  EXPECT_FALSE(static_cast<bool>(Status::Failed(0)));
}


// A host path reaches a call only as one: no text becomes one unsaid, and it
// is never taken for a DOS name (a queue folder "q\x" looked up as a DOS name
// would be "q/x" on POSIX), nor a DOS name for it.
static_assert(!std::is_convertible_v<HostPath, DosName>);
static_assert(!std::is_convertible_v<DosName, HostPath>);
static_assert(!std::is_convertible_v<std::string, HostPath>);
static_assert(!std::is_convertible_v<const char*, HostPath>);
static_assert(!std::is_convertible_v<HostPath, std::string_view>);
static_assert(std::is_convertible_v<std::string, DosName>);  // the program's texts are DOS names

TEST(Names, TheMappingTakesADosNameAndGivesAHostPathThatIsUsedAsItStands) {
  testing::MemoryHost memory;
  const testing::TestContext cx(memory);
  memory.MapDrive('C', "/bbs");
  memory.MakeFolder("/bbs/Node1");
  memory.MakeFolder("/work/q\\x");
  memory.Put("/work/q\\x/A.REQ", "1");
  // The DOS name's rules: "\" parts, case, the drive.
  EXPECT_EQ(HostName(cx, "C:\\NODE1").value_or(HostPath()).Text(), "/bbs/Node1");
  // A host path is not looked up again: its "\" is part of a name.
  const HostPath queue = AbsoluteHostPath(cx, HostPath("q\\x"));
  EXPECT_EQ(queue.Text(), "/work/q\\x");
  EXPECT_TRUE(OpenHostPathForReading(cx, HostPath(queue.Text() + "/A.REQ")).IsOpen());
  EXPECT_FALSE(OpenForReading(cx, "q\\x\\A.REQ").IsOpen());  // as a DOS name: q/x/A.REQ
}
TEST(Outcomes, TheProgramsOwnLinesBeginWithTheNameItsDiagnosticsWasMadeWith) {
  for (const std::string_view program : {"orvanex", "orvanex-inspect", "orvanex-bridge"}) {
    orvanex::testing::MemoryHost system;
    Diagnostics report(system, program);
    const Context cx{system, report};
    Say(cx, "cannot go on: X");
    PrintDiagnostic(cx, "as given");
    EXPECT_EQ(system.ErrorLines(),
              (std::vector<std::string>{std::string(program) + ": cannot go on: X", "as given"}));
  }
}

TEST(Files, ReadWriteAtOffsetsAndReportShortReads) {
  const orvanex::testing::TestContext cx;
  TempDir dir;
  File file = CreateFile(cx, dir / "F.BIN");
  ASSERT_TRUE(file.IsOpen());
  EXPECT_EQ(WriteAt(file, 4, "DATA", 4).Value(), 4);
  EXPECT_EQ(FileSize(file).Value(), 8);
  char buffer[16] = {};
  EXPECT_EQ(ReadAt(file, 2, buffer, sizeof buffer).Value(), 6);
  EXPECT_EQ(std::string(buffer, 6), std::string("\0\0DATA", 6));
  EXPECT_FALSE(ReadAt(file, -1, buffer, 1).Ok());
  EXPECT_FALSE(WriteAt(file, -1, buffer, 1).Ok());
  EXPECT_FALSE(ReadAt(File(), 0, buffer, 1).Ok());
}

TEST(Files, AFailureComesBackWithTheSystemsErrorAndItsWords) {
  const orvanex::testing::TestContext cx;
  TempDir dir;
  WriteFile(dir / "HERE", "x");
  File readOnly = OpenForReading(cx, dir / "HERE");
  ASSERT_TRUE(readOnly.IsOpen());
  const IoResult put = WriteAt(readOnly, 0, "y", 1);  // opened for reading only
  const Status renamed = ReplaceFile(cx, dir / "MISSING", dir / "HERE");
  const Status deleted = DeleteFile(cx, dir / "MISSING");
  const Status synced = SyncFile(File());
  for (const int error : {put.Error, renamed.Error, deleted.Error, synced.Error}) {
    EXPECT_NE(error, 0);
    EXPECT_NE(ErrorText(cx, error), "");
  }
  EXPECT_TRUE(!put.Ok());
  EXPECT_FALSE(renamed.Ok());
  EXPECT_EQ(ReadFile(dir / "HERE"), "x");
  EXPECT_TRUE(readOnly.Close().Ok());  // Windows renames no file that is open
  EXPECT_TRUE(ReplaceFile(cx, dir / "HERE", dir / "THERE").Ok());
  EXPECT_EQ(OpenForReading(cx, dir / "MISSING").Error, renamed.Error);  // the same "no such file"
}

TEST(Files, FoldersAreNotFiles) {
  const orvanex::testing::TestContext cx;
  TempDir dir;
  EXPECT_FALSE(CanOpenForReading(cx, dir.Path()));
  EXPECT_FALSE(OpenOrCreate(cx, dir.Path()).IsOpen());
}

TEST(Files, CreateEmptiesButRefusesAReadOnlyFile) {
  const orvanex::testing::TestContext cx;
  TempDir dir;
  WriteFile(dir / "OLD.TXT", "old");
  EXPECT_EQ(FileSize(CreateFile(cx, dir / "OLD.TXT")).Value(), 0);
  WriteFile(dir / "RO.TXT", "keep");
  std::filesystem::permissions(dir / "RO.TXT", std::filesystem::perms::owner_read |
                                                   std::filesystem::perms::group_read |
                                                   std::filesystem::perms::others_read);
  EXPECT_FALSE(CreateFile(cx, dir / "RO.TXT").IsOpen());
  EXPECT_EQ(ReadFile(dir / "RO.TXT"), "keep");
}

TEST(Files, ReplaceFileRenamesOverTheTarget) {
  const orvanex::testing::TestContext cx;
  TempDir dir;
  WriteFile(dir / "NEW", "new");
  WriteFile(dir / "OLD", "old");
  EXPECT_TRUE(ReplaceFile(cx, dir / "NEW", dir / "OLD"));
  EXPECT_EQ(ReadFile(dir / "OLD"), "new");
  EXPECT_FALSE(orvanex::testing::FileExists(dir / "NEW"));
  EXPECT_FALSE(ReplaceFile(cx, dir / "NEW", dir / "OLD"));
  EXPECT_EQ(ReadFile(dir / "OLD"), "new");
  EXPECT_TRUE(DeleteFile(cx, dir / "OLD"));
  EXPECT_FALSE(DeleteFile(cx, dir / "OLD"));
}

TEST(Files, StampsAreLocalTimeAndCarryOverAtFullPrecision) {
  const orvanex::testing::TestContext cx;
  TempDir dir;
  WriteFile(dir / "A", "a");
  WriteFile(dir / "B", "b");
  orvanex::testing::SetLocalTime(dir / "A", 1993, 1, 1, 8, 45);
  const auto stamp = GetFileStamp(OpenForReading(cx, dir / "A"));
  ASSERT_TRUE(stamp);
  EXPECT_EQ(stamp->Year, 1993);
  EXPECT_EQ(stamp->Month, 1);
  EXPECT_EQ(stamp->Day, 1);
  EXPECT_EQ(stamp->Hour, 8);
  EXPECT_EQ(stamp->Minute, 45);
  ASSERT_TRUE(SetFileStamp(OpenForReadWrite(cx, dir / "B"), *stamp));
  EXPECT_EQ(orvanex::testing::ModificationTime(dir / "B"),
            orvanex::testing::ModificationTime(dir / "A"));
}

// A news file written on a summer day reads with that day's offset, not
// today's: in a zone with daylight saving time both read as written. (The
// Windows test run sets such a zone for wine; here the test sets one itself.)
TEST(Files, StampsTakeTheDaylightSavingOffsetOfTheFilesOwnDate) {
  const orvanex::testing::TestContext cx;
#ifndef _WIN32
  const char* old = std::getenv("TZ");
  const std::string saved = old != nullptr ? old : "";
  ::setenv("TZ", "Europe/Berlin", 1);
  ::tzset();
#endif
  TempDir dir;
  WriteFile(dir / "NEWS", "news");
  for (const int month : {1, 7}) {
    orvanex::testing::SetLocalTime(dir / "NEWS", 2026, month, 15, 13, 46);
    const auto stamp = GetFileStamp(OpenForReading(cx, dir / "NEWS"));
    ASSERT_TRUE(stamp);
    EXPECT_EQ(stamp->Month, month);
    EXPECT_EQ(stamp->Hour, 13) << "month " << month;
    EXPECT_EQ(stamp->Minute, 46) << "month " << month;
  }
#ifndef _WIN32
  if (old != nullptr) {
    ::setenv("TZ", saved.c_str(), 1);
  } else {
    ::unsetenv("TZ");
  }
  ::tzset();
#endif
}

// The same file by a second name is the same file; a copy of it, or a file
// that is not there, is not.
TEST(FileQueries, SameFileIsDecidedByTheFileNotByItsName) {
  const orvanex::testing::TestContext cx;
  TempDir dir;
  WriteFile(dir / "SCREEN", "w");
  WriteFile(dir / "COPY", "w");
  std::filesystem::create_hard_link(dir / "SCREEN", dir / "LINK");
  const File screen = OpenForReading(cx, dir / "SCREEN");
  ASSERT_TRUE(screen.IsOpen());
  EXPECT_TRUE(IsSameFile(cx, screen, dir / "SCREEN"));
  EXPECT_TRUE(IsSameFile(cx, screen, dir / "LINK"));
  EXPECT_FALSE(IsSameFile(cx, screen, dir / "COPY"));
  EXPECT_FALSE(IsSameFile(cx, screen, dir / "MISSING"));
  EXPECT_FALSE(IsSameFile(cx, screen, ""));
  EXPECT_FALSE(IsSameFile(cx, File(), dir / "SCREEN"));
}

TEST(FileQueries, AFolderIsAFolderAndNothingElseIs) {
  const orvanex::testing::TestContext cx;
  TempDir dir;
  WriteFile(dir / "FILE", "f");
  std::filesystem::create_directory(dir / "WORK");
  EXPECT_TRUE(IsFolder(cx, dir / "WORK"));
  EXPECT_TRUE(IsFolder(cx, dir / "WORK" + "\\"));
  EXPECT_FALSE(IsFolder(cx, dir / "FILE"));
  EXPECT_FALSE(IsFolder(cx, dir / "MISSING"));
  EXPECT_FALSE(IsFolder(cx, ""));
}

}  // namespace
}  // namespace orvanex::host

// Both hosts look a variable up in their environment block entry by entry.
TEST(HostsShare, AnEnvironmentEntryGivesItsValueOnlyForItsExactName) {
  struct Case {
    const char* Entry;
    const char* Name;
    std::optional<std::string> Value;
  } const cases[] = {
      {"ORVANEX_CFG=a.cfg", "ORVANEX_CFG", "a.cfg"},
      {"ORVANEX_CFG=", "ORVANEX_CFG", ""},
      {"ORVANEX_CFG=x=y", "ORVANEX_CFG", "x=y"},
      {"ORVANEX_CFGX=a", "ORVANEX_CFG", std::nullopt},
      {"ORVANEX_CF=a", "ORVANEX_CFG", std::nullopt},
      {"orvanex_cfg=a", "ORVANEX_CFG", std::nullopt},
      {"ORVANEX_CFG", "ORVANEX_CFG", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(orvanex::host::ValueOfEntry(c.Entry, c.Name), c.Value) << c.Entry;
  }
  EXPECT_EQ(orvanex::host::LogTimeText(2026, 1, 2, 3, 4, 5), "2026-01-02 03:04:05");
}
