#include "packet/file_list.h"

#include <array>
#include <string>

#include "io/text_file.h"  // the end-of-file mark

namespace orvanex {
namespace {

// The end of the list is read back in pieces of this size to find the marks.
constexpr std::size_t kTailPiece = 512;

// The offset of the final run of end-of-file marks, or the end of the file
// (`size` bytes). A read that fails leaves the marks unknown: the entries go
// at the end, and the failure is said.
std::int64_t AppendOffset(const host::Context& cx, const FileList& list, std::int64_t size) {
  const host::File& file = list.File;
  std::int64_t end = size;
  if (end <= 0) return 0;
  std::array<char, kTailPiece> piece;
  while (end > 0) {
    const std::int64_t start =
        end > std::int64_t{piece.size()} ? end - std::int64_t{piece.size()} : 0;
    const host::IoResult got =
        host::ReadAt(file, start, piece.data(), static_cast<std::size_t>(end - start));
    if (!got) {
      host::ReportCannotRead(cx, list.Name, file, got.Error);
      return size;
    }
    if (*got != end - start) return end;
    for (std::int64_t i = *got; i > 0; --i) {
      if (piece[static_cast<std::size_t>(i - 1)] != io::kEndOfFileMark) return start + i;
    }
    end = start;
  }
  return 0;
}

}  // namespace

FileList OpenFileList(const host::Context& cx, std::string_view name) {
  FileList list;
  list.Name = std::string(name);
  list.File = host::OpenOrCreate(cx, name);
  if (!list.File.IsOpen()) {
    host::ReportCannotWrite(cx, name, host::ErrorText(cx, list.File.Error));
    return list;
  }
  const host::IoResult size = host::FileSize(list.File);
  if (!size) {
    // Without its end the entries have nowhere safe to go: the list is left
    // as it is, and nothing is added to it.
    host::ReportCannotRead(cx, name, list.File, size.Error);
    (void)list.File.Close();  // nothing was written to it
    return list;
  }
  list.Offset = AppendOffset(cx, list, *size);
  return list;
}

void AddToFileList(const host::Context& cx, FileList& list, std::string_view path) {
  if (!list.File.IsOpen()) return;  // said when it was opened
  const std::string line = std::string(path) + "\r\n";
  const host::IoResult put = host::WriteAt(list.File, list.Offset, line.data(), line.size());
  const bool whole = put && *put == static_cast<std::int64_t>(line.size());
  if (!whole) {
    host::ReportCannotWrite(cx, list.Name,
                            host::ShortWriteText(cx, put.ValueOr(0), line.size(), put.Error));
  }
  if (put) list.Offset += *put;
  if (whole) list.Added.emplace_back(path);
}

void CloseFileList(const host::Context& cx, FileList& list) {
  if (!list.File.IsOpen()) return;
  if (const host::Status closed = list.File.Close(); !closed) {
    host::ReportCannotWrite(cx, list.Name, host::ErrorText(cx, closed.Error));
  }
}

}  // namespace orvanex
