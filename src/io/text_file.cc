/*
 * Reads a file as lines and writes text through a buffer. ReadLine and AtEndOfText both rely on
 * Fill, which refills the one buffer when it is used up and, together with Next, settles where the
 * data ends. Written text gathers in pending_ until Flush stores it at file_offset_, and the first
 * failure is held for the closing call. A writer has to be ended by one of the two close
 * functions, or its last pending bytes are never stored.
 */
#include "io/text_file.h"

namespace orvanex::io {
namespace {

// A threshold, not a fixed size: with 16380 bytes pending, a 10-byte line and its CR LF go out as
// one write of 16392.
constexpr std::size_t kWritePiece = 16384;

// Makes sure a byte is waiting in the buffer; false at the end of the data.
bool Fill(TextReader& reader) {
  if (reader.Position < reader.Filled) return true;
  if (reader.AtEnd) return false;
  reader.Buffer.resize(kTextReadPiece);
  const host::IoResult got =
      host::ReadAt(reader.Source, reader.FileOffset, reader.Buffer.data(), reader.Buffer.size());
  if (!got || *got == 0) {
    if (!got) reader.Read = host::Status::Failed(got.Error);
    reader.AtEnd = true;
    (void)reader.Source.Close();  // only read: a failed close loses nothing
    return false;
  }
  reader.FileOffset += *got;
  reader.Position = 0;
  reader.Filled = static_cast<std::size_t>(*got);
  return true;
}

// The next byte of the data, or -1 at its end (byte 26 included).
int Next(TextReader& reader) {
  if (!Fill(reader)) return -1;
  const char c = reader.Buffer[reader.Position];
  if (c == kEndOfFileMark) {
    reader.AtEnd = true;
    // Fill serves buffered bytes before it looks at AtEnd, so the bytes from the mark on must be
    // cut off here too.
    reader.Filled = reader.Position;
    (void)reader.Source.Close();  // only read: a failed close loses nothing
    return -1;
  }
  ++reader.Position;
  // The cast keeps byte 255 apart from the -1 that means the end.
  return static_cast<unsigned char>(c);
}

}  // namespace

TextReader ReadTextFile(host::File file, LineEnds ends) {
  TextReader reader;
  reader.Ends = ends;
  reader.Source = std::move(file);
  reader.AtEnd = !reader.Source.IsOpen();
  return reader;
}

TextReader OpenTextFile(const host::Context& cx, std::string_view dosName, LineEnds ends) {
  return ReadTextFile(host::OpenForReading(cx, dosName), ends);
}

std::string ReadLine(TextReader& reader) {
  std::string line;
  for (;;) {
    // Take the run of ordinary bytes in one piece.
    if (!Fill(reader)) return line;
    const char* start = reader.Buffer.data() + reader.Position;
    const char* end = reader.Buffer.data() + reader.Filled;
    const bool lfEnds = reader.Ends == LineEnds::CrOrLf;
    const char* stop = start;
    while (stop < end && *stop != '\r' && *stop != kEndOfFileMark && !(lfEnds && *stop == '\n')) {
      ++stop;
    }
    line.append(start, stop);
    reader.Position += static_cast<std::size_t>(stop - start);
    // No line end in this piece: the loop refills and appends, so a line may be longer than the
    // buffer.
    if (stop == end) continue;
    const int c = Next(reader);
    if (c == -1) return line;    // byte 26
    if (c == '\n') return line;  // a LF alone, where it ends a line
    // A CR ends the line; a LF right after it belongs to the line end.
    reader.SawCr = true;
    // Fill may have to fetch the next piece to see the LF, when the CR was the last byte of this
    // one.
    if (Fill(reader) && reader.Buffer[reader.Position] == '\n') ++reader.Position;
    return line;
  }
}

bool AtEndOfText(TextReader& reader) {
  if (!Fill(reader)) return true;
  if (reader.Buffer[reader.Position] == kEndOfFileMark) {
    Next(reader);
    return true;
  }
  return false;
}

void TextWriter::Fail(host::Status failure, std::string reason) {
  if (!failure_.Ok()) return;
  failure_ = failure;
  reason_ = std::move(reason);
}

void TextWriter::Flush(const host::Context& cx) {
  if (pending_.empty()) return;
  const host::IoResult put = host::WriteAt(target_, file_offset_, pending_.data(), pending_.size());
  if (!put || *put != static_cast<std::int64_t>(pending_.size())) {
    Fail(host::Status::Failed(put.Error),
         host::ShortWriteText(cx, put.ValueOr(0), pending_.size(), put.Error));
  }
  // The offset moves by what was stored, but pending_ is dropped whole, so bytes lost to a failed
  // write are not tried again.
  if (put) file_offset_ += *put;
  pending_.clear();
}

TextWriter CreateTextFile(const host::Context& cx, std::string_view dosName) {
  TextWriter writer;
  writer.target_ = host::CreateFile(cx, dosName);
  if (!writer.target_.IsOpen()) {
    writer.Fail(host::Status::Failed(writer.target_.Error),
                host::CreateFailureText(cx, dosName, writer.target_));
  }
  return writer;
}

void Write(const host::Context& cx, TextWriter& writer, std::string_view bytes) {
  writer.pending_.append(bytes);
  if (writer.pending_.size() >= kWritePiece) writer.Flush(cx);
}

void WriteLine(const host::Context& cx, TextWriter& writer, std::string_view line) {
  writer.pending_.append(line);
  Write(cx, writer, "\r\n");
}

host::Status CloseTextFile(const host::Context& cx, TextWriter& writer) {
  writer.Flush(cx);
  if (writer.target_.IsOpen()) {
    if (const host::Status closed = writer.target_.Close(); !closed) {
      writer.Fail(closed, host::ErrorText(cx, closed.Error));
    }
  }
  return writer.failure_;
}

host::Status SyncAndCloseTextFile(const host::Context& cx, TextWriter& writer) {
  writer.Flush(cx);
  // After a failure the sync is skipped, but the file is still closed below.
  if (writer.failure_.Ok()) {
    if (const host::Status synced = host::SyncFile(writer.target_); !synced) {
      writer.Fail(synced, host::ErrorText(cx, synced.Error));
    }
  }
  return CloseTextFile(cx, writer);
}

}  // namespace orvanex::io
