// The host layer: the services a DOS program gets from DOS, given here by the host.
//
// This is the only code that touches the operating system. Everything above it
// speaks DOS names ("C:\PCB\CNAMES.@@@", "USERS.SYS") and bytes; the layer maps
// each name to a host file when it opens, creates, tests, deletes, renames or
// time-stamps it, and never changes a name the program prints or writes into a
// file. Every call reports its outcome; none prints to standard output or ends
// the run: what a failure means is decided by the caller.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace orvanex::host {

// --- The process ----------------------------------------------------------

/// The command tail: the arguments after the program name, joined with one
/// blank each; no arguments give the empty tail.
std::string CommandTail(int argc, const char* const argv[]);

/// The absolute path of the running executable, or the empty text when it
/// cannot be had.
std::string ExecutablePath();

/// The value of the environment string whose name is exactly `name` (compared
/// byte for byte, case included), the first in the environment's order; none
/// when no string matches.
std::optional<std::string> EnvironmentValue(std::string_view name);

/// Makes the host folder `hostPath` the current folder (for the inspect tool,
/// which reads a node's files as if run there). True when done.
bool SetCurrentFolder(std::string_view hostPath);

// --- The console ----------------------------------------------------------

/// Prints `text` on standard output exactly as given, leaving the line open.
void Print(std::string_view text);

/// Prints `text`, then the line end CR LF.
void PrintLine(std::string_view text = {});

/// Prints `text` and the line end of the host's own text (LF on POSIX, CR LF
/// on Windows): for the program's own words, such as its help, which are not
/// the door's console.
void PrintHostLine(std::string_view text = {});

/// The host's line end, as PrintHostLine ends lines.
std::string_view HostLineEnd();

/// True when DOS drive letters are mapped to host folders by ORVANEX_DRIVE_X
/// variables (POSIX); a system with drives of its own (Windows) has none.
bool MapsDrives();

/// Writes whatever the console holds back to standard output.
void FlushConsole();

// --- Dates ----------------------------------------------------------------

struct Date {
  int Year = 0;  // four digits
  int Month = 0;
  int Day = 0;
};

/// The current local date.
Date Today();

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

// --- Raw files ------------------------------------------------------------

/// An open file. Files are opened in binary, shared deny-none: no lock is
/// taken, and other programs (the board on other nodes) may read and write the
/// same file at the same time. Closed when it goes out of scope.
struct File {
  File() = default;
  explicit File(std::intptr_t handle) : Handle(handle) {}
  File(File&& other) noexcept
      : Handle(other.Handle), HostPath(std::move(other.HostPath)), Error(other.Error) {
    other.Handle = -1;
  }
  File& operator=(File&& other) noexcept;
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  ~File() { Close(); }

  bool IsOpen() const { return Handle != -1; }
  /// Closes the file; true when it was open and closed cleanly.
  bool Close();

  std::intptr_t Handle = -1;
  /// The host name the DOS name was looked up as (empty when it refers to no
  /// file: the empty name, or an unmapped drive).
  std::string HostPath;
  /// When the open failed at the system: its error code, else 0.
  int Error = 0;
};

/// Opens an existing file for reading. Folders are not files.
File OpenForReading(std::string_view dosName);

/// Opens an existing file by its host name, used as it stands (no drive
/// mapping, no case or padding rule): a name the sysop gave as a host path.
File OpenHostPathForReading(std::string_view hostPath);

/// The system-wide configuration file's host path, where the system has one
/// (POSIX: /etc/orvanex/orvanex.CFG).
std::optional<std::string> SystemConfigurationFile();

/// Opens an existing file for reading and writing.
File OpenForReadWrite(std::string_view dosName);

/// Opens a file for reading and writing, creating it empty when it is missing.
File OpenOrCreate(std::string_view dosName);

/// Creates a file, or empties an existing one, for reading and writing. A
/// created file has the normal attributes; an existing read-only file is not
/// replaced (the call fails, as DOS refuses it).
File CreateFile(std::string_view dosName);

/// True when `dosName` can be opened for reading (the existence test).
bool CanOpenForReading(std::string_view dosName);

/// True when `dosName` is an existing read-only file, which CreateFile does
/// not replace: one that no one may write (POSIX), or that has the read-only
/// attribute (Windows).
bool IsReadOnlyFile(std::string_view dosName);

/// Reads up to `size` bytes at `offset`. Returns the bytes read, fewer only at
/// the end of the file, or -1 on an error (a negative offset included).
std::int64_t ReadAt(const File& file, std::int64_t offset, void* buffer, std::size_t size);

/// Writes `size` bytes at `offset`. Returns the bytes stored, fewer than asked
/// when the disk is full, or -1 on an error (a negative offset included).
std::int64_t WriteAt(const File& file, std::int64_t offset, const void* data, std::size_t size);

/// How a copy of a file's contents ended.
enum class CopyResult {
  Copied,       // every byte was read and stored
  ReadFailed,   // a read of the source failed (LastError says why)
  WriteFailed,  // a write stored less than it was given, or failed
};

/// Copies every byte of `from`, from its start, to `to` at offset 0, as the
/// system copies files fastest.
CopyResult CopyContents(const File& from, const File& to);

/// Asks the system to start writing `size` bytes at `offset` of `file` to the
/// disk now, without waiting for it (where it can; else nothing happens). A
/// file about to be renamed over another is written out by the rename anyway
/// on some file systems: started early, that work overlaps the program's.
void StartWriteBack(const File& file, std::int64_t offset, std::size_t size);

/// The file's size in bytes, or -1 on an error.
std::int64_t FileSize(const File& file);

/// The date and time of the open file's last change; none on an error.
std::optional<FileStamp> GetFileStamp(const File& file);

/// Gives the open file the date and time of `stamp` (modification and access
/// time, at full precision).
bool SetFileStamp(const File& file, const FileStamp& stamp);

/// Creates the destination of a copy of the open `source` as CreateFile
/// does, unless `dosName` names `source` itself (by any name): then nothing is
/// created or emptied, the result is not open and `isSource` is set.
File CreateCopyDestination(const File& source, std::string_view dosName, bool& isSource);

/// Says on standard error, once per DOS name and run, that `dosName` could
/// not be opened, with the absolute host name looked up and the system's
/// reason: "orvanex: cannot open DOS-NAME (HOST-PATH): REASON". Says nothing
/// when `file` is open or the name refers to no file (the empty name, an
/// unmapped drive, which has its own line).
void ReportCannotOpen(std::string_view dosName, const File& file);

/// True when `error` (a File::Error) says that the file is not there: no file
/// or folder of that name. Any other reason (no permission, a folder of that
/// name, a device error) is a file that is there but cannot be opened.
bool IsAbsence(int error);

/// Says on standard error, once per DOS name and run, that the open `file`
/// (or one open until a moment ago) could not be read: a read, its size or
/// its time failed with `error` (LastError right after the call): "orvanex:
/// cannot read DOS-NAME (HOST-PATH): REASON", with the absolute host path.
/// Says nothing for a file that refers to no host file.
void ReportCannotRead(std::string_view dosName, const File& file, int error);

/// Says on standard error, once per DOS name and run, that an output could not
/// be written: "orvanex: cannot write DOS-NAME (HOST-PATH): REASON", with the
/// absolute host path `dosName` refers to. Says nothing for a name that refers
/// to no file (the empty name, an unmapped drive).
void ReportCannotWrite(std::string_view dosName, std::string_view reason);

/// The REASON of a write that stored `stored` of `asked` bytes: the system's
/// message for `error` when nothing was stored and the system said why, else
/// "stored N of M bytes".
std::string ShortWriteText(std::int64_t stored, std::size_t asked, int error);

/// The REASON of a CreateFile of `dosName` that failed as `file`: "a read-only
/// file of that name", or the system's message.
std::string CreateFailureText(std::string_view dosName, const File& file);

/// Prints a line for a person on standard error, ended as the host ends
/// lines, and puts it in the log when one is open.
void PrintDiagnostic(std::string_view text);

// --- The log --------------------------------------------------------------

/// Opens the log, the host file `hostPath` (relative to the current folder),
/// for appending, creating it when missing; it is shared, so that the nodes of
/// a board can write one log together. False, with the system's reason in
/// `why`, when it cannot be opened: the run goes on without it.
bool OpenLog(std::string_view hostPath, std::string& why);

/// Appends "YYYY-MM-DD HH:MM:SS FOLDER TEXT" and the host's line end to the
/// log, in one write: the local time, and the absolute path of the current
/// folder. Nothing when no log is open.
void Log(std::string_view text);

/// The name the layer's own standard-error lines begin with: "orvanex", or
/// what the running program set (the inspect tool's "orvanex-inspect").
std::string_view ProgramName();
void SetProgramName(std::string_view name);

/// The system's message for an error code of File::Error.
std::string ErrorText(int error);

/// The system's error code of the host call that failed last (errno; on
/// Windows GetLastError), to be taken right after that call.
int LastError();

/// The absolute host path that `dosName` refers to: a relative name joined to
/// the current folder. Empty when it refers to no file.
std::string HostPathOf(std::string_view dosName);

/// `hostPath` made absolute: joined to the current folder when relative.
std::string AbsoluteHostPath(std::string_view hostPath);

/// Writes the open file's data out to the disk and waits until it is there
/// (fsync; FlushFileBuffers). True when done.
bool SyncFile(const File& file);

/// Writes out the folder that holds `dosName`, so that the names created,
/// renamed or deleted in it are on the disk. True when done, and also when the
/// file system has no such thing to do (it refuses the call, as some network
/// shares do; Windows has no such call, and its renames write through).
bool SyncFolderOf(std::string_view dosName);

/// Deletes a file.
bool DeleteFile(std::string_view dosName);

/// Renames `from` to `to`, replacing `to` in one step: at every moment `to`
/// is either the old file or the new one. On Windows the rename is written
/// through to the disk before the call returns.
bool ReplaceFile(std::string_view from, std::string_view to);

}  // namespace orvanex::host
