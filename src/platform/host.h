// The host layer: the services a DOS program gets from DOS, given here by the host.
//
// This is the only code that touches the operating system. Everything above it
// speaks DOS names ("C:\PCB\CNAMES.@@@", "USERS.SYS") and bytes; the layer maps
// each name to a host file when it opens, creates, tests, deletes, renames or
// time-stamps it, and never changes a name the program prints or writes into a
// file. Every call reports its outcome, a failure with the system's error code
// beside it; none prints to standard output or ends the run: what a failure
// means is decided by the caller.
//
// The services are a `Host` object (the POSIX or Win32 host, or a test's
// wrapper around one); the run's standard-error lines and its log are a
// `Diagnostics` object. The two travel together as a `Context`, which the
// run is handed by its main and passes by hand to every phase: nothing of
// the layer is kept in a global. The free functions below are the program's
// words for the host's calls (an open of a DOS name that says an unmapped
// drive once, a failure said in the run's wording); a call on an open file
// goes to the host that opened it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orvanex::host {

struct Context;

// --- Names ------------------------------------------------------------------

/// A DOS name, as the program speaks it: "C:\PCB\CNAMES.@@@", "USERS.SYS",
/// the names the board's files hold and the program's own. The layer maps one
/// to a host file when it opens, tests, deletes or renames it. Every text of
/// the program is taken for one, so that a name read from a board's file goes
/// to the layer as it stands; a host path is not one, and no call turns one
/// into it. A view: it lives as long as the text it was made from, and is for
/// passing a name to a call, not for keeping it.
class DosName {
 public:
  DosName(std::string_view text) : text_(text) {}
  DosName(const std::string& text) : text_(text) {}
  DosName(const char* text) : text_(text) {}
  std::string_view Text() const { return text_; }
  bool Empty() const { return text_.empty(); }

 private:
  std::string_view text_;
};

/// A path of the host's own file system ("/srv/pcb/USERS.SYS",
/// "C:\ORVANEX\QUEUE"): what a DOS name is mapped to, the sysop's own paths
/// (the configuration and log variables, the bridge's queue folder) and the
/// paths the system gives (the running program's). It is used as it stands:
/// no drive variable, case or padding rule applies to it. Made from a text
/// only by saying so, so that a host path is never taken for a DOS name, nor
/// a DOS name for a host path.
class HostPath {
 public:
  HostPath() = default;
  explicit HostPath(std::string text) : text_(std::move(text)) {}
  explicit HostPath(std::string_view text) : text_(text) {}
  explicit HostPath(const char* text) : text_(text) {}
  const std::string& Text() const { return text_; }
  bool Empty() const { return text_.empty(); }
  friend bool operator==(const HostPath&, const HostPath&) = default;

 private:
  std::string text_;
};

// --- The process ----------------------------------------------------------

/// The command tail: the arguments after the program name, joined with one
/// blank each; no arguments give the empty tail.
std::string CommandTail(int argc, const char* const argv[]);

/// The absolute path of the running executable, or the empty text when it
/// cannot be had.
HostPath ExecutablePath(const Context& cx);

/// The value of the environment string whose name is exactly `name` (compared
/// byte for byte, case included), the first in the environment's order; none
/// when no string matches.
std::optional<std::string> EnvironmentValue(const Context& cx, std::string_view name);

/// Makes the host folder `hostPath` the current folder (for the inspect tool,
/// which reads a node's files as if run there). True when done.
bool SetCurrentFolder(const Context& cx, const HostPath& hostPath);

// --- The console ----------------------------------------------------------

/// Prints `text` on standard output exactly as given, leaving the line open.
void Print(const Context& cx, std::string_view text);

/// Prints `text`, then the line end CR LF.
void PrintLine(const Context& cx, std::string_view text = {});

/// Prints `text` and the line end of the host's own text (LF on POSIX, CR LF
/// on Windows): for the program's own words, such as its help, which are not
/// the door's console.
void PrintHostLine(const Context& cx, std::string_view text = {});

/// The host's line end, as PrintHostLine ends lines.
std::string_view HostLineEnd(const Context& cx);

/// True when every DOS drive letter is a host folder named by an
/// ORVANEX_DRIVE_X variable (POSIX), so that a DOS name is never a host path.
/// False on a system with drives of its own (Windows), where a DOS name is a
/// host name and a drive variable, where one is set, maps its drive alone.
bool MapsDrives(const Context& cx);

/// Writes whatever the console holds back to standard output.
void FlushConsole(const Context& cx);

// --- Dates ----------------------------------------------------------------

struct Date {
  int Year = 0;  // four digits
  int Month = 0;
  int Day = 0;
};

/// The current local date.
Date Today(const Context& cx);

/// The date and time of a file's last change, in local time. `Seconds` and
/// `Nanoseconds` carry the full precision, so that a copy can be given the
/// very same time.
struct FileStamp {
  int Year = 0;
  int Month = 0;
  int Day = 0;
  int Hour = 0;
  int Minute = 0;
  std::int64_t Seconds = 0;
  std::int64_t Nanoseconds = 0;
};

// --- Outcomes -------------------------------------------------------------

/// The outcome of a call that changes or tests something: done, or the
/// system's error code of the failure (-1 when the system gave none, as for a
/// file that is not open or a name that refers to no file). It must be looked
/// at: a caller that means to ignore one says so with `(void)` and why.
struct [[nodiscard]] Status {
  int Error = 0;
  bool Ok() const { return Error == 0; }
  explicit operator bool() const { return Ok(); }
  static Status Done() { return Status{}; }
  static Status Failed(int error) { return Status{error != 0 ? error : -1}; }
};

/// The outcome of a call that gives a value: the value, or a failure with the
/// system's error code in `Error` (-1 when the system gave none; 0 when there
/// is a value). `Value()` and `*` are for a result that is `Ok()`.
template <class T>
class [[nodiscard]] Result {
 public:
  static Result Done(T value) { return Result(std::move(value)); }
  static Result Failed(int error) { return Result(FailureTag{}, error != 0 ? error : -1); }

  bool Ok() const { return value_.has_value(); }
  explicit operator bool() const { return Ok(); }
  const T& Value() const { return value_.value(); }
  const T& operator*() const { return value_.value(); }
  const T* operator->() const { return &value_.value(); }
  /// The value, or `fallback` when the call failed.
  T ValueOr(T fallback) const { return value_.value_or(std::move(fallback)); }

  int Error = 0;

 private:
  explicit Result(T value) : value_(std::move(value)) {}
  struct FailureTag {};
  Result(FailureTag, int error) : Error(error) {}
  std::optional<T> value_;
};

/// The outcome of a read, a write or a size: the bytes done (or the size).
using IoResult = Result<std::int64_t>;

/// The outcome of asking for a file's time.
using StampResult = Result<FileStamp>;

// --- Raw files ------------------------------------------------------------

/// An open file. Files are opened in binary, shared deny-none: no lock is
/// taken, and other programs (the board on other nodes) may read and write the
/// same file at the same time. Closed when it goes out of scope.
class Host;

struct File {
  File() = default;
  File(std::intptr_t handle, Host* owner) : Handle(handle), Owner(owner) {}
  File(File&& other) noexcept
      : Handle(other.Handle),
        Owner(other.Owner),
        Path(std::move(other.Path)),
        Error(other.Error) {
    other.Handle = -1;
  }
  File& operator=(File&& other) noexcept;
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  // A close at the end of scope has no one to tell of a failure: a caller
  // that must know closes the file itself first.
  ~File() { (void)Close(); }

  bool IsOpen() const { return Handle != -1; }
  /// Closes the file; done when it was open and closed cleanly.
  Status Close();

  std::intptr_t Handle = -1;
  /// The host that opened the file, and closes it.
  Host* Owner = nullptr;
  /// The host name the DOS name was looked up as (empty when it refers to no
  /// file: the empty name, or an unmapped drive).
  HostPath Path;
  /// When the open failed at the system: its error code, else 0.
  int Error = 0;
};

/// Opens an existing file for reading. Folders are not files.
File OpenForReading(const Context& cx, DosName dosName);

/// Opens an existing file by its host name, used as it stands (no drive
/// mapping, no case or padding rule): a name the sysop gave as a host path.
File OpenHostPathForReading(const Context& cx, const HostPath& hostPath);

/// Opens an existing file for reading by a name made from a path the system
/// gave, such as the running program's own: a host name, not a DOS one.
/// Where the host maps drives (POSIX, where such a name has no drive letter)
/// the case and padding rules of DOS names apply to it; where the host has
/// drives of its own (Windows) it is the Windows name as it stands, which no
/// drive variable maps.
File OpenHostNameForReading(const Context& cx, const HostPath& hostName);

/// The absolute host path that OpenHostNameForReading looks `hostName` up as.
HostPath HostPathOfHostName(const Context& cx, const HostPath& hostName);

/// The system-wide configuration file's host path, where the system has one
/// (POSIX: /etc/orvanex/orvanex.CFG).
std::optional<HostPath> SystemConfigurationFile(const Context& cx);

/// Opens an existing file for reading and writing.
File OpenForReadWrite(const Context& cx, DosName dosName);

/// Opens a file for reading and writing, creating it empty when it is missing.
File OpenOrCreate(const Context& cx, DosName dosName);

/// Creates a file, or empties an existing one, for reading and writing. A
/// created file has the normal attributes; an existing read-only file is not
/// replaced (the call fails, as DOS refuses it).
File CreateFile(const Context& cx, DosName dosName);

/// True when `dosName` can be opened for reading (the existence test).
bool CanOpenForReading(const Context& cx, DosName dosName);

/// True when `dosName` is an existing read-only file, which CreateFile does
/// not replace: one that no one may write (POSIX), or that has the read-only
/// attribute (Windows).
bool IsReadOnlyFile(const Context& cx, DosName dosName);

/// True when `dosName` names the open file `file` itself, by whatever name it
/// is reached (another drive mapped to the same folder, a link, a different
/// case): the same file of the same volume, by its device and inode (POSIX)
/// or its volume serial number and file index (Windows). False when `file`
/// is not open or the name refers to no existing file. Nothing is opened for
/// writing.
bool IsSameFile(const Context& cx, const File& file, DosName dosName);

/// True when `dosName` (a trailing "\" allowed) names an existing folder.
bool IsFolder(const Context& cx, DosName dosName);

/// Reads up to `size` bytes at `offset`. Gives the bytes read, fewer only at
/// the end of the file, or the system's error on a failure (a negative offset
/// included): a failed read is never a short one.
IoResult ReadAt(const File& file, std::int64_t offset, void* buffer, std::size_t size);

/// Writes `size` bytes at `offset`. Gives the bytes stored, fewer than asked
/// when the disk filled after some were stored, or the system's error when
/// none were (a negative offset included).
IoResult WriteAt(const File& file, std::int64_t offset, const void* data, std::size_t size);

/// How a copy of a file's contents ended, with the system's error code of a
/// failure.
struct [[nodiscard]] CopyResult {
  enum Outcome {
    Copied,       // every byte was read and stored
    ReadFailed,   // a read of the source failed
    WriteFailed,  // a write stored less than it was given, or failed
  };
  Outcome Result = Copied;
  int Error = 0;
  bool operator==(Outcome outcome) const { return Result == outcome; }
};

/// Copies every byte of `from`, from its start, to `to` at offset 0, as the
/// system copies files fastest. Done when every byte was read and stored.
CopyResult CopyContents(const File& from, const File& to);

/// Asks the system to start writing `size` bytes at `offset` of `file` to the
/// disk now, without waiting for it (where it can; else nothing happens). A
/// file about to be renamed over another is written out by the rename anyway
/// on some file systems: started early, that work overlaps the program's.
void StartWriteBack(const File& file, std::int64_t offset, std::size_t size);

/// The file's size in bytes, or the system's error.
IoResult FileSize(const File& file);

/// The date and time of the open file's last change, or the system's error.
StampResult GetFileStamp(const File& file);

/// Gives the open file the date and time of `stamp` (modification and access
/// time, at full precision).
Status SetFileStamp(const File& file, const FileStamp& stamp);

/// Says on standard error, once per DOS name and run, that `dosName` could
/// not be opened, with the absolute host name looked up and the system's
/// reason: "orvanex: cannot open DOS-NAME (HOST-PATH): REASON". Says nothing
/// when `file` is open or the name refers to no file (the empty name, an
/// unmapped drive, which has its own line).
void ReportCannotOpen(const Context& cx, DosName dosName, const File& file);

/// True when `error` (a File::Error) says that the file is not there: no file
/// or folder of that name. Any other reason (no permission, a folder of that
/// name, a device error) is a file that is there but cannot be opened.
bool IsAbsence(const Context& cx, int error);

/// Says on standard error, once per DOS name and run, that the open `file`
/// (or one open until a moment ago) could not be read: a read, its size or
/// its time failed with `error` (the error its result carried): "orvanex:
/// cannot read DOS-NAME (HOST-PATH): REASON", with the absolute host path.
/// Says nothing for a file that refers to no host file.
void ReportCannotRead(const Context& cx, DosName dosName, const File& file, int error);

/// Says on standard error, once per DOS name and run, that an output could not
/// be written: "orvanex: cannot write DOS-NAME (HOST-PATH): REASON", with the
/// absolute host path `dosName` refers to. Says nothing for a name that refers
/// to no file (the empty name, an unmapped drive).
void ReportCannotWrite(const Context& cx, DosName dosName, std::string_view reason);

/// The REASON of a write that stored `stored` of `asked` bytes: the system's
/// message for `error` when nothing was stored and the system said why, else
/// "stored N of M bytes".
std::string ShortWriteText(const Context& cx, std::int64_t stored, std::size_t asked, int error);

/// The REASON of a CreateFile of `dosName` that failed as `file`: "a read-only
/// file of that name", or the system's message.
std::string CreateFailureText(const Context& cx, DosName dosName, const File& file);

/// Prints a line for a person on standard error, ended as the host ends
/// lines, and puts it in the log when one is open.
void PrintDiagnostic(const Context& cx, std::string_view text);

/// Prints "PROGRAM: TEXT" as PrintDiagnostic does, PROGRAM the name the run's
/// Diagnostics was made with ("orvanex", "orvanex-inspect",
/// "orvanex-bridge"): the program's own line.
void Say(const Context& cx, std::string_view text);

// --- The log --------------------------------------------------------------

/// Opens the log, the host file `hostPath` (relative to the current folder),
/// for appending, creating it when missing; it is shared, so that the nodes of
/// a board can write one log together. The system's error when it cannot be
/// opened: the run goes on without it.
Status OpenLog(const Context& cx, const HostPath& hostPath);

/// Appends "YYYY-MM-DD HH:MM:SS FOLDER TEXT" and the host's line end to the
/// log, in one write: the local time, and the absolute path of the current
/// folder. Nothing when no log is open.
void Log(const Context& cx, std::string_view text);

/// The name the layer's own standard-error lines begin with: "orvanex", or
/// the one the run's Diagnostics was made with (the inspect tool's
/// "orvanex-inspect").
std::string_view ProgramName(const Context& cx);

/// The system's message for an error code of File::Error.
std::string ErrorText(const Context& cx, int error);

/// The host name that `dosName` refers to, or none when it refers to no file
/// (the empty name, or an unmapped drive, which is said once a run on
/// standard error). On POSIX, a drive letter and colon take the rest of the
/// name inside the folder of ORVANEX_DRIVE_X; every "\" becomes "/"; blanks at
/// the end of each part of the name and at the end of the part before its last
/// dot are dropped; and a part that does not exist as written matches the
/// entry of its folder that is equal to it ignoring ASCII case (the first in
/// byte order). On Windows the name is the DOS name without its blanks, its
/// drive letter the Windows drive or, where ORVANEX_DRIVE_X is set and not
/// empty, the Windows folder it names (which must be an absolute one).
std::optional<HostPath> HostName(const Context& cx, DosName dosName);

/// The absolute host path that `dosName` refers to: a relative name joined to
/// the current folder. Empty when it refers to no file.
HostPath HostPathOf(const Context& cx, DosName dosName);

/// Why `dosName`'s drive has no host folder, naming its variable:
/// "ORVANEX_DRIVE_C is not set" (unset or empty, on POSIX) or
/// "ORVANEX_DRIVE_C (PCB) is not an absolute folder" (Windows, which takes
/// only an absolute one). Empty when the name is on no such drive.
std::string UnmappedDriveReason(const Context& cx, DosName dosName);

/// The name of the environment variable that maps drive `letter` (an upper
/// case letter) to a host folder: "ORVANEX_DRIVE_C".
std::string DriveVariable(char letter);

/// `hostPath` made absolute: joined to the current folder when relative.
HostPath AbsoluteHostPath(const Context& cx, const HostPath& hostPath);

/// Writes the open file's data out to the disk and waits until it is there
/// (fsync; FlushFileBuffers).
Status SyncFile(const File& file);

/// Writes out the folder that holds `dosName`, so that the names created,
/// renamed or deleted in it are on the disk. Done also when the
/// file system has no such thing to do (it refuses the call, as some network
/// shares do; Windows has no such call, and its renames write through).
Status SyncFolderOf(const Context& cx, DosName dosName);

/// Deletes a file.
Status DeleteFile(const Context& cx, DosName dosName);

/// Renames `from` to `to`, replacing `to` in one step: at every moment `to`
/// is either the old file or the new one. On Windows the rename is written
/// through to the disk before the call returns.
Status ReplaceFile(const Context& cx, DosName from, DosName to);

// --- The host object ------------------------------------------------------

/// How a DOS name is opened.
enum class OpenMode {
  Read,        // an existing file, for reading
  ReadWrite,   // an existing file, for reading and writing
  OpenOrMake,  // for reading and writing, created empty when missing
  Create,      // created or emptied; an existing read-only file is refused
};

/// The services of the operating system, as the program uses them. The POSIX
/// and Win32 hosts give the real ones; a test may wrap one to fail on demand.
/// No call prints or keeps anything for the run: the run's diagnostics are
/// its own object.
class Host {
 public:
  virtual ~Host() = default;

  // The process.
  virtual HostPath ExecutablePath() = 0;
  virtual std::optional<std::string> EnvironmentValue(std::string_view name) = 0;
  virtual bool SetCurrentFolder(const HostPath& hostPath) = 0;
  virtual Date Today() = 0;
  /// The local time now, "YYYY-MM-DD HH:MM:SS".
  virtual std::string LocalTimeNow() = 0;
  virtual std::string_view LineEnd() = 0;
  virtual bool MapsDrives() = 0;
  virtual std::optional<HostPath> SystemConfigurationFile() = 0;
  virtual std::string ErrorText(int error) = 0;
  /// True when `error` says that the file is not there (see IsAbsence).
  virtual bool IsAbsence(int error) = 0;

  // The console: standard output exactly as given; standard error a line at a
  // time, ended as the host's text is.
  virtual void WriteOutput(std::string_view bytes) = 0;
  virtual void FlushOutput() = 0;
  virtual void WriteErrorLine(std::string_view line) = 0;

  // Names.
  /// The host name `dosName` refers to; none for the empty name or an
  /// unmapped drive.
  virtual std::optional<HostPath> HostName(DosName dosName) = 0;
  /// The drive letter of `dosName` when it is a drive that no folder is
  /// mapped to (POSIX: its variable unset or empty; Windows: its variable
  /// naming no absolute folder), else 0.
  virtual char UnmappedDrive(DosName dosName) = 0;
  virtual HostPath AbsoluteHostPath(const HostPath& hostPath) = 0;

  // Files.
  virtual File Open(DosName dosName, OpenMode mode) = 0;
  virtual File OpenHostPathForReading(const HostPath& hostPath) = 0;
  /// Opens the host file for appending, creating it when missing, shared.
  virtual File OpenHostPathForAppending(const HostPath& hostPath) = 0;
  virtual bool IsReadOnlyFile(DosName dosName) = 0;
  /// True when `dosName` names the open `file` itself (by any name).
  virtual bool IsSameFile(const File& file, DosName dosName) = 0;
  virtual bool IsFolder(DosName dosName) = 0;
  virtual Status Close(File& file) = 0;
  virtual IoResult ReadAt(const File& file, std::int64_t offset, void* buffer,
                          std::size_t size) = 0;
  virtual IoResult WriteAt(const File& file, std::int64_t offset, const void* data,
                           std::size_t size) = 0;
  /// Appends `bytes` in one write (the log's lines).
  virtual IoResult Append(const File& file, std::string_view bytes) = 0;
  virtual CopyResult CopyContents(const File& from, const File& to) = 0;
  virtual void StartWriteBack(const File& file, std::int64_t offset, std::size_t size) = 0;
  virtual IoResult FileSize(const File& file) = 0;
  virtual StampResult GetFileStamp(const File& file) = 0;
  virtual Status SetFileStamp(const File& file, const FileStamp& stamp) = 0;
  virtual Status SyncFile(const File& file) = 0;
  virtual Status SyncFolderOf(DosName dosName) = 0;
  virtual Status DeleteFile(DosName dosName) = 0;
  virtual Status ReplaceFile(DosName from, DosName to) = 0;
};

/// The real host of the system the program was built for.
Host& SystemHost();

/// What a run says on standard error and in its log: the lines a person
/// reads, each failure once per name and kind, the log itself. The run owns
/// it, so that nothing of one run is left for the next.
class Diagnostics {
 public:
  explicit Diagnostics(Host& host, std::string_view programName = "orvanex")
      : host_(host), program_name_(programName) {}

  std::string_view ProgramName() const { return program_name_; }

  /// Prints a line on standard error and puts it in the log.
  void Say(std::string_view text);
  /// Says "PROGRAM: TEXT", the line beginning with the program's name.
  void SayAsProgram(std::string_view text);
  /// True the first time `kind` is reported of `name` in the run.
  bool FirstReport(std::string_view kind, std::string_view name);
  /// Opens the log (see OpenLog).
  Status OpenLog(const HostPath& hostPath);
  /// Appends a line to the log (see Log).
  void Log(std::string_view text);

 private:
  Host& host_;
  std::string program_name_;
  std::vector<std::string> reported_;
  File log_;
};

/// What the program's code is handed by the main that runs it: the system's
/// services and the run's diagnostics.
struct Context {
  Host& System;
  Diagnostics& Report;
};

}  // namespace orvanex::host
