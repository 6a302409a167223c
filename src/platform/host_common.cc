// The services of the host layer that are the same on every system: the free
// functions that forward to the session's host, the run's diagnostics, and
// what both hosts share.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/host.h"
#include "platform/padding.h"
#include "util/text.h"

namespace orvanex::host {

// --- The session --------------------------------------------------------------

namespace {

// The host and diagnostics of the run in progress, put in use by its Session.
Host* current_host = nullptr;
Diagnostics* current_diagnostics = nullptr;

// The drive variable of `dosName`'s drive when no folder is mapped to that
// drive, and the variable's value (empty when it is unset); none when the
// name is on no such drive.
std::optional<std::pair<std::string, std::string>> UnmappedDriveVariable(std::string_view dosName) {
  Host& host = CurrentHost();
  const char letter = host.UnmappedDrive(dosName);
  if (letter == 0) return std::nullopt;
  std::string variable = DriveVariable(letter);
  std::string value = host.EnvironmentValue(variable).value_or(std::string());
  return std::pair{std::move(variable), std::move(value)};
}

// A drive that no folder is mapped to is said once a run, whatever call
// named it first.
void NoteDrive(std::string_view dosName) {
  const auto drive = UnmappedDriveVariable(dosName);
  if (!drive) return;
  const char letter = DriveLetter(dosName);
  Diagnostics& diagnostics = CurrentDiagnostics();
  if (!diagnostics.FirstReport("drive", std::string_view(&letter, 1))) return;
  const std::string what = drive->second.empty() ? "set " + drive->first + " to its host folder"
                                                 : UnmappedDriveReason(dosName);
  diagnostics.Say(std::string(diagnostics.ProgramName()) + ": drive " + letter +
                  ": is not mapped; " + what);
}

}  // namespace

Session::Session(Host& host, Diagnostics& diagnostics)
    : previous_host_(current_host), previous_diagnostics_(current_diagnostics) {
  current_host = &host;
  current_diagnostics = &diagnostics;
}

Session::~Session() {
  current_host = previous_host_;
  current_diagnostics = previous_diagnostics_;
}

Host& CurrentHost() {
  if (current_host == nullptr) {
    std::fputs("orvanex: the host layer was used outside a session\n", stderr);
    std::abort();
  }
  return *current_host;
}

Diagnostics& CurrentDiagnostics() {
  if (current_diagnostics == nullptr) CurrentHost();  // the same message
  return *current_diagnostics;
}

// --- Diagnostics ----------------------------------------------------------

void Diagnostics::Say(std::string_view text) {
  host_.WriteErrorLine(text);
  Log(text);
}

bool Diagnostics::FirstReport(std::string_view kind, std::string_view name) {
  std::string key(kind);
  key += '\0';
  key += name;
  if (std::find(reported_.begin(), reported_.end(), key) != reported_.end()) return false;
  reported_.push_back(std::move(key));
  return true;
}

bool Diagnostics::OpenLog(std::string_view hostPath, std::string& why) {
  File log = host_.OpenHostPathForAppending(hostPath);
  if (!log.IsOpen()) {
    why = host_.ErrorText(log.Error);
    return false;
  }
  log_ = std::move(log);
  return true;
}

void Diagnostics::Log(std::string_view text) {
  if (!log_.IsOpen()) return;
  std::string folder = host_.AbsoluteHostPath(".");
  if (folder.size() > 2 && (folder.ends_with("/.") || folder.ends_with("\\."))) {
    folder.resize(folder.size() - 2);
  }
  std::string line = host_.LocalTimeNow() + " " + folder + " ";
  line += EscapeControlBytes(text);  // one line, one record, whatever a board file holds
  line += host_.LineEnd();
  // One write a line: appended, the lines of several nodes never mix.
  host_.Append(log_, line);
}

// --- The process and the console --------------------------------------------

std::string ExecutablePath() { return CurrentHost().ExecutablePath(); }

std::optional<std::string> EnvironmentValue(std::string_view name) {
  return CurrentHost().EnvironmentValue(name);
}

bool SetCurrentFolder(std::string_view hostPath) {
  return CurrentHost().SetCurrentFolder(hostPath);
}

void Print(std::string_view text) {
  if (!text.empty()) CurrentHost().WriteOutput(text);
}

void PrintLine(std::string_view text) {
  Print(text);
  Print("\r\n");
}

void PrintHostLine(std::string_view text) {
  Print(text);
  Print(HostLineEnd());
}

std::string_view HostLineEnd() { return CurrentHost().LineEnd(); }

bool MapsDrives() { return CurrentHost().MapsDrives(); }

void FlushConsole() { CurrentHost().FlushOutput(); }

Date Today() { return CurrentHost().Today(); }

std::optional<std::string> SystemConfigurationFile() {
  return CurrentHost().SystemConfigurationFile();
}

std::string ErrorText(int error) {
  if (error == -1) return "failed";
  return CurrentHost().ErrorText(error);
}

// --- Files ----------------------------------------------------------------

File& File::operator=(File&& other) noexcept {
  if (this != &other) {
    Close();
    Handle = other.Handle;
    Owner = other.Owner;
    HostPath = std::move(other.HostPath);
    Error = other.Error;
    other.Handle = -1;
  }
  return *this;
}

Status File::Close() {
  if (Handle == -1 || Owner == nullptr) return Status::Failed(-1);
  return Owner->Close(*this);
}

File OpenForReading(std::string_view dosName) {
  NoteDrive(dosName);
  return CurrentHost().Open(dosName, OpenMode::Read);
}

File OpenHostPathForReading(std::string_view hostPath) {
  return CurrentHost().OpenHostPathForReading(hostPath);
}

File OpenHostNameForReading(std::string_view hostName) {
  Host& host = CurrentHost();
  if (!host.MapsDrives()) return host.OpenHostPathForReading(hostName);
  return host.Open(hostName, OpenMode::Read);
}

File OpenForReadWrite(std::string_view dosName) {
  NoteDrive(dosName);
  return CurrentHost().Open(dosName, OpenMode::ReadWrite);
}

File OpenOrCreate(std::string_view dosName) {
  NoteDrive(dosName);
  return CurrentHost().Open(dosName, OpenMode::OpenOrMake);
}

File CreateFile(std::string_view dosName) {
  NoteDrive(dosName);
  return CurrentHost().Open(dosName, OpenMode::Create);
}

bool CanOpenForReading(std::string_view dosName) { return OpenForReading(dosName).IsOpen(); }

bool IsReadOnlyFile(std::string_view dosName) {
  NoteDrive(dosName);
  return CurrentHost().IsReadOnlyFile(dosName);
}

bool IsSameFile(const File& file, std::string_view dosName) {
  NoteDrive(dosName);
  return file.IsOpen() && CurrentHost().IsSameFile(file, dosName);
}

bool IsFolder(std::string_view dosName) {
  NoteDrive(dosName);
  return CurrentHost().IsFolder(dosName);
}

IoResult ReadAt(const File& file, std::int64_t offset, void* buffer, std::size_t size) {
  return CurrentHost().ReadAt(file, offset, buffer, size);
}

IoResult WriteAt(const File& file, std::int64_t offset, const void* data, std::size_t size) {
  return CurrentHost().WriteAt(file, offset, data, size);
}

CopyResult CopyContents(const File& from, const File& to) {
  return CurrentHost().CopyContents(from, to);
}

void StartWriteBack(const File& file, std::int64_t offset, std::size_t size) {
  CurrentHost().StartWriteBack(file, offset, size);
}

IoResult FileSize(const File& file) { return CurrentHost().FileSize(file); }

StampResult GetFileStamp(const File& file) { return CurrentHost().GetFileStamp(file); }

Status SetFileStamp(const File& file, const FileStamp& stamp) {
  return CurrentHost().SetFileStamp(file, stamp);
}

Status SyncFile(const File& file) { return CurrentHost().SyncFile(file); }

Status SyncFolderOf(std::string_view dosName) {
  NoteDrive(dosName);
  return CurrentHost().SyncFolderOf(dosName);
}

Status DeleteFile(std::string_view dosName) {
  NoteDrive(dosName);
  return CurrentHost().DeleteFile(dosName);
}

Status ReplaceFile(std::string_view from, std::string_view to) {
  NoteDrive(from);
  NoteDrive(to);
  return CurrentHost().ReplaceFile(from, to);
}

std::optional<std::string> HostName(std::string_view dosName) {
  NoteDrive(dosName);
  return CurrentHost().HostName(dosName);
}

std::string HostPathOf(std::string_view dosName) {
  NoteDrive(dosName);
  Host& host = CurrentHost();
  auto name = host.HostName(dosName);
  return name ? host.AbsoluteHostPath(*name) : std::string();
}

std::string AbsoluteHostPath(std::string_view hostPath) {
  return CurrentHost().AbsoluteHostPath(hostPath);
}

std::string HostPathOfHostName(std::string_view hostName) {
  Host& host = CurrentHost();
  if (!host.MapsDrives()) return host.AbsoluteHostPath(hostName);
  const auto name = host.HostName(hostName);
  return name ? host.AbsoluteHostPath(*name) : std::string();
}

std::string DriveVariable(char letter) { return std::string("ORVANEX_DRIVE_") + letter; }

std::string UnmappedDriveReason(std::string_view dosName) {
  const auto drive = UnmappedDriveVariable(dosName);
  if (!drive) return {};
  if (drive->second.empty()) return drive->first + " is not set";
  return drive->first + " (" + drive->second + ") is not an absolute folder";
}

// --- What the hosts share -----------------------------------------------------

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

char DriveLetter(std::string_view name) {
  if (name.size() < 2 || name[1] != ':') return 0;
  const char c = name[0];
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ? AsciiUpper(c) : 0;
}

std::string WithinDrive(std::string_view rest, char separator) {
  std::vector<std::string_view> kept;
  for (std::size_t start = 0;;) {
    std::size_t end = rest.find(separator, start);
    if (end == std::string_view::npos) end = rest.size();
    const std::string_view part = rest.substr(start, end - start);
    if (DropPadding(part) == "..") {
      if (!kept.empty()) kept.pop_back();
    } else {
      kept.push_back(part);
    }
    if (end == rest.size()) break;
    start = end + 1;
  }
  std::string within;
  for (std::size_t i = 0; i < kept.size(); ++i) {
    if (i > 0) within += separator;
    within += kept[i];
  }
  return within;
}

CopyResult CopyContentsByPieces(Host& host, const File& from, const File& to, std::int64_t offset) {
  constexpr std::size_t kCopyPiece = 64 * 1024;
  std::vector<char> buffer(kCopyPiece);
  for (;;) {
    const IoResult got = host.ReadAt(from, offset, buffer.data(), buffer.size());
    if (got.Failed()) return CopyResult{CopyResult::ReadFailed, got.Error};
    if (got.Bytes == 0) return CopyResult{};
    const IoResult put = host.WriteAt(to, offset, buffer.data(), static_cast<std::size_t>(got));
    if (put.Bytes != got.Bytes) return CopyResult{CopyResult::WriteFailed, put.Error};
    offset += got;
  }
}

// --- Diagnostics of the session -------------------------------------------------

void PrintDiagnostic(std::string_view text) { CurrentDiagnostics().Say(text); }

std::string_view ProgramName() { return CurrentDiagnostics().ProgramName(); }

bool OpenLog(std::string_view hostPath, std::string& why) {
  return CurrentDiagnostics().OpenLog(hostPath, why);
}

void Log(std::string_view text) { CurrentDiagnostics().Log(text); }

void ReportCannotOpen(std::string_view dosName, const File& file) {
  if (file.IsOpen() || file.Error == 0 || file.HostPath.empty()) return;
  Diagnostics& diagnostics = CurrentDiagnostics();
  if (!diagnostics.FirstReport("open", dosName)) return;
  diagnostics.Say(std::string(diagnostics.ProgramName()) + ": cannot open " + std::string(dosName) +
                  " (" + AbsoluteHostPath(file.HostPath) + "): " + ErrorText(file.Error));
}

bool IsAbsence(int error) { return CurrentHost().IsAbsence(error); }

void ReportCannotRead(std::string_view dosName, const File& file, int error) {
  Diagnostics& diagnostics = CurrentDiagnostics();
  if (file.HostPath.empty() || !diagnostics.FirstReport("read", dosName)) return;
  // A failed call that left no reason still failed.
  const std::string reason = error != 0 ? ErrorText(error) : "the read failed";
  diagnostics.Say(std::string(diagnostics.ProgramName()) + ": cannot read " + std::string(dosName) +
                  " (" + AbsoluteHostPath(file.HostPath) + "): " + reason);
}

void ReportCannotWrite(std::string_view dosName, std::string_view reason) {
  const std::string hostPath = HostPathOf(dosName);
  Diagnostics& diagnostics = CurrentDiagnostics();
  if (hostPath.empty() || !diagnostics.FirstReport("write", dosName)) return;
  diagnostics.Say(std::string(diagnostics.ProgramName()) + ": cannot write " +
                  std::string(dosName) + " (" + hostPath + "): " + std::string(reason));
}

std::string CreateFailureText(std::string_view dosName, const File& file) {
  if (IsReadOnlyFile(dosName)) return "a read-only file of that name";
  return ErrorText(file.Error);
}

std::string ShortWriteText(std::int64_t stored, std::size_t asked, int error) {
  if (stored <= 0 && error != 0) return ErrorText(error);
  return "stored " + std::to_string(stored < 0 ? 0 : stored) + " of " + std::to_string(asked) +
         " bytes";
}

}  // namespace orvanex::host
