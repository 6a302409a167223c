/*
 * Opens a list of file names, adds entries to it and compares the bytes the file then holds, end
 * marks (0x1A) included. Each entry becomes one line ending in CR LF. A host held in memory serves
 * the plain cases, while a real folder behind a host that fails on demand covers a size or a read
 * that goes wrong. The door description is tested here too, because writing it also enters its
 * name in an open list.
 */
#include "packet/file_list.h"

#include <gtest/gtest.h>

#include "packet/door_id.h"
#include "support/board_files.h"
#include "support/board_runner.h"
#include "support/faulty_host.h"
#include "support/memory_host.h"
#include "support/temp_files.h"
#include "support/test_context.h"

namespace orvanex {
namespace {

using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

TEST(FileList, AppendsAtTheEndOrOverAFinalRunOfEndMarks) {
  // The text added is 5 bytes, NEW with CR LF, and goes over the final run from its first mark:
  // seven marks leave 7 - 5 = 2, and 1000 leave 995. A mark with other text after it is ordinary
  // content and stays. That literal is split in two because B is a hex digit and would otherwise
  // be read as part of the escape.
  const std::pair<std::string, std::string> cases[] = {
      {"", "NEW\r\n"},
      {"OLD\r\n", "OLD\r\nNEW\r\n"},
      {"OLD\r\n\x1a", "OLD\r\nNEW\r\n"},
      // End marks beyond the new text stay.
      {"OLD\r\n\x1a\x1a\x1a\x1a\x1a\x1a\x1a", "OLD\r\nNEW\r\n\x1a\x1a"},
      {"\x1a", "NEW\r\n"},
      {"A\x1a"
       "B",
       "A\x1a"
       "BNEW\r\n"},
      {std::string(1000, '\x1a'), "NEW\r\n" + std::string(995, '\x1a')},
  };
  for (const auto& [before, after] : cases) {
    testing::MemoryHost memory;
    const testing::TestContext cx(memory);
    memory.Put("/work/LIST", before);
    FileList list = OpenFileList(cx, "LIST");
    AddToFileList(cx, list, "NEW");
    EXPECT_TRUE(list.File.Close().Ok());
    EXPECT_EQ(memory.Get("/work/LIST"), after) << before.size();
  }
}

TEST(FileList, IsCreatedWhenMissingAndNeverEmptied) {
  testing::MemoryHost memory;
  const testing::TestContext cx(memory);
  {
    // This list goes out of scope without a Close, and its entry must still be found by the second
    // opening. The same name added again gives a second line: duplicates are kept.
    FileList list = OpenFileList(cx, "LIST");
    EXPECT_TRUE(memory.Exists("/work/LIST"));
    AddToFileList(cx, list, "C:\\WORK\\DOOR.ID");
  }
  FileList again = OpenFileList(cx, "LIST");
  AddToFileList(cx, again, "C:\\WORK\\DOOR.ID");
  EXPECT_TRUE(again.File.Close().Ok());
  EXPECT_EQ(memory.Get("/work/LIST"), "C:\\WORK\\DOOR.ID\r\nC:\\WORK\\DOOR.ID\r\n");
}

TEST(FileList, AListThatCannotBeOpenedTakesNothing) {
  const orvanex::testing::TestContext cx;
  FileList list = OpenFileList(cx, "/nonexistent/LIST");
  // Adding to a list that did not open must be harmless and must not open it.
  AddToFileList(cx, list, "X");
  EXPECT_FALSE(list.File.IsOpen());
  FileList none = OpenFileList(cx, "");
  AddToFileList(cx, none, "X");
  EXPECT_FALSE(none.File.IsOpen());
}

// Without its size the list's end is not known: nothing is added, not even
// at its start, where it would cover the board's own entries; the list's end
// marks that cannot be read put the entries at its very end.
TEST(FileList, AListWhoseSizeOrEndCannotBeReadIsNotWrittenOver) {
  const std::pair<const char*, const char*> cases[] = {
      {"failsize:LIST", "OLD\r\n\x1a"},
      {"failread:LIST", "OLD\r\n\x1aNEW\r\n"},
  };
  for (const auto& [fault, after] : cases) {
    TempDir dir;
    WriteFile(dir / "LIST", "OLD\r\n\x1a");
    std::string why;
    testing::FaultyHost faulty(host::SystemHost(), *testing::ParseFaults(fault, why), "", [] {});
    host::Diagnostics diagnostics(faulty);
    const host::Context cx{faulty, diagnostics};
    ::testing::internal::CaptureStderr();
    FileList list = OpenFileList(cx, dir / "LIST");
    AddToFileList(cx, list, "NEW");
    (void)list.File.Close();  // the fault may have left it unopened
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(ReadFile(dir / "LIST"), after) << fault;
    // Position 0 means the message is the first thing on standard error, in both cases.
    EXPECT_EQ(said.find("orvanex: cannot read "), 0u) << fault << said;
  }
}

TEST(DoorId, HoldsItsSixLinesAndIsListed) {
  testing::MemoryHost memory;
  const testing::TestContext cx(memory);
  FileList list = OpenFileList(cx, "LIST");
  WriteDoorId(cx, "DOOR.ID", list);
  EXPECT_TRUE(list.File.Close().Ok());
  const std::string door = memory.Get("/work/DOOR.ID").value_or("");
  EXPECT_EQ(door,
            "DOOR = PCBoard\r\nVERSION = 1.00\r\nSYSTEM = PCBoard 15.0\r\n"
            "CONTROLNAME = ORVANEX\r\nCONTROLTYPE = ADD\r\nCONTROLTYPE = DROP\r\n");
  EXPECT_EQ(door.size(), 117u);
  EXPECT_EQ(memory.Get("/work/LIST"), "DOOR.ID\r\n");
}

}  // namespace
}  // namespace orvanex
