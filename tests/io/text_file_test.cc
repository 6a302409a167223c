#include "io/text_file.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "io/read_window.h"
#include "platform/host.h"
#include "platform/host_wrapper.h"
#include "support/board_files.h"
#include "support/board_runner.h"
#include "support/faulty_host.h"
#include "support/memory_host.h"
#include "support/temp_files.h"
#include "support/test_context.h"

namespace orvanex::io {
namespace {

using orvanex::testing::TempDir;

// The reader and the writer are tested on files in memory; the system's own
// files are the host's tests.

std::vector<std::string> ReadLines(const host::Context& cx, const std::string& path, int count,
                                   LineEnds ends = LineEnds::Cr) {
  TextReader reader = OpenTextFile(cx, path, ends);
  std::vector<std::string> lines;
  for (int i = 0; i < count; ++i) lines.push_back(ReadLine(reader));
  return lines;
}

TEST(TextReader, EndsLinesAtCrAndDataAtCtrlZ) {
  orvanex::testing::MemoryHost memory;
  const orvanex::testing::TestContext cx(memory);
  struct Case {
    std::string Bytes;
    std::vector<std::string> Lines;  // the first four lines read
  };
  const Case cases[] = {
      {"A\r\nB\r\n", {"A", "B", "", ""}},
      {"A\rB\r", {"A", "B", "", ""}},
      {"A\nB\r\nC", {"A\nB", "C", "", ""}},  // a lone LF is text
      {"A\r\n\r\nC", {"A", "", "C", ""}},
      {"A\r\nB\x1a"
       "C\r\nD\r\n",
       {"A", "B", "", ""}},
      {"\x1a"
       "A\r\n",
       {"", "", "", ""}},
      {"no line end", {"no line end", "", "", ""}},
      {"A\r\r\nB", {"A", "", "B", ""}},
      {"", {"", "", "", ""}},
  };
  for (const auto& c : cases) {
    memory.Put("/work/T.TXT", c.Bytes);
    EXPECT_EQ(ReadLines(cx, "T.TXT", 4), c.Lines) << c.Bytes;
  }
}

TEST(TextReader, TheConfigurationFileMayEndLinesWithLfAlone) {
  orvanex::testing::MemoryHost memory;
  const orvanex::testing::TestContext cx(memory);
  struct Case {
    std::string Bytes;
    std::vector<std::string> Lines;  // the first four lines read
  };
  const Case cases[] = {
      {"A\r\nB\nC", {"A", "B", "C", ""}},
      {"A\nB\n", {"A", "B", "", ""}},
      {"A\n\rB", {"A", "", "B", ""}},  // LF CR: an empty line between
      {"A\rB\r\n\nC", {"A", "B", "", "C"}},
      {"A\nB\x1a"
       "C\n",
       {"A", "B", "", ""}},
  };
  for (const auto& c : cases) {
    memory.Put("/work/T.TXT", c.Bytes);
    EXPECT_EQ(ReadLines(cx, "T.TXT", 4, LineEnds::CrOrLf), c.Lines) << c.Bytes;
  }
  // A CR LF pair split over two read pieces is still one line end.
  const std::string first(kTextReadPiece - 1, 'x');
  memory.Put("/work/T.TXT", first + "\r\nB\n");
  EXPECT_EQ(ReadLines(cx, "T.TXT", 3, LineEnds::CrOrLf),
            (std::vector<std::string>{first, "B", ""}));
}

TEST(TextReader, KeepsCrLfTogetherAcrossReadPieces) {
  orvanex::testing::MemoryHost memory;
  const orvanex::testing::TestContext cx(memory);
  // Puts a CR as the last byte of the first read piece and its LF after it.
  const std::string first(kTextReadPiece - 1, 'x');
  memory.Put("/work/T.TXT", first + "\r\nSECOND\r\n");
  EXPECT_EQ(ReadLines(cx, "T.TXT", 3), (std::vector<std::string>{first, "SECOND", ""}));
}

TEST(TextReader, MissingFileReadsAsEmptyLines) {
  orvanex::testing::MemoryHost memory;
  const orvanex::testing::TestContext cx(memory);
  EXPECT_EQ(ReadLines(cx, "/nonexistent/FILE.TXT", 2), (std::vector<std::string>{"", ""}));
}

TEST(TextWriter, EndsEveryLineWithCrLfAndNoMark) {
  orvanex::testing::MemoryHost memory;
  const orvanex::testing::TestContext cx(memory);
  TextWriter writer = CreateTextFile(cx, "OUT.TXT");
  WriteLine(cx, writer, "ONE");
  WriteLine(cx, writer, "");
  WriteLine(cx, writer, "THREE");
  EXPECT_TRUE(CloseTextFile(cx, writer));
  EXPECT_EQ(memory.Get("/work/OUT.TXT"), "ONE\r\n\r\nTHREE\r\n");
}

TEST(TextWriter, ReportsAFileThatCouldNotBeCreated) {
  struct Case {
    const char* What;
    const char* Name;
    int Error;
    std::string Reason;  // empty: the system's message for Error
  };
  const Case cases[] = {
      {"no such folder", "/nonexistent/OUT.TXT", ENOENT, ""},
      {"a read-only file", "OUT.TXT", EACCES, "a read-only file of that name"},
  };
  for (const Case& c : cases) {
    orvanex::testing::MemoryHost memory;
    memory.Put("/work/OUT.TXT", "OLD");
    memory.SetReadOnly("/work/OUT.TXT");
    const orvanex::testing::TestContext cx(memory);
    TextWriter writer = CreateTextFile(cx, c.Name);
    EXPECT_FALSE(writer.IsOpen()) << c.What;
    WriteLine(cx, writer, "LOST");
    const host::Status closed = CloseTextFile(cx, writer);
    EXPECT_EQ(closed.Error, c.Error) << c.What;
    EXPECT_EQ(writer.FailureReason(), c.Reason.empty() ? host::ErrorText(cx, c.Error) : c.Reason)
        << c.What;
    EXPECT_EQ(memory.Get("/work/OUT.TXT"), "OLD") << c.What;
  }
}

// A host in memory whose writes (counted from 1), syncs and closes fail as a
// test tells it.
class FailsAsTold final : public host::HostWrapper {
 public:
  using HostWrapper::HostWrapper;
  struct WriteFault {
    int Number;
    std::size_t Stored;  // bytes the write stores, when it fails with no error
    int Error;           // the write's error, 0 when it stores some bytes
  };
  std::vector<WriteFault> Writes;
  int SyncError = 0;
  int CloseError = 0;
  int WritesSeen = 0;

  host::IoResult WriteAt(const host::File& file, std::int64_t offset, const void* data,
                         std::size_t size) override {
    ++WritesSeen;
    for (const WriteFault& fault : Writes) {
      if (fault.Number != WritesSeen) continue;
      if (fault.Error != 0) return host::IoResult::Failed(fault.Error);
      return HostWrapper::WriteAt(file, offset, data, fault.Stored);
    }
    return HostWrapper::WriteAt(file, offset, data, size);
  }
  host::Status SyncFile(const host::File& file) override {
    if (SyncError != 0) return host::Status::Failed(SyncError);
    return HostWrapper::SyncFile(file);
  }
  host::Status Close(host::File& file) override {
    const host::Status closed = HostWrapper::Close(file);
    if (CloseError != 0) return host::Status::Failed(CloseError);
    return closed;
  }
};

// The writer keeps the first failure of a file written in several pieces,
// wherever it falls, and the call that ends the file gives it, with its words.
TEST(TextWriter, TheFirstFailureOfAnyPieceFailsTheEnd) {
  // The writer writes out each 16 KiB it holds: each of these lines is a write.
  const std::string piece(16384, 'x');
  const std::size_t line = piece.size() + 2;
  struct Case {
    const char* What;
    std::vector<FailsAsTold::WriteFault> Writes;
    bool Sync;
    int SyncError;
    int CloseError;
    int Error;           // what the end gives
    std::string Reason;  // empty: the system's message for Error, if any
  };
  const Case cases[] = {
      {"every piece stored", {}, true, 0, 0, 0, ""},
      {"a middle piece fails", {{2, 0, ENOSPC}}, false, 0, 0, ENOSPC, ""},
      {"a middle piece is short",
       {{2, 100, 0}},
       false,
       0,
       0,
       -1,
       "stored 100 of " + std::to_string(line) + " bytes"},
      {"the first piece is short and a later one fails",
       {{1, 5, 0}, {3, 0, EIO}},
       true,
       EIO,
       0,
       -1,
       "stored 5 of " + std::to_string(line) + " bytes"},
      {"the last piece, written at the end, fails", {{4, 0, EIO}}, false, 0, 0, EIO, ""},
      {"the last piece is short, the close fails",
       {{4, 2, 0}},
       false,
       0,
       EBADF,
       -1,
       "stored 2 of 5 bytes"},
      {"the sync fails", {}, true, EIO, 0, EIO, ""},
      {"the close fails", {}, true, 0, EBADF, EBADF, ""},
  };
  for (const Case& c : cases) {
    orvanex::testing::MemoryHost memory;
    FailsAsTold faulty(memory);
    faulty.Writes = c.Writes;
    faulty.SyncError = c.SyncError;
    faulty.CloseError = c.CloseError;
    const orvanex::testing::TestContext cx(faulty);
    TextWriter writer = CreateTextFile(cx, "OUT.TXT");
    for (int i = 0; i < 3; ++i) WriteLine(cx, writer, piece);
    WriteLine(cx, writer, "END");
    EXPECT_EQ(faulty.WritesSeen, 3) << c.What;
    const host::Status ended =
        c.Sync ? SyncAndCloseTextFile(cx, writer) : CloseTextFile(cx, writer);
    EXPECT_EQ(faulty.WritesSeen, 4) << c.What;
    EXPECT_FALSE(writer.IsOpen()) << c.What;
    EXPECT_EQ(ended.Error, c.Error) << c.What;
    const std::string reason =
        c.Reason.empty() && c.Error != 0 ? host::ErrorText(cx, c.Error) : c.Reason;
    EXPECT_EQ(writer.FailureReason(), reason) << c.What;
    if (c.Error == 0) {
      std::string whole;
      for (int i = 0; i < 3; ++i) whole += piece + "\r\n";
      EXPECT_EQ(memory.Get("/work/OUT.TXT"), whole + "END\r\n");
    }
  }
}

// A read of the file that fails is an error, not the end of the file: the
// window says so, and a read through it gives -1 as ReadAt does.
TEST(ReadWindow, AFailedReadIsAnErrorAndTheEndOfTheFileIsNot) {
  TempDir dir;
  orvanex::testing::WriteFile(dir / "F.BIN", "BYTES");
  orvanex::testing::WriteFile(dir / "BAD.BIN", "BYTES");
  std::string why;
  orvanex::testing::FaultyHost faulty(
      host::SystemHost(), *orvanex::testing::ParseFaults("failread:BAD.BIN", why), "", [] {});
  host::Diagnostics diagnostics(faulty);
  const host::Context cx{faulty, diagnostics};
  char buffer[4] = {};
  const host::File bad = host::OpenForReading(cx, dir / "BAD.BIN");
  ASSERT_TRUE(bad.IsOpen());
  ReadWindow failing = MakeReadWindow(bad, 64);
  EXPECT_EQ(ReadThrough(failing, 0, buffer, sizeof buffer), -1);
  EXPECT_FALSE(failing.Read.Ok());

  const host::File file = host::OpenForReading(cx, dir / "F.BIN");
  ReadWindow window = MakeReadWindow(file, 64);
  EXPECT_EQ(ReadThrough(window, 3, buffer, sizeof buffer), 2);
  EXPECT_EQ(ReadThrough(window, 9, buffer, sizeof buffer), 0);
  EXPECT_TRUE(window.Read.Ok());
}

}  // namespace
}  // namespace orvanex::io
