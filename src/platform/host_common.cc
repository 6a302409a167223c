// The services of the host layer that are the same on every system: the free
// functions over a context's host, the run's diagnostics, and what both hosts
// share.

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

// --- Unmapped drives ----------------------------------------------------------

namespace {

// The drive variable of `dosName`'s drive when no folder is mapped to that
// drive, and the variable's value (empty when it is unset); none when the
// name is on no such drive.
std::optional<std::pair<std::string, std::string>> UnmappedDriveVariable(const Context& cx,
                                                                         DosName dosName) {
  Host& host = cx.System;
  const char letter = host.UnmappedDrive(dosName);
  if (letter == 0) return std::nullopt;
  std::string variable = DriveVariable(letter);
  std::string value = host.EnvironmentValue(variable).value_or(std::string());
  return std::pair{std::move(variable), std::move(value)};
}

// A drive that no folder is mapped to is said once a run, whatever call
// named it first.
void NoteDrive(const Context& cx, DosName dosName) {
  const auto drive = UnmappedDriveVariable(cx, dosName);
  if (!drive) return;
  const char letter = DriveLetter(dosName.Text());
  Diagnostics& diagnostics = cx.Report;
  // The letter is the key, so C:\A and c:\B share one report. Open and delete calls run NoteDrive
  // before they ask the host, which lets later failure reports stay quiet about names with no host
  // path.
  if (!diagnostics.FirstReport("drive", std::string_view(&letter, 1))) return;
  const std::string what = drive->second.empty() ? "set " + drive->first + " to its host folder"
                                                 : UnmappedDriveReason(cx, dosName);
  diagnostics.SayAsProgram(std::string("drive ") + letter + ": is not mapped; " + what);
}

}  // namespace

// --- Diagnostics ----------------------------------------------------------

void Diagnostics::Say(std::string_view text) {
  host_.WriteErrorLine(text);
  Log(text);
}

void Diagnostics::SayAsProgram(std::string_view text) {
  Say(program_name_ + ": " + std::string(text));
}

// Asking uses up the report: the pair of kind and name is recorded as the answer true is given.
// Callers must first rule out their other reasons to stay quiet, or a later report that matters is
// lost.
bool Diagnostics::FirstReport(std::string_view kind, std::string_view name) {
  std::string key(kind);
  // The zero byte keeps the two apart; without it "read" with "yX" and "ready" with "X" would make
  // the same key.
  key += '\0';
  key += name;
  if (std::find(reported_.begin(), reported_.end(), key) != reported_.end()) return false;
  reported_.push_back(std::move(key));
  return true;
}

// A failed open returns before log_ is touched, so a log already open goes on being used. On
// success the move assignment closes the old log and takes over the new handle.
Status Diagnostics::OpenLog(const HostPath& hostPath) {
  File log = host_.OpenHostPathForAppending(hostPath);
  if (!log.IsOpen()) return Status::Failed(log.Error);
  log_ = std::move(log);
  return Status::Done();
}

void Diagnostics::Log(std::string_view text) {
  if (!log_.IsOpen()) return;
  // Asked for anew with each line, so a change of folder shows in the log. The POSIX host joins
  // the current folder and "." without folding them, so "/work/." is cut to "/work". A bare "/."
  // has two characters and is left alone, as cutting it would leave no folder at all.
  std::string folder = host_.AbsoluteHostPath(HostPath(".")).Text();
  if (folder.size() > 2 && (folder.ends_with("/.") || folder.ends_with("\\."))) {
    folder.resize(folder.size() - 2);
  }
  std::string line = host_.LocalTimeNow() + " " + folder + " ";
  line += EscapeControlBytes(text);  // one line, one record, whatever a board file holds
  line += host_.LineEnd();
  // One write a line: appended, the lines of several nodes never mix.
  // The log is best effort: a line that cannot be written is not said again.
  (void)host_.Append(log_, line);
}

// --- The process and the console --------------------------------------------

HostPath ExecutablePath(const Context& cx) { return cx.System.ExecutablePath(); }

std::optional<std::string> EnvironmentValue(const Context& cx, std::string_view name) {
  return cx.System.EnvironmentValue(name);
}

bool SetCurrentFolder(const Context& cx, const HostPath& hostPath) {
  return cx.System.SetCurrentFolder(hostPath);
}

void Print(const Context& cx, std::string_view text) {
  if (!text.empty()) cx.System.WriteOutput(text);
}

// Ends the line with CR LF whatever the host. PrintHostLine follows the system's own line end, a
// lone LF on POSIX.
void PrintLine(const Context& cx, std::string_view text) {
  Print(cx, text);
  Print(cx, "\r\n");
}

void PrintHostLine(const Context& cx, std::string_view text) {
  Print(cx, text);
  Print(cx, HostLineEnd(cx));
}

std::string_view HostLineEnd(const Context& cx) { return cx.System.LineEnd(); }

bool MapsDrives(const Context& cx) { return cx.System.MapsDrives(); }

void FlushConsole(const Context& cx) { cx.System.FlushOutput(); }

Date Today(const Context& cx) { return cx.System.Today(); }

std::optional<HostPath> SystemConfigurationFile(const Context& cx) {
  return cx.System.SystemConfigurationFile();
}

// -1 is the mark this layer puts on a call that no host carried out, such as a read on a file
// without an owner. It is not a system error number, so it is not passed to the host for its text.
std::string ErrorText(const Context& cx, int error) {
  if (error == -1) return "failed";
  return cx.System.ErrorText(error);
}

// --- Files ----------------------------------------------------------------

File& File::operator=(File&& other) noexcept {
  if (this != &other) {
    (void)Close();  // the file replaced is closed as at the end of its scope
    Handle = other.Handle;
    Owner = other.Owner;
    Path = std::move(other.Path);
    Error = other.Error;
    // The source gives up the handle, so one File owns it. Otherwise both would close the same
    // number, and the second close could hit a file opened since.
    other.Handle = -1;
  }
  return *this;
}

Status File::Close() {
  // A second Close ends here with -1, because the host's Close sets Handle to -1 even when the
  // system reports an error.
  if (Handle == -1 || Owner == nullptr) return Status::Failed(-1);
  return Owner->Close(*this);
}

File OpenForReading(const Context& cx, DosName dosName) {
  NoteDrive(cx, dosName);
  return cx.System.Open(dosName, OpenMode::Read);
}

File OpenHostPathForReading(const Context& cx, const HostPath& hostPath) {
  return cx.System.OpenHostPathForReading(hostPath);
}

File OpenHostNameForReading(const Context& cx, const HostPath& hostName) {
  Host& host = cx.System;
  if (!host.MapsDrives()) return host.OpenHostPathForReading(hostName);
  // A host with no drives of its own takes such a name by the rules of a DOS
  // name without a drive: the one place a host path is looked up as one.
  return host.Open(DosName(hostName.Text()), OpenMode::Read);
}

File OpenForReadWrite(const Context& cx, DosName dosName) {
  NoteDrive(cx, dosName);
  return cx.System.Open(dosName, OpenMode::ReadWrite);
}

File OpenOrCreate(const Context& cx, DosName dosName) {
  NoteDrive(cx, dosName);
  return cx.System.Open(dosName, OpenMode::OpenOrMake);
}

File CreateFile(const Context& cx, DosName dosName) {
  NoteDrive(cx, dosName);
  return cx.System.Open(dosName, OpenMode::Create);
}

// Really opens the file and lets the temporary go at the end of the statement, so the answer holds
// for that moment.
bool CanOpenForReading(const Context& cx, DosName dosName) {
  return OpenForReading(cx, dosName).IsOpen();
}

bool IsReadOnlyFile(const Context& cx, DosName dosName) {
  NoteDrive(cx, dosName);
  return cx.System.IsReadOnlyFile(dosName);
}

bool IsSameFile(const Context& cx, const File& file, DosName dosName) {
  NoteDrive(cx, dosName);
  return file.IsOpen() && cx.System.IsSameFile(file, dosName);
}

bool IsFolder(const Context& cx, DosName dosName) {
  NoteDrive(cx, dosName);
  return cx.System.IsFolder(dosName);
}

// A call on an open file goes to the host that opened it. A file that no host
// opened (the empty name, an unmapped drive) is not open, and the call fails.

IoResult ReadAt(const File& file, std::int64_t offset, void* buffer, std::size_t size) {
  if (file.Owner == nullptr) return IoResult::Failed(-1);
  return file.Owner->ReadAt(file, offset, buffer, size);
}

IoResult WriteAt(const File& file, std::int64_t offset, const void* data, std::size_t size) {
  if (file.Owner == nullptr) return IoResult::Failed(-1);
  return file.Owner->WriteAt(file, offset, data, size);
}

CopyResult CopyContents(const File& from, const File& to) {
  // The side without an owner decides the kind of failure, so the caller can tell a read from a
  // write. When both lack one, the read is named.
  if (from.Owner == nullptr) return CopyResult{CopyResult::ReadFailed, -1};
  if (to.Owner == nullptr) return CopyResult{CopyResult::WriteFailed, -1};
  return from.Owner->CopyContents(from, to);
}

void StartWriteBack(const File& file, std::int64_t offset, std::size_t size) {
  if (file.Owner != nullptr) file.Owner->StartWriteBack(file, offset, size);
}

IoResult FileSize(const File& file) {
  if (file.Owner == nullptr) return IoResult::Failed(-1);
  return file.Owner->FileSize(file);
}

StampResult GetFileStamp(const File& file) {
  if (file.Owner == nullptr) return StampResult::Failed(-1);
  return file.Owner->GetFileStamp(file);
}

Status SetFileStamp(const File& file, const FileStamp& stamp) {
  if (file.Owner == nullptr) return Status::Failed(-1);
  return file.Owner->SetFileStamp(file, stamp);
}

Status SyncFile(const File& file) {
  if (file.Owner == nullptr) return Status::Failed(-1);
  return file.Owner->SyncFile(file);
}

Status SyncFolderOf(const Context& cx, DosName dosName) {
  NoteDrive(cx, dosName);
  return cx.System.SyncFolderOf(dosName);
}

Status DeleteFile(const Context& cx, DosName dosName) {
  NoteDrive(cx, dosName);
  return cx.System.DeleteFile(dosName);
}

Status ReplaceFile(const Context& cx, DosName from, DosName to) {
  NoteDrive(cx, from);
  NoteDrive(cx, to);
  return cx.System.ReplaceFile(from, to);
}

std::optional<HostPath> HostName(const Context& cx, DosName dosName) {
  NoteDrive(cx, dosName);
  return cx.System.HostName(dosName);
}

HostPath HostPathOf(const Context& cx, DosName dosName) {
  NoteDrive(cx, dosName);
  Host& host = cx.System;
  auto name = host.HostName(dosName);
  return name ? host.AbsoluteHostPath(*name) : HostPath();
}

HostPath AbsoluteHostPath(const Context& cx, const HostPath& hostPath) {
  return cx.System.AbsoluteHostPath(hostPath);
}

HostPath HostPathOfHostName(const Context& cx, const HostPath& hostName) {
  Host& host = cx.System;
  if (!host.MapsDrives()) return host.AbsoluteHostPath(hostName);
  const auto name = host.HostName(DosName(hostName.Text()));  // as OpenHostNameForReading
  return name ? host.AbsoluteHostPath(*name) : HostPath();
}

std::string DriveVariable(char letter) { return std::string("ORVANEX_DRIVE_") + letter; }

// Empty when there is no unmapped drive to explain. With "data" as the value for drive C it gives
// "ORVANEX_DRIVE_C (data) is not an absolute folder".
std::string UnmappedDriveReason(const Context& cx, DosName dosName) {
  const auto drive = UnmappedDriveVariable(cx, dosName);
  if (!drive) return {};
  if (drive->second.empty()) return drive->first + " is not set";
  return drive->first + " (" + drive->second + ") is not an absolute folder";
}

// --- What the hosts share -----------------------------------------------------

std::string DropPadding(std::string_view part) {
  // Spaces go from two places: the end, and just before the last dot. "FOO   .TXT  " first loses
  // its tail; then dot is 6, end walks back to 3, and erasing 3 characters leaves "FOO.TXT". Other
  // spaces, as in "A B.C", stay.
  std::string text(part);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  const std::size_t dot = text.rfind('.');
  // A dot in first place has nothing before it to trim. "." and ".." both come through unchanged,
  // which WithinDrive and ResolveParts rely on.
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

// Zero stands for no drive. "c:x" gives C, while "1:x", "c" and the empty name give zero.
char DriveLetter(std::string_view name) {
  if (name.size() < 2 || name[1] != ':') return 0;
  const char c = name[0];
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ? AsciiUpper(c) : 0;
}

// Resolves ".." from the text alone, without looking at the disk. "A/../../B" keeps A, drops it
// again, finds nothing left to drop for the second "..", and returns "B".
std::string WithinDrive(std::string_view rest, char separator) {
  std::vector<std::string_view> kept;
  for (std::size_t start = 0;;) {
    std::size_t end = rest.find(separator, start);
    if (end == std::string_view::npos) end = rest.size();
    const std::string_view part = rest.substr(start, end - start);
    // Padding is dropped for this test, so ".. " counts as ".." too. Otherwise it would pass as a
    // plain name and become ".." once ResolveParts trimmed it. The parts that are kept stay
    // untrimmed.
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

// Tries the whole path as written with one lookup. If that misses, the second loop walks from the
// left and matches a part inside the folder spelled out so far. The order matters: for
// "Sub/a.txt", the search for "a.txt" needs "Sub" in its real spelling first.
std::string ResolveParts(std::string path, std::string_view rest, const NameLookup& lookup) {
  std::vector<std::string> parts;
  std::string written = path;
  for (std::size_t start = 0;;) {
    std::size_t end = rest.find('/', start);
    if (end == std::string_view::npos) end = rest.size();
    parts.push_back(DropPadding(rest.substr(start, end - start)));
    // Checking for a slash at the end also folds empty parts, so "a//b" is written "a/b". An empty
    // path gets no slash, which keeps a relative name relative.
    if (!written.empty() && written.back() != '/') written += '/';
    written += parts.back();
    if (end == rest.size()) break;
    start = end + 1;
  }
  // Most names exist as written.
  if (lookup.Exists(written)) return written;
  for (std::string& part : parts) {
    if (!path.empty() && path.back() != '/') path += '/';
    // A part that exists keeps its spelling, even if another differs from it in case alone. With
    // no match it stays as written, so a file yet to be made gets the caller's spelling inside the
    // folder already found.
    if (!part.empty() && part != "." && part != ".." && !lookup.Exists(path + part)) {
      if (auto match = lookup.MatchIgnoringCase(path, part)) part = *match;
    }
    path += part;
  }
  return path;
}

std::optional<std::string> ValueOfEntry(std::string_view entry, std::string_view name) {
  // The length test comes first, as it makes the index name.size() valid. The "=" must follow at
  // once, so "PAT" does not pick up "PATH=/bin". "A=" matches and gives an empty value, which
  // differs from none.
  if (entry.size() <= name.size() || entry.substr(0, name.size()) != name ||
      entry[name.size()] != '=') {
    return std::nullopt;
  }
  return std::string(entry.substr(name.size() + 1));
}

std::string LogTimeText(int year, int month, int day, int hour, int minute, int second) {
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02d %02d:%02d:%02d", year, month, day, hour,
                minute, second);
  return stamp;
}

// The offset is the starting place in both files, so a copy begun by other means can go on from
// where it stopped.
CopyResult CopyContentsByPieces(Host& host, const File& from, const File& to, std::int64_t offset) {
  constexpr std::size_t kCopyPiece = 64 * 1024;
  std::vector<char> buffer(kCopyPiece);
  for (;;) {
    const IoResult got = host.ReadAt(from, offset, buffer.data(), buffer.size());
    if (!got) return CopyResult{CopyResult::ReadFailed, got.Error};
    // Nothing read is the end of the source. A file of 150000 bytes takes reads of 65536, 65536
    // and 18928, then one more that gives 0.
    if (*got == 0) return CopyResult{};
    const IoResult put = host.WriteAt(to, offset, buffer.data(), static_cast<std::size_t>(*got));
    // A short write counts as a failure. Going on to the next offset would leave a gap in the
    // target.
    if (!put || *put != *got) return CopyResult{CopyResult::WriteFailed, put.Error};
    offset += *got;
  }
}

// --- The run's diagnostics -----------------------------------------------------

void PrintDiagnostic(const Context& cx, std::string_view text) { cx.Report.Say(text); }

void Say(const Context& cx, std::string_view text) { cx.Report.SayAsProgram(text); }

std::string_view ProgramName(const Context& cx) { return cx.Report.ProgramName(); }

Status OpenLog(const Context& cx, const HostPath& hostPath) { return cx.Report.OpenLog(hostPath); }

void Log(const Context& cx, std::string_view text) { cx.Report.Log(text); }

void ReportCannotOpen(const Context& cx, DosName dosName, const File& file) {
  // A file without a host path is left out because NoteDrive has already spoken for an unmapped
  // drive. These tests come before FirstReport, so a quiet call does not use up the name's one
  // report.
  if (file.IsOpen() || file.Error == 0 || file.Path.Empty()) return;
  Diagnostics& diagnostics = cx.Report;
  if (!diagnostics.FirstReport("open", dosName.Text())) return;
  diagnostics.SayAsProgram("cannot open " + std::string(dosName.Text()) + " (" +
                           AbsoluteHostPath(cx, file.Path).Text() + "): " + ErrorText(cx, file.Error));
}

bool IsAbsence(const Context& cx, int error) { return cx.System.IsAbsence(error); }

void ReportCannotRead(const Context& cx, DosName dosName, const File& file, int error) {
  Diagnostics& diagnostics = cx.Report;
  if (file.Path.Empty() || !diagnostics.FirstReport("read", dosName.Text())) return;
  // A failed call that left no reason still failed.
  const std::string reason = error != 0 ? ErrorText(cx, error) : "the read failed";
  diagnostics.SayAsProgram("cannot read " + std::string(dosName.Text()) + " (" +
                           AbsoluteHostPath(cx, file.Path).Text() + "): " + reason);
}

void ReportCannotWrite(const Context& cx, DosName dosName, std::string_view reason) {
  // There is no File to take the path from, so it is worked out afresh. HostPathOf also notes an
  // unmapped drive, and its empty path then ends the report here.
  const HostPath hostPath = HostPathOf(cx, dosName);
  Diagnostics& diagnostics = cx.Report;
  if (hostPath.Empty() || !diagnostics.FirstReport("write", dosName.Text())) return;
  diagnostics.SayAsProgram("cannot write " + std::string(dosName.Text()) + " (" + hostPath.Text() +
                           "): " + std::string(reason));
}

std::string CreateFailureText(const Context& cx, DosName dosName, const File& file) {
  // Asked first, because the system's text for refused access does not say what stands in the way.
  // A missing file or a folder goes on to that text.
  if (IsReadOnlyFile(cx, dosName)) return "a read-only file of that name";
  return ErrorText(cx, file.Error);
}

std::string ShortWriteText(const Context& cx, std::int64_t stored, std::size_t asked, int error) {
  // The system's reason is used when nothing was stored and there is one. Otherwise the count
  // speaks, as in "stored 100 of 512 bytes", with a negative count shown as 0.
  if (stored <= 0 && error != 0) return ErrorText(cx, error);
  return "stored " + std::to_string(stored < 0 ? 0 : stored) + " of " + std::to_string(asked) +
         " bytes";
}

}  // namespace orvanex::host
