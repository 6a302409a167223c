/*
 * Checks the copying of a board's screens, news and bulletins into a work folder, and the list of
 * the files put there. A copy takes two steps: MakeCopyAttempt settles the source, the name and
 * the destination, then CarryOutCopy makes the copy and lists it only if that succeeded.
 * CopyPacketFiles and ScanBulletins run several such copies and report the ones made through a
 * callback. The cases before the last share CopyBoard, whose caller last called on 2026-12-20 at
 * 14:30; the last plans copies from a bulletin list read through a host that can be made to fail.
 */
#include "packet/copying.h"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#endif

#include <filesystem>

#include "packet/bulletins.h"
#include "support/board_files.h"
#include "support/board_runner.h"
#include "support/faulty_host.h"
#include "support/temp_files.h"
#include "support/test_context.h"
#include "util/dates.h"

namespace orvanex {
namespace {

using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

// A board in a temporary folder, the current folder while it lives, with a
// work folder WORK\ and the file list in it.
struct CopyBoard {
  testing::TestContext cx;
  TempDir Dir;
  // Initialised before the constructor's body runs, so it holds the folder that was current before
  // the change.
  std::filesystem::path Before = std::filesystem::current_path();
  FileList List;
  CopyContext Context;

  CopyBoard() {
    // The board's paths are relative, such as PCB\NEWS, so they only lead into the temporary
    // folder while it is the current one.
    std::filesystem::current_path(Dir.Path());
    std::filesystem::create_directories(Dir / "WORK");
    List = OpenFileList(cx, "WORK\\FILES.LST");
    Context.WorkDirectory = "WORK\\";
    Context.LastCallDate = static_cast<std::uint16_t>(DayNumberOfDate(2026, 12, 20));
    Context.LastCallTime = "14:30 ";
    // Context points at this object's own List, so a copied or moved board would still write to
    // the list of the first one.
    Context.List = &List;
  }
  ~CopyBoard() {
    (void)List.File.Close();  // a case may have left the list unopened
    // Members are destroyed after this body, so the current folder is left before Dir goes away.
    // Windows does not delete a folder that is still current.
    std::filesystem::current_path(Before);
  }
  // Reads the list while it is still open, so a listed name must have reached the file by the time
  // the copying call returns.
  std::string Listed() { return ReadFile(Dir / "WORK/FILES.LST"); }
};

// The copy of `source` into the work folder, as packet mode makes a screen's
// or a bulletin's. True when it was made and listed.
bool CopyToWork(const host::Context& cx, const CopyContext& context, std::string_view source,
                std::int64_t bulletinNumber, std::int64_t conferenceNumber) {
  // A bulletin number of 0 keeps the source's own name. The final false means that the copy does
  // not depend on the file's date.
  CopyAttempt attempt =
      MakeCopyAttempt(context, ' ', source, bulletinNumber, conferenceNumber, false);
  return CarryOutCopy(cx, context, attempt);
}

// The same, made only when the source is newer than the caller's previous call.
bool CopyIfNewer(const host::Context& cx, const CopyContext& context, std::string_view source,
                 std::int64_t bulletinNumber) {
  // The final true makes the copy conditional: an older file gives false, just as a missing one
  // does, and neither is listed.
  CopyAttempt attempt = MakeCopyAttempt(context, ' ', source, bulletinNumber, 0, true);
  return CarryOutCopy(cx, context, attempt);
}

TEST(CopyToWork, CopiesUnderItsOwnNameKeepingItsTime) {
  CopyBoard board;
  const host::Context& cx = board.cx;
  WriteFile(board.Dir / "PCB/GEN/WELCOME", std::string(10000, 'w'));
  testing::SetLocalTime(board.Dir / "PCB/GEN/WELCOME", 1995, 6, 1, 8, 0);
  // The source is made read-only to show that its permissions do not pass to the copy, though its
  // time does.
  std::filesystem::permissions(board.Dir / "PCB/GEN/WELCOME", std::filesystem::perms::owner_read);
  EXPECT_TRUE(CopyToWork(cx, board.Context, "PCB\\GEN\\WELCOME", 0, 0));
  EXPECT_EQ(ReadFile(board.Dir / "WORK/WELCOME"), std::string(10000, 'w'));
  EXPECT_EQ(testing::ModificationTime(board.Dir / "WORK/WELCOME"),
            testing::ModificationTime(board.Dir / "PCB/GEN/WELCOME"));
#ifndef _WIN32
  struct stat info;
  ::stat((board.Dir / "WORK/WELCOME").c_str(), &info);
  // The mask can only be read by setting a new one, so it is put back at once. New files normally
  // get 0666 without the bits of the mask; a mask of 022 gives 0644.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  EXPECT_EQ(info.st_mode & 0777, 0666 & ~mask);  // normal attributes
  // A copy made over an older file of other attributes gets them too.
  ::chmod((board.Dir / "WORK/WELCOME").c_str(), 0700);
  EXPECT_TRUE(CopyToWork(cx, board.Context, "PCB\\GEN\\WELCOME", 0, 0));
  ::stat((board.Dir / "WORK/WELCOME").c_str(), &info);
  EXPECT_EQ(info.st_mode & 0777, 0666 & ~mask);
#endif
  // Only the first 14 characters are compared, one whole entry, because the second copy on systems
  // other than Windows adds another.
  EXPECT_EQ(board.Listed().substr(0, 14), "WORK\\WELCOME\r\n");
}

TEST(CopyToWork, BulletinNumbersGiveBulletinNames) {
  CopyBoard board;
  const host::Context& cx = board.cx;
  WriteFile(board.Dir / "PCB/BLT2", "bulletin");
  // A positive number replaces the file name with BLT-, the conference, a dot and the number:
  // bulletin 12 of conference 0 is BLT-0.12. Zero or a negative number keeps the name.
  EXPECT_EQ(CopyDestination(board.Context, "PCB\\BLT2", 12, 0), "WORK\\BLT-0.12");
  EXPECT_EQ(CopyDestination(board.Context, "PCB\\BLT2", -1, 0), "WORK\\BLT2");
  // The length of 13 takes in the NUL and the text after it. The source must end at the NUL, or no
  // such file would be found.
  EXPECT_TRUE(CopyToWork(cx, board.Context, std::string("PCB\\BLT2\0junk", 13), 2, 0));
  EXPECT_EQ(ReadFile(board.Dir / "WORK/BLT-0.2"), "bulletin");
  EXPECT_EQ(board.Listed(), "WORK\\BLT-0.2\r\n");
}

TEST(CopyToWork, FailedCopiesLeaveNothingAndAreNotListed) {
  CopyBoard board;
  const host::Context& cx = board.cx;
  WriteFile(board.Dir / "PCB/GOODBYE", "bye");
  WriteFile(board.Dir / "PCB/NEWS", "news");
  const std::string longName = "PCB\\" + std::string(60, 'L');
  WriteFile(board.Dir / ("PCB/" + std::string(60, 'L')), "long");
  WriteFile(board.Dir / "WORK/NEWS", "read-only");
  std::filesystem::permissions(board.Dir / "WORK/NEWS", std::filesystem::perms::owner_read);
  std::filesystem::create_directories(board.Dir / "PCB/FOLDER");

  EXPECT_FALSE(CopyToWork(cx, board.Context, "PCB\\MISSING", 0, 0));
  EXPECT_FALSE(CopyToWork(cx, board.Context, "", 0, 0));
  EXPECT_FALSE(CopyToWork(cx, board.Context, longName, 0, 0));     // source over 64
  EXPECT_FALSE(CopyToWork(cx, board.Context, "PCB\\NEWS", 0, 0));  // read-only destination
  EXPECT_FALSE(CopyToWork(cx, board.Context, "PCB\\FOLDER", 0, 0));
  board.Context.WorkDirectory = "WORK\\" + std::string(50, 'D') + "\\";
  EXPECT_FALSE(CopyToWork(cx, board.Context, "PCB\\GOODBYE", 0, 0));  // destination over 64
  // The NEWS file that was there before must survive the failed copy with its old text: cleaning
  // up after a failure may remove only what the copy itself made.
  EXPECT_EQ(testing::ListFolder(board.Dir / "WORK"),
            (std::vector<std::string>{"FILES.LST", "NEWS"}));
  EXPECT_EQ(ReadFile(board.Dir / "WORK/NEWS"), "read-only");
  EXPECT_EQ(board.Listed(), "");
}

TEST(CopyToWork, AScreenAlreadyInTheWorkFolderIsKeptAndListed) {
  CopyBoard board;
  const host::Context& cx = board.cx;
  WriteFile(board.Dir / "WORK/WELCOME", "the screen");
  // Source and destination are the same file here. Opening it for writing would empty it before it
  // was read, so the copy is skipped and still counts as made.
  EXPECT_TRUE(CopyToWork(cx, board.Context, "WORK\\WELCOME", 0, 0));
  EXPECT_TRUE(CopyToWork(cx, board.Context, "work\\welcome", 0, 0));
  EXPECT_EQ(ReadFile(board.Dir / "WORK/WELCOME"), "the screen");
  // Letter case does not matter when the two paths are compared, but the entry takes its folder
  // from the context and its name as the source spells it. The file is listed once per call,
  // without a check for repeats.
  EXPECT_EQ(board.Listed(), "WORK\\WELCOME\r\nWORK\\welcome\r\n");
}

#ifndef _WIN32
TEST(CopyToWork, ACopyThatCannotBeStoredWholeIsDeleted) {
  CopyBoard board;
  const host::Context& cx = board.cx;
  WriteFile(board.Dir / "PCB/BIG", std::string(20000, 'b'));
  // A file-size limit makes the disk "full" after 8 KiB.
  struct rlimit old;
  ::getrlimit(RLIMIT_FSIZE, &old);
  // Going over the limit raises SIGXFSZ, which ends the process by default. Once it is ignored,
  // the write simply fails and the copying code sees the error.
  const auto oldHandler = ::signal(SIGXFSZ, SIG_IGN);
  struct rlimit limit = old;
  // Only the soft limit is lowered; the hard limit stays, so the old value can be set again
  // afterwards. That is done before the checks, so that nothing else runs under the limit.
  limit.rlim_cur = 8192;
  ::setrlimit(RLIMIT_FSIZE, &limit);
  const bool copied = CopyToWork(cx, board.Context, "PCB\\BIG", 0, 0);
  ::setrlimit(RLIMIT_FSIZE, &old);
  ::signal(SIGXFSZ, oldHandler);
  // 20000 bytes do not fit in 8192, so part of the file was written before the failure. That part
  // must be gone, and the list must not name it.
  EXPECT_FALSE(copied);
  EXPECT_FALSE(testing::FileExists(board.Dir / "WORK/BIG"));
  EXPECT_EQ(board.Listed(), "");
}
#endif

// The date decides first and the time only within the same day: 23:59 on the 19th is old, 00:00 on
// the 21st is new. The very minute of the call counts as not newer.
TEST(CopyIfNewer, NeedsAChangeStrictlyAfterTheLastCall) {
  struct Case {
    int Year, Month, Day, Hour, Minute;
    bool Newer;
  };
  // The last call was 2026-12-20 at 14:30.
  const Case cases[] = {
      {2026, 12, 20, 14, 31, true}, {2026, 12, 20, 14, 30, false}, {2026, 12, 20, 14, 29, false},
      {2026, 12, 21, 0, 0, true},   {2026, 12, 19, 23, 59, false}, {2005, 1, 1, 12, 0, false},
      {2027, 1, 1, 0, 0, true},
  };
  CopyBoard board;
  for (const auto& c : cases) {
    host::FileStamp stamp{c.Year, c.Month, c.Day, c.Hour, c.Minute, 0, 0};
    EXPECT_EQ(IsNewerThanLastCall(board.Context, stamp), c.Newer)
        << c.Year << "-" << c.Month << "-" << c.Day << " " << c.Hour << ":" << c.Minute;
  }
  // A file of 2005 is newer than a call of the 1990s.
  board.Context.LastCallDate = static_cast<std::uint16_t>(DayNumberOfDate(1996, 5, 1));
  // The years must be compared in full: by their last two digits, 05 would come before 96 and the
  // file would look old.
  EXPECT_TRUE(IsNewerThanLastCall(board.Context, host::FileStamp{2005, 1, 1, 0, 0, 0, 0}));
}

TEST(CopyIfNewer, CopiesOnlyNewerFilesUnderTheNameItIsGiven) {
  CopyBoard board;
  const host::Context& cx = board.cx;
  WriteFile(board.Dir / "PCB/OLD", "old");
  testing::SetLocalTime(board.Dir / "PCB/OLD", 2026, 12, 20, 14, 30);
  WriteFile(board.Dir / "PCB/NEW", "new");
  testing::SetLocalTime(board.Dir / "PCB/NEW", 2026, 12, 20, 14, 31);
  EXPECT_FALSE(CopyIfNewer(cx, board.Context, "PCB\\OLD", 0));
  EXPECT_FALSE(CopyIfNewer(cx, board.Context, "PCB\\MISSING", 0));
  // The same source is copied twice under different names, and each copy gets its own entry.
  EXPECT_TRUE(CopyIfNewer(cx, board.Context, "PCB\\NEW", 0));
  EXPECT_TRUE(CopyIfNewer(cx, board.Context, "PCB\\NEW", 4));
  EXPECT_EQ(board.Listed(), "WORK\\NEW\r\nWORK\\BLT-0.4\r\n");
}

TEST(CopyPacketFiles, TellsOfEachScreenCopiedAsItIsMadeAndPrintsNothing) {
  CopyBoard board;
  const host::Context& cx = board.cx;
  WriteFile(board.Dir / "PCB/WELCOME", "welcome");
  WriteFile(board.Dir / "PCB/NEWS", "news");
  testing::SetLocalTime(board.Dir / "PCB/NEWS", 2026, 12, 20, 14, 30);  // not newer
  WriteFile(board.Dir / "WORK/NEWFILES.DAT", "new files");
  // The option letters are worked through in order. NEWS is dated exactly at the last call, so N
  // makes no copy of it while F does, and G finds no goodbye file.
  const ProgramConfiguration config{"", "", "WNFG", ""};
  HostConfiguration hostConfig;
  hostConfig.WelcomeFile = "PCB\\WELCOME";
  hostConfig.GoodbyeFile = "PCB\\MISSING";
  ConferenceTable table;
  // The path is followed by two NUL bytes, as in a fixed-width field, and has to be cut there
  // before it is used.
  table.MainNewsFile = std::string("PCB\\NEWS\0\0", 10);
  // Each made copy, with whether it was there and listed when told of.
  std::vector<std::string> made;
  const std::string printed = testing::CaptureConsole(cx, board.Dir.Path(), [&] {
    CopyPacketFiles(cx, board.Context, config, hostConfig, table, "WORK\\NEWFILES.DAT",
                    [&](const CopyAttempt& copied) {
                      // Looks at the disk and the list from inside the callback, so a report that
                      // came before the copy or its entry would add "not yet made" to the result.
                      const bool there = testing::FileExists(board.Dir / ("WORK/" + copied.As));
                      const bool listed =
                          board.Listed().find(copied.Destination + "\r\n") != std::string::npos;
                      made.push_back(std::string(1, copied.Option) + " " + copied.As +
                                     (there && listed ? "" : " not yet made"));
                    });
  });
  EXPECT_EQ(made, (std::vector<std::string>{"W WELCOME", "F NEWS"}));
  EXPECT_EQ(printed, "");
  // NEWFILES.DAT was already in the work folder. It is listed last, and the callback is not told
  // of it.
  EXPECT_EQ(board.Listed(), "WORK\\WELCOME\r\nWORK\\NEWS\r\nWORK\\NEWFILES.DAT\r\n");
}

TEST(ScanBulletins, TellsOfEachBulletinCopiedAndPrintsNothing) {
  CopyBoard board;
  const host::Context& cx = board.cx;
  // Records of 30 bytes, the path padded with blanks or cut by a NUL.
  std::string list;
  // Cutting each record to 30 bytes keeps them the same size, so a bulletin's number gives the
  // place of its record.
  for (const std::string path : {"PCB\\B1", "PCB\\B2", "PCB\\MISSING", "PCB\\B4", "PCB\\B5"})
    list += (path + std::string(1, '\0') + std::string(30, ' ')).substr(0, 30);
  WriteFile(board.Dir / "PCB/BLT.LST", list);
  for (const char* name : {"PCB/B1", "PCB/B2", "PCB/B4", "PCB/B5"})
    WriteFile(board.Dir / name, name);
  testing::SetLocalTime(board.Dir / "PCB/B2", 2026, 12, 20, 14, 30);  // not newer
  std::vector<std::string> made;
  const std::string printed = testing::CaptureConsole(cx, board.Dir.Path(), [&] {
    // The marks belong to bulletins 1 to 5 in order. F copies whatever the date is, Y only a newer
    // file, and N nothing.
    ScanBulletins(cx, board.Context, "FYFFN", "PCB\\BLT.LST", [&](const CopyAttempt& copied) {
      made.push_back(std::to_string(copied.Bulletin) + " " + copied.As);
    });
  });
  // Bulletin 2 is marked Y but not newer, 3 is missing and 5 is marked N. The others keep their
  // own numbers, so bulletin 4 is BLT-0.4 although it is the second copy made.
  EXPECT_EQ(made, (std::vector<std::string>{"1 BLT-0.1", "4 BLT-0.4"}));
  EXPECT_EQ(printed, "");
  EXPECT_EQ(board.Listed(), "WORK\\BLT-0.1\r\nWORK\\BLT-0.4\r\n");
}

// A list of four records, bulletins 1, 2 and 4 marked: the record of
// bulletin 3 is not read, and a read that fails gives none of them.
TEST(ListBulletinCopies, GivesTheMarkedBulletinsOrTheFailedRead) {
  // With the marks FYNF the third read fetches the record of bulletin 4. A fault on read 3
  // therefore also discards bulletins 1 and 2, which had been read already, while a fault on read
  // 4 is never reached.
  struct Case {
    const char* Fault;
    std::vector<std::int64_t> Bulletins;
    bool Read;
  };
  const Case cases[] = {
      {"", {1, 2, 4}, true},
      {"failsize:BLT.LST", {}, false},
      {"failread:BLT.LST", {}, false},
      {"failread:BLT.LST:3", {}, false},  // the record of bulletin 4
      {"failread:BLT.LST:4", {1, 2, 4}, true},
  };
  for (const Case& c : cases) {
    TempDir dir;
    std::string records;
    for (const char* path : {"B1", "B2", "B3", "B4"})
      records += (path + std::string(30, ' ')).substr(0, 30);
    WriteFile(dir / "BLT.LST", records);
    std::string why;
    testing::FaultyHost faulty(host::SystemHost(), *testing::ParseFaults(c.Fault, why), "", [] {});
    const testing::TestContext cx(faulty);
    host::File list = host::OpenForReading(cx, dir / "BLT.LST");
    CopyContext context;
    context.WorkDirectory = "WORK\\";
    // This only plans the copies: the files B1 to B4 do not exist, and the context has been given
    // no list to write to.
    const BulletinCopies copies = ListBulletinCopies(context, "FYNF", list);
    std::vector<std::int64_t> bulletins;
    for (const CopyAttempt& attempt : copies.Attempts) bulletins.push_back(attempt.Bulletin);
    EXPECT_EQ(bulletins, c.Bulletins) << c.Fault;
    EXPECT_EQ(copies.Read.Ok(), c.Read) << c.Fault;
    if (!copies.Attempts.empty()) {
      EXPECT_EQ(copies.Attempts[1].Source, "B2") << c.Fault;
      // Bulletin 2 is marked Y, so its attempt carries the condition on the date, which is left to
      // be tested when the copy is carried out.
      EXPECT_TRUE(copies.Attempts[1].OnlyWhenNewer) << c.Fault;
      EXPECT_EQ(copies.Attempts[2].As, "BLT-0.4") << c.Fault;
    }
    (void)list.Close();  // read only
  }
}

}  // namespace
}  // namespace orvanex
