// Text files as DOS programs read and write them.
//
// Reading: a line ends at CR, and a LF right after the CR belongs to that line
// end; a LF anywhere else is text. A byte 26 (Ctrl-Z) ends the data. A line
// asked for after the end is the empty text, so a missing or short file reads
// as empty lines. A read that fails ends the data too, and is kept in Read:
// such a file is not short, and what was read of it is not to be used.
//
// Writing: CR LF after every line, the last one included, and no end-of-file
// mark.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host.h"

namespace orvanex::io {

/// The byte that ends a DOS text file's data (Ctrl-Z).
constexpr char kEndOfFileMark = 26;

/// A text file is read in pieces of this many bytes; a line end may fall
/// across two of them.
constexpr std::size_t kTextReadPiece = 16384;

/// Which bytes end a line. The board's files end lines at CR; the program's
/// own configuration file may come from an editor that ends them with LF.
enum class LineEnds {
  Cr,      // a CR ends a line, with a LF right after it; any other LF is text
  CrOrLf,  // a CR LF pair is one line end; every other CR or LF ends a line too
};

struct TextReader {
  host::File Source;
  LineEnds Ends = LineEnds::Cr;
  std::vector<char> Buffer;
  std::size_t Position = 0;  // next byte of Buffer to hand out
  std::size_t Filled = 0;    // bytes of Buffer that hold data
  std::int64_t FileOffset = 0;
  bool AtEnd = false;  // the data has ended (end of file, byte 26 or an error)
  bool SawCr = false;  // a line has ended at a CR
  host::Status Read;   // the reads: done, or the system's error of the one that failed
};

/// Opens a text file for reading; a file that cannot be opened reads as empty
/// (its Source says why).
TextReader OpenTextFile(const host::Context& cx, std::string_view dosName,
                        LineEnds ends = LineEnds::Cr);

/// Reads the open `file` as text.
TextReader ReadTextFile(host::File file, LineEnds ends = LineEnds::Cr);

/// The next line, without its line end; the empty text after the end.
std::string ReadLine(TextReader& reader);

/// True when every line of the data has been handed out.
bool AtEndOfText(TextReader& reader);

/// A text file being written. The first failure (the create, a write that
/// stored fewer bytes than asked, the sync or the close) is kept, and the call
/// that ends the file gives it; the writes after it go on as asked, for a file
/// that is not to be used.
class TextWriter {
 public:
  TextWriter() = default;

  /// True from a create that succeeded until the file is closed.
  bool IsOpen() const { return target_.IsOpen(); }

  /// The first failure in the words of the cannot-write line (the system's
  /// message, or "stored N of M bytes"); empty while there is none.
  const std::string& FailureReason() const { return reason_; }

 private:
  friend TextWriter CreateTextFile(const host::Context& cx, std::string_view dosName);
  friend void Write(const host::Context& cx, TextWriter& writer, std::string_view bytes);
  friend void WriteLine(const host::Context& cx, TextWriter& writer, std::string_view line);
  friend host::Status CloseTextFile(const host::Context& cx, TextWriter& writer);
  friend host::Status SyncAndCloseTextFile(const host::Context& cx, TextWriter& writer);

  // Keeps `failure` and its words, when it is the first.
  void Fail(host::Status failure, std::string reason);
  // Writes out what is pending.
  void Flush(const host::Context& cx);

  host::File target_;
  std::string pending_;
  std::int64_t file_offset_ = 0;
  host::Status failure_;  // the first failure: the system's error, -1 when it gave none
  std::string reason_;    // its words
};

/// Creates a text file, or empties an existing one. A create that fails is
/// the writer's failure, given when it is closed.
TextWriter CreateTextFile(const host::Context& cx, std::string_view dosName);

/// Writes `bytes` as they are.
void Write(const host::Context& cx, TextWriter& writer, std::string_view bytes);

/// Writes `line` and CR LF.
void WriteLine(const host::Context& cx, TextWriter& writer, std::string_view line);

/// Writes out what is pending and closes the file. Done when the file was
/// created and every byte was stored; else the first failure, with the
/// system's error (-1 when it gave none, as for a short write) and its words
/// in the writer's FailureReason().
host::Status CloseTextFile(const host::Context& cx, TextWriter& writer);

/// As CloseTextFile, and writes the file out to the disk before it closes it.
host::Status SyncAndCloseTextFile(const host::Context& cx, TextWriter& writer);

}  // namespace orvanex::io
