#include "io/text_file.h"

namespace orvanex::io {
namespace {

constexpr std::size_t kWritePiece = 16384;

// Makes sure a byte is waiting in the buffer; false at the end of the data.
bool Fill(TextReader& reader) {
  if (reader.Position < reader.Filled) return true;
  if (reader.AtEnd) return false;
  reader.Buffer.resize(kTextReadPiece);
  const host::IoResult got =
      host::ReadAt(reader.Source, reader.FileOffset, reader.Buffer.data(), reader.Buffer.size());
  if (!got || *got == 0) {
    if (!got) reader.Error = got.Error;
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
    reader.Filled = reader.Position;
    (void)reader.Source.Close();  // only read: a failed close loses nothing
    return -1;
  }
  ++reader.Position;
  return static_cast<unsigned char>(c);
}

void Fail(TextWriter& writer, std::string why) {
  if (writer.Failed) return;
  writer.Failed = true;
  writer.Why = std::move(why);
}

void Flush(const host::Context& cx, TextWriter& writer) {
  if (writer.Pending.empty()) return;
  const host::IoResult put =
      host::WriteAt(writer.Target, writer.FileOffset, writer.Pending.data(), writer.Pending.size());
  if (!put || *put != static_cast<std::int64_t>(writer.Pending.size())) {
    Fail(writer, host::ShortWriteText(cx, put.ValueOr(0), writer.Pending.size(), put.Error));
  }
  if (put) writer.FileOffset += *put;
  writer.Pending.clear();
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
    if (stop == end) continue;
    const int c = Next(reader);
    if (c == -1) return line;    // byte 26
    if (c == '\n') return line;  // a LF alone, where it ends a line
    // A CR ends the line; a LF right after it belongs to the line end.
    reader.SawCr = true;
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

TextWriter CreateTextFile(const host::Context& cx, std::string_view dosName) {
  TextWriter writer;
  writer.Target = host::CreateFile(cx, dosName);
  if (!writer.Target.IsOpen()) {
    Fail(writer, host::CreateFailureText(cx, dosName, writer.Target));
  }
  return writer;
}

void Write(const host::Context& cx, TextWriter& writer, std::string_view bytes) {
  writer.Pending.append(bytes);
  if (writer.Pending.size() >= kWritePiece) Flush(cx, writer);
}

void WriteLine(const host::Context& cx, TextWriter& writer, std::string_view line) {
  writer.Pending.append(line);
  Write(cx, writer, "\r\n");
}

bool CloseTextFile(const host::Context& cx, TextWriter& writer) {
  Flush(cx, writer);
  if (writer.Target.IsOpen()) {
    if (const host::Status closed = writer.Target.Close(); !closed) {
      Fail(writer, host::ErrorText(cx, closed.Error));
    }
  }
  return !writer.Failed;
}

bool SyncAndCloseTextFile(const host::Context& cx, TextWriter& writer) {
  Flush(cx, writer);
  if (!writer.Failed) {
    if (const host::Status synced = host::SyncFile(writer.Target); !synced) {
      Fail(writer, host::ErrorText(cx, synced.Error));
    }
  }
  return CloseTextFile(cx, writer);
}

}  // namespace orvanex::io
