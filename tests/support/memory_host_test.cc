/*
 * Drives the in-memory host through its public calls and compares what comes back with what a
 * POSIX system would give. Each test builds its own host, so clock, environment, drives, files and
 * open handles start fresh. Files are typically put in place by exact host path, then reached by
 * DOS name, and the outcome is read back by host path, so that a mistake in name mapping cannot
 * hide itself. Errors are compared by number, and after several refused operations the old content
 * or size is checked too.
 */
#include "support/memory_host.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <string>
#include <tuple>
#include <vector>
#include <utility>

namespace orvanex::testing {
namespace {

using host::OpenMode;

// Goes through the open handle and not through a name, so it also serves for files that were
// replaced or deleted while open. The file must be open for reading. The buffer takes its length
// from FileSize, and a read that comes back shorter fails the test here.
std::string ReadAll(host::Host& host, const host::File& file) {
  std::string bytes(static_cast<std::size_t>(host.FileSize(file).Value()), '\0');
  const host::IoResult got = host.ReadAt(file, 0, bytes.data(), bytes.size());
  EXPECT_EQ(got.Value(), static_cast<std::int64_t>(bytes.size()));
  return bytes;
}

// The same names as the POSIX host's own test, mapped the same way.
TEST(MemoryHost, MapsDrivesSeparatorsPaddingAndCase) {
  MemoryHost host;
  host.Put("/board/pcb/CNames.@@@", "x");
  host.Put("/board/pcb/work/MYBBS.MSG", "x");
  // Sits below the current folder "/work", where the relative names in the table are matched.
  // Their results still come back relative, as "Work/Mixed.Txt".
  host.Put("/work/Work/Mixed.Txt", "x");
  // The trailing slash is deliberate: the expected names have a single slash after "/board", and
  // "C:\" alone gives "/board" with none.
  host.MapDrive('C', "/board/");
  const std::pair<std::string, std::string> cases[] = {
      {"C:\\PCB\\CNAMES.@@@", "/board/pcb/CNames.@@@"},
      {"c:\\pcb\\cnames.@@@", "/board/pcb/CNames.@@@"},
      {"C:PCB\\CNAMES.@@@", "/board/pcb/CNames.@@@"},
      {"C:\\PCB\\WORK\\MYBBS .MSG", "/board/pcb/work/MYBBS.MSG"},
      {"C:\\PCB  \\CNAMES.@@@   ", "/board/pcb/CNames.@@@"},
      // A name that does not exist keeps its spelling, for creating it.
      {"C:\\PCB\\NEW.TXT", "/board/pcb/NEW.TXT"},
      // DOS goes no higher than the drive's top folder.
      {"C:\\..\\PCB\\CNAMES.@@@", "/board/pcb/CNames.@@@"},
      {"C:\\PCB\\..\\..\\OUT", "/board/OUT"},
      {"C:\\", "/board"},
      // Relative names stay relative, matched in the current folder.
      {"WORK\\MIXED.TXT", "Work/Mixed.Txt"},
      {"work\\mixed .txt", "Work/Mixed.Txt"},
      {"WORK\\LIST", "Work/LIST"},
      {"\\BOARD\\PCB\\CNAMES.@@@", "/board/pcb/CNames.@@@"},
      {"/opt/bbs/orvanex.CFG", "/opt/bbs/orvanex.CFG"},
      {"A B.TXT", "A B.TXT"},
  };
  for (const auto& [dos, expected] : cases) {
    // The fallback text turns a name that maps to nothing into an ordinary mismatch for that row,
    // and the loop goes on. Traced for "C:\PCB\..\..\OUT": the first ".." returns to "/board", the
    // second has nowhere higher to go, and OUT lands in "/board/OUT".
    EXPECT_EQ(host.HostName(dos).value_or(host::HostPath("<none>")).Text(), expected) << dos;
  }
  EXPECT_EQ(host.AbsoluteHostPath(host::HostPath("Work/Mixed.Txt")).Text(), "/work/Work/Mixed.Txt");
  EXPECT_EQ(host.AbsoluteHostPath(host::HostPath("./X")).Text(), "/work/X");
  EXPECT_EQ(host.AbsoluteHostPath(host::HostPath("/X")).Text(), "/X");
}

TEST(MemoryHost, AnExactNameWinsElseTheFirstInByteOrder) {
  MemoryHost host;
  // Upper-case letters sort before lower-case ones in ASCII, so "News" comes before "news"
  // although it is put second. Both "NEWS" and "nEWS" therefore find "News". "NEWSx" sorts before
  // both but is one letter longer, so it matches neither request.
  host.Put("/d/news", "1");
  host.Put("/d/News", "2");
  host.Put("/d/NEWSx", "3");
  EXPECT_EQ(host.HostName("/d/NEWS").value_or(host::HostPath()).Text(), "/d/News");
  EXPECT_EQ(host.HostName("/d/news").value_or(host::HostPath()).Text(), "/d/news");
  EXPECT_EQ(host.HostName("/d/nEWS").value_or(host::HostPath()).Text(), "/d/News");
  // What a relative name finds follows the current folder.
  ASSERT_TRUE(host.SetCurrentFolder(host::HostPath("/d")));
  EXPECT_EQ(host.HostName("NEWSX").value_or(host::HostPath()).Text(), "NEWSx");
  const host::File file = host.Open("NEWSX", OpenMode::Read);
  EXPECT_EQ(ReadAll(host, file), "3");
  EXPECT_FALSE(host.SetCurrentFolder(host::HostPath("/d/news")));  // a file is no folder
  EXPECT_FALSE(host.SetCurrentFolder(host::HostPath("/nowhere")));
  // The two refused changes above left "/d" as the current folder.
  EXPECT_EQ(host.AbsoluteHostPath(host::HostPath("X")).Text(), "/d/X");
}

TEST(MemoryHost, AnUnmappedDriveRefersToNoFile) {
  MemoryHost host;
  // Given in lower case, yet the variable read back below ends in an upper-case C.
  host.MapDrive('c', "/board");
  // An empty folder counts as no mapping: "E:\X" is reported as unmapped just like "D:\X", whose
  // variable was never set.
  host.MapDrive('E', "");
  host.Put("/board/X", "x");
  EXPECT_EQ(host.EnvironmentValue("ORVANEX_DRIVE_C").value_or(""), "/board");
  const std::pair<std::string, char> cases[] = {
      {"C:\\X", 0}, {"D:\\X", 'D'}, {"d:x", 'D'}, {"E:\\X", 'E'}, {"WORK\\X", 0}, {"", 0},
  };
  for (const auto& [dos, unmapped] : cases) {
    EXPECT_EQ(host.UnmappedDrive(dos), unmapped) << dos;
    // The empty name is the odd case: it has no unmapped drive to report, and still no host name.
    EXPECT_EQ(host.HostName(dos).has_value(), dos == "C:\\X" || dos == "WORK\\X") << dos;
  }
  // Opening it fails with no host name and no system error.
  const host::File file = host.Open("D:\\X", OpenMode::OpenOrMake);
  EXPECT_FALSE(file.IsOpen());
  EXPECT_EQ(file.Path.Text(), "");
  EXPECT_EQ(file.Error, 0);
  // The source exists and only the target lacks a mapping, so the refusal must come before the
  // source is moved. The next line checks that it is still there.
  EXPECT_FALSE(host.ReplaceFile("C:\\X", "D:\\X"));
  EXPECT_EQ(host.Get("/board/X"), "x");
}

TEST(MemoryHost, ReadsAndWritesAtOffsetsAndSaysSizeAndFailure) {
  MemoryHost host;
  const host::File file = host.Open("DATA.BIN", OpenMode::Create);
  ASSERT_TRUE(file.IsOpen());
  EXPECT_EQ(file.Path.Text(), "DATA.BIN");
  EXPECT_EQ(host.WriteAt(file, 0, "hello", 5).Value(), 5);
  // A write past the end fills the gap with zeros.
  EXPECT_EQ(host.WriteAt(file, 7, "!", 1).Value(), 1);
  EXPECT_EQ(host.FileSize(file).Value(), 8);
  // Five bytes, zeros at offsets 5 and 6, then "!" at 7 make 8. The explicit length matters:
  // without it the string would end at the first zero byte, as "hello".
  EXPECT_EQ(host.Get("/work/DATA.BIN"), std::string("hello\0\0!", 8));

  char buffer[16] = {};
  // Asks for 16 bytes at offset 4 of an 8-byte file and gets the 4 that are left.
  EXPECT_EQ(host.ReadAt(file, 4, buffer, sizeof buffer).Value(), 4);  // short only at the end
  EXPECT_EQ(std::string(buffer, 4), std::string("o\0\0!", 4));
  EXPECT_EQ(host.ReadAt(file, 7, buffer, 1).Value(), 1);
  // Reading at the end or beyond it is a success with zero bytes, not an error. Callers can thus
  // tell the end of a file from a failed read.
  EXPECT_EQ(host.ReadAt(file, 8, buffer, 1).Value(), 0);
  EXPECT_EQ(host.ReadAt(file, 9, buffer, 1).Value(), 0);
  // A negative offset is a failure, never a short read or write.
  const host::IoResult read = host.ReadAt(file, -1, buffer, 1);
  EXPECT_TRUE(!read.Ok());
  EXPECT_EQ(read.Error, EINVAL);
  EXPECT_TRUE(!host.WriteAt(file, -1, "x", 1).Ok());
  // Past the largest file it holds, a write fails rather than fill memory.
  EXPECT_EQ(host.WriteAt(file, std::int64_t{1} << 30, "x", 1).Error, EFBIG);
  // Adding the size to this offset would overflow a signed 64-bit number, so the limit has to hold
  // without relying on that sum.
  EXPECT_EQ(host.WriteAt(file, INT64_MAX, "x", 1).Error, EFBIG);
  EXPECT_EQ(host.FileSize(file).Value(), 8);

  // A file not open for writing is not written; one that is not open at all
  // answers nothing.
  const host::File reader = host.Open("data.bin", OpenMode::Read);
  EXPECT_EQ(host.WriteAt(reader, 0, "x", 1).Error, EBADF);
  EXPECT_EQ(host.Append(reader, "x").Error, EBADF);
  const host::File closed;
  EXPECT_EQ(host.ReadAt(closed, 0, buffer, 1).Error, EBADF);
  EXPECT_EQ(host.FileSize(closed).Error, EBADF);
  EXPECT_EQ(host.SyncFile(closed).Error, EBADF);
  EXPECT_TRUE(host.SyncFile(file));
}

TEST(MemoryHost, AppendsAndCopiesOverTheStartOfTheTarget) {
  MemoryHost host;
  host.Put("/work/LOG", "one\n");
  {
    const host::File log = host.OpenHostPathForAppending(host::HostPath("LOG"));
    EXPECT_EQ(host.Append(log, "two\n").Value(), 4);
    // Every write of a file opened for appending goes to its end.
    EXPECT_EQ(host.WriteAt(log, 0, "3\n", 2).Value(), 2);
    char byte;
    EXPECT_EQ(host.ReadAt(log, 0, &byte, 1).Error, EBADF);  // opened for writing alone
  }
  EXPECT_EQ(host.Get("/work/LOG"), "one\ntwo\n3\n");
  const host::File made = host.OpenHostPathForAppending(host::HostPath("/work/NEW.LOG"));
  EXPECT_TRUE(made.IsOpen());
  EXPECT_EQ(host.Get("/work/NEW.LOG"), "");

  host.Put("/work/FROM", "abc");
  host.Put("/work/TO", "123456");
  const host::File from = host.Open("FROM", OpenMode::Read);
  const host::File to = host.Open("TO", OpenMode::ReadWrite);
  // Three bytes go over the first three of six and the target is not cut to the source's length,
  // hence "abc456".
  EXPECT_EQ(host.CopyContents(from, to), host::CopyResult::Copied);
  EXPECT_EQ(host.Get("/work/TO"), "abc456");
  // The roles are swapped: "to" is open for both and can be read, but "from" was opened for
  // reading alone, so it is the write that fails.
  EXPECT_EQ(host.CopyContents(to, from).Result, host::CopyResult::WriteFailed);
  EXPECT_EQ(host.CopyContents(host::File(), to).Result, host::CopyResult::ReadFailed);
}

TEST(MemoryHost, StampsComeFromTheClockAndAreSetAtFullPrecision) {
  MemoryHost host;
  // A leap day, 30 seconds before midnight: moving on by 31 seconds crosses both the day and the
  // month, to 00:00:01 on 1 March.
  host.SetNow(2024, 2, 29, 23, 59, 30);
  EXPECT_EQ(host.LocalTimeNow(), "2024-02-29 23:59:30");
  const host::File file = host.Open("F", OpenMode::Create);
  host.Advance(31);
  EXPECT_EQ(host.LocalTimeNow(), "2024-03-01 00:00:01");
  const host::Date today = host.Today();
  EXPECT_EQ(std::make_tuple(today.Year, today.Month, today.Day), std::make_tuple(2024, 3, 1));

  const auto created = host.GetFileStamp(file);
  // Stops the test on failure, because the stamp is dereferenced from here on.
  ASSERT_TRUE(created);
  EXPECT_EQ(std::make_tuple(created->Year, created->Month, created->Day, created->Hour,
                            created->Minute),
            std::make_tuple(2024, 2, 29, 23, 59));
  EXPECT_EQ(created->Seconds, host.Now() - 31);
  // A read leaves the stamp; a write gives it the time of the write.
  char byte;
  EXPECT_EQ(host.ReadAt(file, 0, &byte, 1).Value(), 0);  // the file is empty
  EXPECT_EQ(host.GetFileStamp(file)->Seconds, created->Seconds);
  EXPECT_EQ(host.WriteAt(file, 0, "x", 1).Value(), 1);
  EXPECT_EQ(host.GetFileStamp(file)->Seconds, host.Now());
  EXPECT_EQ(host.GetFileStamp(file)->Day, 1);

  host::FileStamp stamp = *created;
  // Only the seconds are moved back a day; the copied Month and Day still say 29 February. The
  // stamp read back says 28 February, so the calendar fields follow from the seconds and those
  // passed in are not used.
  stamp.Seconds -= 86400;
  stamp.Nanoseconds = 123456789;
  ASSERT_TRUE(host.SetFileStamp(file, stamp));
  const auto set = host.GetFileStamp(file);
  EXPECT_EQ(std::make_tuple(set->Seconds, set->Nanoseconds, set->Month, set->Day),
            std::make_tuple(stamp.Seconds, stamp.Nanoseconds, 2, 28));
  EXPECT_EQ(host.GetFileStamp(host::File()).Error, EBADF);
}

TEST(MemoryHost, AReadOnlyFileIsNotOpenedForWritingNorCreatedOver) {
  MemoryHost host;
  host.Put("/work/KEEP.DAT", "kept");
  host.SetReadOnly("/work/KEEP.DAT");
  EXPECT_TRUE(host.IsReadOnlyFile("keep.dat"));
  // A name with no file behind it is not read-only, so false does not prove that the file exists.
  EXPECT_FALSE(host.IsReadOnlyFile("OTHER.DAT"));
  // Create would empty an existing file, so permission has to be checked before anything is
  // emptied. The content is compared after the loop for that reason.
  for (const OpenMode mode : {OpenMode::ReadWrite, OpenMode::OpenOrMake, OpenMode::Create}) {
    const host::File file = host.Open("KEEP.DAT", mode);
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(file.Error, EACCES);
    EXPECT_FALSE(host.IsAbsence(file.Error));
  }
  EXPECT_EQ(host.Get("/work/KEEP.DAT"), "kept");
  EXPECT_TRUE(host.Open("KEEP.DAT", OpenMode::Read).IsOpen());
  host.SetReadOnly("/work/KEEP.DAT", false);
  EXPECT_TRUE(host.Open("KEEP.DAT", OpenMode::Create).IsOpen());
  EXPECT_EQ(host.Get("/work/KEEP.DAT"), "");
}

TEST(MemoryHost, FoldersAreNotFilesAndMissingOnesAreAbsences) {
  MemoryHost host;
  host.MakeFolder("/board/PCB");
  host.Put("/board/FILE", "x");
  host.MapDrive('C', "/board");
  EXPECT_TRUE(host.IsFolder("C:\\pcb\\"));
  EXPECT_TRUE(host.IsFolder("C:\\"));
  EXPECT_FALSE(host.IsFolder("C:\\FILE"));
  EXPECT_FALSE(host.IsFolder("C:\\NONE"));
  struct Case {
    std::string Name;
    OpenMode Mode;
    int Error;
  };
  const Case cases[] = {
      {"C:\\PCB", OpenMode::Read, EISDIR},         {"C:\\PCB", OpenMode::Create, EISDIR},
      {"C:\\NONE", OpenMode::Read, ENOENT},        {"C:\\NONE", OpenMode::ReadWrite, ENOENT},
      {"C:\\NONE\\X", OpenMode::Create, ENOENT},   {"C:\\FILE\\X", OpenMode::Read, ENOTDIR},
      {"C:\\FILE\\X", OpenMode::OpenOrMake, ENOTDIR},
  };
  for (const Case& c : cases) {
    const host::File file = host.Open(c.Name, c.Mode);
    EXPECT_FALSE(file.IsOpen()) << c.Name;
    EXPECT_EQ(file.Error, c.Error) << c.Name;
    // A failed open still carries the host path it tried, which a message can name. Calling
    // value() is fine here since drive C is mapped for all the cases.
    EXPECT_EQ(file.Path, host.HostName(c.Name).value()) << c.Name;
    EXPECT_EQ(host.IsAbsence(file.Error), c.Error != EISDIR) << c.Name;
  }
  // Neither opening "NONE" nor creating "NONE\X" may leave a folder behind: unlike Put, Open does
  // not make missing folders.
  EXPECT_FALSE(host.Exists("/board/NONE"));
  EXPECT_FALSE(host.OpenHostPathForReading(host::HostPath("/board/PCB")).IsOpen());
  EXPECT_EQ(host.DeleteFile("C:\\PCB").Error, EISDIR);
  EXPECT_EQ(host.DeleteFile("C:\\NONE").Error, ENOENT);
  EXPECT_TRUE(host.Exists("/board/PCB"));
}

TEST(MemoryHost, ReplaceFileGivesTheTargetTheNewFileInOneStep) {
  MemoryHost host;
  host.MapDrive('C', "/board");
  host.Put("/board/WORK/USERS.SYS", "old");
  host.Put("/board/WORK/USERS.$$$", "new");
  const host::File before = host.Open("C:\\WORK\\USERS.SYS", OpenMode::Read);
  // Both names are given in lower case and matched to the entries there, so the result keeps the
  // target's spelling, USERS.SYS.
  ASSERT_TRUE(host.ReplaceFile("C:\\WORK\\users.$$$", "C:\\WORK\\users.sys"));
  EXPECT_EQ(host.Get("/board/WORK/USERS.SYS"), "new");
  EXPECT_FALSE(host.Exists("/board/WORK/USERS.$$$"));
  // The file open before still is the old one; the name is the new one's.
  EXPECT_EQ(ReadAll(host, before), "old");
  EXPECT_FALSE(host.IsSameFile(before, "C:\\WORK\\USERS.SYS"));

  // A missing source changes nothing.
  const host::Status missing = host.ReplaceFile("C:\\WORK\\GONE", "C:\\WORK\\USERS.SYS");
  EXPECT_EQ(missing.Error, ENOENT);
  EXPECT_EQ(host.Get("/board/WORK/USERS.SYS"), "new");
  // A folder is moved with what it holds; a file does not go over a folder.
  host.Put("/board/Q/A/F", "f");
  ASSERT_TRUE(host.ReplaceFile("C:\\Q\\A", "C:\\Q\\B"));
  EXPECT_EQ(host.Get("/board/Q/B/F"), "f");
  EXPECT_FALSE(host.Exists("/board/Q/A"));
  // The target's parent folder must exist, or the next call could fail with ENOENT instead of
  // showing that a folder cannot move below itself.
  host.MakeFolder("/board/Q/B/C");
  EXPECT_EQ(host.ReplaceFile("C:\\Q", "C:\\Q\\B\\C\\D").Error, EINVAL);  // into itself
  EXPECT_EQ(host.ReplaceFile("C:\\Q\\B", "C:\\WORK\\USERS.SYS").Error, ENOTDIR);
  EXPECT_EQ(host.ReplaceFile("C:\\WORK\\USERS.SYS", "C:\\Q\\B").Error, EISDIR);
}

TEST(MemoryHost, AnOpenFileOutlivesItsNameAndIsKnownByAnyOfItsNames) {
  MemoryHost host;
  host.MapDrive('C', "/board");
  // D: is a folder inside C:, so "C:\PCB\MSGS" and "D:\MSGS" are two spellings of one file.
  // Comparing the names as text would not reveal that.
  host.MapDrive('D', "/board/PCB");
  host.Put("/board/PCB/MSGS", "messages");
  const host::File file = host.Open("C:\\PCB\\MSGS", OpenMode::ReadWrite);
  EXPECT_TRUE(host.IsSameFile(file, "C:\\pcb\\msgs"));
  EXPECT_TRUE(host.IsSameFile(file, "D:\\MSGS"));
  EXPECT_FALSE(host.IsSameFile(file, "D:\\OTHER"));
  EXPECT_FALSE(host.IsSameFile(host::File(), "D:\\MSGS"));

  ASSERT_TRUE(host.ReplaceFile("D:\\MSGS", "D:\\MOVED"));
  EXPECT_TRUE(host.IsSameFile(file, "D:\\MOVED"));
  ASSERT_TRUE(host.DeleteFile("D:\\MOVED"));
  EXPECT_FALSE(host.Exists("/board/PCB/MOVED"));
  EXPECT_FALSE(host.IsSameFile(file, "D:\\MOVED"));
  // Read, written and sized after its name is gone, as on POSIX.
  EXPECT_EQ(host.WriteAt(file, 8, "!", 1).Value(), 1);
  EXPECT_EQ(ReadAll(host, file), "messages!");
  // A file made anew by the old name is another file.
  const host::File again = host.Open("D:\\MSGS", OpenMode::Create);
  EXPECT_EQ(host.FileSize(again).Value(), 0);
  EXPECT_FALSE(host.IsSameFile(file, "D:\\MSGS"));
}

TEST(MemoryHost, AFileIsClosedOnceWhenItGoesOutOfScope) {
  MemoryHost host;
  {
    host::File first = host.Open("A", OpenMode::Create);
    const host::File second = host.OpenHostPathForReading(host::HostPath("/work/A"));
    // The handle carries its host, and two opens of one file get separate handles that are counted
    // and closed separately.
    EXPECT_EQ(first.Owner, &host);
    EXPECT_NE(first.Handle, second.Handle);
    EXPECT_EQ(host.OpenFileCount(), 2u);
    EXPECT_TRUE(first.Close());
    EXPECT_FALSE(first.IsOpen());
    EXPECT_EQ(host.OpenFileCount(), 1u);
    // A number that was never given out, with a valid owner: closing it must report EBADF and
    // leave the count of open files alone.
    host::File stale(second.Handle + 100, &host);
    EXPECT_EQ(host.Close(stale).Error, EBADF);
  }
  // One file was closed by hand and the other by leaving the block.
  EXPECT_EQ(host.OpenFileCount(), 0u);
}

TEST(MemoryHost, KeepsTheConsoleTheEnvironmentAndTheProgramsPath) {
  MemoryHost host;
  host.WriteOutput("A\r\n");
  host.WriteOutput("B");
  host.FlushOutput();
  host.WriteErrorLine("orvanex: one");
  // An empty line is still recorded as an entry of its own.
  host.WriteErrorLine("");
  EXPECT_EQ(host.Output(), "A\r\nB");
  EXPECT_EQ(host.ErrorLines(), (std::vector<std::string>{"orvanex: one", ""}));

  host.SetEnvironment("ORVANEX_LOG", "/var/log/orvanex.log");
  EXPECT_EQ(host.EnvironmentValue("ORVANEX_LOG").value_or(""), "/var/log/orvanex.log");
  EXPECT_FALSE(host.EnvironmentValue("orvanex_log"));  // case counts
  // The whole name must match; the beginning of a set name finds nothing.
  EXPECT_FALSE(host.EnvironmentValue("ORVANEX_LO"));
  host.UnsetEnvironment("ORVANEX_LOG");
  EXPECT_FALSE(host.EnvironmentValue("ORVANEX_LOG"));

  EXPECT_EQ(host.ExecutablePath().Text(), "/usr/bin/orvanex");
  host.SetExecutablePath("/opt/bbs/orvanex");
  EXPECT_EQ(host.ExecutablePath().Text(), "/opt/bbs/orvanex");
  EXPECT_EQ(host.ErrorText(ENOENT), "No such file or directory");
  EXPECT_TRUE(host.IsAbsence(ENOTDIR));
  EXPECT_FALSE(host.IsAbsence(EACCES));
  EXPECT_EQ(host.LineEnd(), "\n");
  EXPECT_TRUE(host.MapsDrives());
}

}  // namespace
}  // namespace orvanex::testing
