// A host that keeps everything in memory, for tests and fuzz targets: files and
// folders, the clock, the environment and the console are the object's own,
// and nothing touches the disk or the process.
//
// It behaves as the POSIX host does. DOS names map as there: a drive letter
// takes the rest of the name inside the folder of its ORVANEX_DRIVE_X variable
// (MapDrive sets it), every "\" becomes "/", the blanks DOS pads a name with
// are dropped from each part, a relative name is taken from the current
// folder ("/work" at first), and a part that does not exist as written matches
// the entry of its folder that is equal to it ignoring ASCII case (the first
// in byte order). Failures carry the POSIX error numbers. A file stays what
// it is while it is open, renamed or deleted under it, as on POSIX: names
// refer to files, and an open file holds its file.
//
// Its clock is the test's: it stands still until the test moves it, and it
// has no time zone (local time is the clock's own). The user it models is not
// the superuser: a read-only file cannot be opened for writing. A file holds
// at most 1 GiB (a write past that fails with EFBIG).
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host.h"

namespace orvanex::testing {

class MemoryHost final : public host::Host {
 public:
  /// The folders "/" and "/work" (the current folder), the clock at noon of
  /// 1 January 2024, an empty environment, the executable /usr/bin/orvanex.
  MemoryHost();

  // --- What the test sets -------------------------------------------------

  /// Maps DOS drive `letter` (either case) to the host folder `hostFolder`:
  /// sets its ORVANEX_DRIVE_X variable, from which the drives are read as on
  /// POSIX (an empty one maps nothing).
  void MapDrive(char letter, std::string_view hostFolder);
  /// Sets the environment string `name` to `value`.
  void SetEnvironment(std::string_view name, std::string_view value);
  /// Removes the environment string `name`.
  void UnsetEnvironment(std::string_view name);
  /// The path ExecutablePath gives (the empty text: it cannot be had).
  void SetExecutablePath(std::string_view path);
  /// Sets the clock (local time).
  void SetNow(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);
  /// Moves the clock on by `seconds` (back, when negative).
  void Advance(std::int64_t seconds);
  /// The clock, in seconds since 1970 (as FileStamp::Seconds counts).
  std::int64_t Now() const { return now_; }

  // --- Files, by host path (exact: no drive, case or padding rule) ----------

  /// Puts a file holding `bytes` at `hostPath`, making the folders above it;
  /// an existing file gets the new bytes (an open one sees them). Its stamp
  /// is now. Throws when a folder is in the way.
  void Put(std::string_view hostPath, std::string_view bytes);
  /// The bytes of the file at `hostPath`; none when no file is there.
  std::optional<std::string> Get(std::string_view hostPath) const;
  /// True when a file or folder is at `hostPath`.
  bool Exists(std::string_view hostPath) const;
  /// True when the host path `hostPath` is a folder.
  bool IsFolderAt(std::string_view hostPath) const;
  /// The names in the folder `hostPath`, files and folders, in byte order.
  std::vector<std::string> Names(std::string_view hostPath) const;
  /// Makes the folder `hostPath` and those above it. Throws when a file is in
  /// the way.
  void MakeFolder(std::string_view hostPath);
  /// Makes the file at `hostPath` read-only (no one may write it), or
  /// writable again. Throws when no file is there.
  void SetReadOnly(std::string_view hostPath, bool readOnly = true);
  /// How many files are open now.
  std::size_t OpenFileCount() const { return open_.size(); }

  // --- The console, as written ---------------------------------------------

  /// Every byte written to standard output.
  const std::string& Output() const { return output_; }
  /// Every line written to standard error, without its line end.
  const std::vector<std::string>& ErrorLines() const { return error_lines_; }

  // --- The host ------------------------------------------------------------

  host::HostPath ExecutablePath() override { return host::HostPath(executable_path_); }
  std::optional<std::string> EnvironmentValue(std::string_view name) override;
  bool SetCurrentFolder(const host::HostPath& hostPath) override;
  host::Date Today() override;
  std::string LocalTimeNow() override;
  std::string_view LineEnd() override { return "\n"; }
  bool MapsDrives() override { return true; }
  std::optional<host::HostPath> SystemConfigurationFile() override {
    return host::HostPath("/etc/orvanex/orvanex.CFG");
  }
  std::string ErrorText(int error) override;
  bool IsAbsence(int error) override;

  void WriteOutput(std::string_view bytes) override { output_ += bytes; }
  void FlushOutput() override {}
  void WriteErrorLine(std::string_view line) override { error_lines_.emplace_back(line); }

  std::optional<host::HostPath> HostName(host::DosName dosName) override;
  char UnmappedDrive(host::DosName dosName) override;
  host::HostPath AbsoluteHostPath(const host::HostPath& hostPath) override;

  host::File Open(host::DosName dosName, host::OpenMode mode) override;
  host::File OpenHostPathForReading(const host::HostPath& hostPath) override;
  host::File OpenHostPathForAppending(const host::HostPath& hostPath) override;
  bool IsReadOnlyFile(host::DosName dosName) override;
  bool IsSameFile(const host::File& file, host::DosName dosName) override;
  bool IsFolder(host::DosName dosName) override;
  host::Status Close(host::File& file) override;
  host::IoResult ReadAt(const host::File& file, std::int64_t offset, void* buffer,
                        std::size_t size) override;
  host::IoResult WriteAt(const host::File& file, std::int64_t offset, const void* data,
                         std::size_t size) override;
  host::IoResult Append(const host::File& file, std::string_view bytes) override;
  host::CopyResult CopyContents(const host::File& from, const host::File& to) override;
  void StartWriteBack(const host::File&, std::int64_t, std::size_t) override {}
  host::IoResult FileSize(const host::File& file) override;
  host::StampResult GetFileStamp(const host::File& file) override;
  host::Status SetFileStamp(const host::File& file, const host::FileStamp& stamp) override;
  host::Status SyncFile(const host::File& file) override;
  host::Status SyncFolderOf(host::DosName dosName) override;
  host::Status DeleteFile(host::DosName dosName) override;
  host::Status ReplaceFile(host::DosName from, host::DosName to) override;

 private:
  // The host name `dosName` is mapped to, by the POSIX host's rules.
  std::optional<std::string> Mapped(std::string_view dosName);
  // A file or a folder. A folder's entries are the names below its path.
  struct Node {
    bool Folder = false;
    std::string Bytes;
    std::int64_t Seconds = 0;  // the last change
    std::int64_t Nanoseconds = 0;
    bool ReadOnly = false;
  };

  // How a file was opened.
  enum Access : unsigned {
    kRead = 1,
    kWrite = 2,
    kMake = 4,     // created when missing
    kEmpty = 8,    // emptied when there
    kAppend = 16,  // every write goes to the end
  };

  struct OpenFile {
    std::shared_ptr<Node> Entry;
    unsigned Access = 0;
  };

  // Where a host path leads: its absolute, normal path and the entry there
  // (none when there is none), or the error of a folder on the way that is
  // missing (ENOENT) or is a file (ENOTDIR).
  struct Place {
    std::string Path;
    std::shared_ptr<Node> Entry;
    int Error = 0;
  };

  Place Find(std::string_view hostPath) const;
  bool ExistsAsWritten(const std::string& hostPath) const;
  std::optional<std::string> MatchIgnoringCase(const std::string& folder,
                                               const std::string& part) const;
  std::string ResolveParts(std::string path, std::string_view rest) const;
  std::string NormalPath(std::string_view hostPath) const;
  std::shared_ptr<Node> NewNode(bool folder) const;
  host::File OpenPath(const std::string& hostName, unsigned access);
  const OpenFile* Opened(const host::File& file) const;
  void Touch(Node& node) const;

  std::map<std::string, std::shared_ptr<Node>> entries_;  // absolute normal path -> entry
  std::map<std::intptr_t, OpenFile> open_;
  std::intptr_t next_handle_ = 3;
  std::map<std::string, std::string, std::less<>> environment_;
  std::string executable_path_ = "/usr/bin/orvanex";
  std::string current_folder_ = "/work";
  std::int64_t now_ = 0;
  std::string output_;
  std::vector<std::string> error_lines_;
};

}  // namespace orvanex::testing
