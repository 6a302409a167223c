#include "io/text_file.h"

#include <gtest/gtest.h>

#include <string>

#include "io/read_window.h"
#include "platform/host.h"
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
  orvanex::testing::MemoryHost memory;
  const orvanex::testing::TestContext cx(memory);
  TextWriter writer = CreateTextFile(cx, "/nonexistent/OUT.TXT");
  WriteLine(cx, writer, "LOST");
  EXPECT_FALSE(CloseTextFile(cx, writer));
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
  EXPECT_NE(failing.Error, 0);

  const host::File file = host::OpenForReading(cx, dir / "F.BIN");
  ReadWindow window = MakeReadWindow(file, 64);
  EXPECT_EQ(ReadThrough(window, 3, buffer, sizeof buffer), 2);
  EXPECT_EQ(ReadThrough(window, 9, buffer, sizeof buffer), 0);
  EXPECT_EQ(window.Error, 0);
}

}  // namespace
}  // namespace orvanex::io
