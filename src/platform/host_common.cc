// The services of the host layer that are the same on every system.

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/host.h"
#include "platform/padding.h"

namespace orvanex::host {

void Print(std::string_view text) {
  if (!text.empty()) std::fwrite(text.data(), 1, text.size(), stdout);
}

void PrintLine(std::string_view text) {
  Print(text);
  Print("\r\n");
}

void PrintHostLine(std::string_view text) {
  Print(text);
  Print(HostLineEnd());
}

void FlushConsole() { std::fflush(stdout); }

File& File::operator=(File&& other) noexcept {
  if (this != &other) {
    Close();
    Handle = other.Handle;
    HostPath = std::move(other.HostPath);
    Error = other.Error;
    other.Handle = -1;
  }
  return *this;
}

std::string DropPadding(std::string_view part) {
  std::string text(part);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  const std::size_t dot = text.rfind('.');
  if (dot != std::string::npos && dot > 0) {
    std::size_t end = dot;
    while (end > 0 && text[end - 1] == ' ') --end;
    text.erase(end, dot - end);
  }
  return text;
}

std::string DropPaddingOfEveryPart(std::string_view name, std::string_view separators) {
  std::string result;
  for (std::size_t start = 0;;) {
    const std::size_t end = name.find_first_of(separators, start);
    result += DropPadding(name.substr(start, end == std::string_view::npos ? end : end - start));
    if (end == std::string_view::npos) return result;
    result += name[end];
    start = end + 1;
  }
}

bool CanOpenForReading(std::string_view dosName) { return OpenForReading(dosName).IsOpen(); }

CopyResult CopyContentsByPieces(const File& from, const File& to, std::int64_t offset) {
  constexpr std::size_t kCopyPiece = 64 * 1024;
  std::vector<char> buffer(kCopyPiece);
  for (;;) {
    const std::int64_t got = ReadAt(from, offset, buffer.data(), buffer.size());
    if (got < 0) return CopyResult::ReadFailed;
    if (got == 0) return CopyResult::Copied;
    if (WriteAt(to, offset, buffer.data(), static_cast<std::size_t>(got)) != got) {
      return CopyResult::WriteFailed;
    }
    offset += got;
  }
}

void PrintDiagnostic(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fputc('\n', stderr);  // a text stream: CR LF on Windows
  Log(text);
}

namespace {

std::string program_name = "orvanex";

// Like the line for an unmapped drive, each name is reported once a run for
// each kind of failure.
bool FirstReport(std::string_view kind, std::string_view dosName) {
  static std::vector<std::string> reported;
  std::string key(kind);
  key += '\0';
  key += dosName;
  if (std::find(reported.begin(), reported.end(), key) != reported.end()) return false;
  reported.push_back(std::move(key));
  return true;
}

}  // namespace

std::string_view ProgramName() { return program_name; }

void SetProgramName(std::string_view name) { program_name = name; }

void ReportCannotOpen(std::string_view dosName, const File& file) {
  if (file.IsOpen() || file.Error == 0 || file.HostPath.empty()) return;
  if (!FirstReport("open", dosName)) return;
  PrintDiagnostic(program_name + ": cannot open " + std::string(dosName) + " (" +
                  AbsoluteHostPath(file.HostPath) + "): " + ErrorText(file.Error));
}

void ReportCannotRead(std::string_view dosName, const File& file, int error) {
  if (file.HostPath.empty() || !FirstReport("read", dosName)) return;
  // A failed call that left no reason still failed.
  const std::string reason = error != 0 ? ErrorText(error) : "the read failed";
  PrintDiagnostic(program_name + ": cannot read " + std::string(dosName) + " (" +
                  AbsoluteHostPath(file.HostPath) + "): " + reason);
}

void ReportCannotWrite(std::string_view dosName, std::string_view reason) {
  const std::string hostPath = HostPathOf(dosName);
  if (hostPath.empty() || !FirstReport("write", dosName)) return;
  PrintDiagnostic(program_name + ": cannot write " + std::string(dosName) + " (" + hostPath +
                  "): " + std::string(reason));
}

std::string CreateFailureText(std::string_view dosName, const File& file) {
  // Taken before the look at the file, which may set the error anew.
  const int error = file.Error != 0 ? file.Error : LastError();
  if (IsReadOnlyFile(dosName)) return "a read-only file of that name";
  return ErrorText(error);
}

std::string ShortWriteText(std::int64_t stored, std::size_t asked, int error) {
  if (stored <= 0 && error != 0) return ErrorText(error);
  return "stored " + std::to_string(stored < 0 ? 0 : stored) + " of " + std::to_string(asked) +
         " bytes";
}

}  // namespace orvanex::host
