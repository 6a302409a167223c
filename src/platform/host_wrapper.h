// A host that passes every call to another one: the base of a host that
// changes a few calls (a test's host that fails on demand) and leaves the rest
// as the inner host gives them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/host.h"

namespace orvanex::host {

/// Every call goes to `Inner()`. A file opened through the wrapper is the
/// wrapper's: its `Owner` is the wrapper, so that it is closed through the
/// wrapper (and a subclass sees the close), which hands it to the inner host.
class HostWrapper : public Host {
 public:
  explicit HostWrapper(Host& inner) : inner_(inner) {}
  // Not copied: `Wrapper outer(inner)`, with `inner` a wrapper of the same
  // class, would choose the copy over wrapping it (and share its inner host).
  // Such a wrapper is wrapped through a Host&.
  HostWrapper(const HostWrapper&) = delete;
  HostWrapper& operator=(const HostWrapper&) = delete;

  /// The host the calls go to.
  Host& Inner() const { return inner_; }

  // The process.
  HostPath ExecutablePath() override { return inner_.ExecutablePath(); }
  std::optional<std::string> EnvironmentValue(std::string_view name) override {
    return inner_.EnvironmentValue(name);
  }
  bool SetCurrentFolder(const HostPath& hostPath) override {
    return inner_.SetCurrentFolder(hostPath);
  }
  Date Today() override { return inner_.Today(); }
  std::string LocalTimeNow() override { return inner_.LocalTimeNow(); }
  std::string_view LineEnd() override { return inner_.LineEnd(); }
  bool MapsDrives() override { return inner_.MapsDrives(); }
  std::optional<HostPath> SystemConfigurationFile() override {
    return inner_.SystemConfigurationFile();
  }
  std::string ErrorText(int error) override { return inner_.ErrorText(error); }
  bool IsAbsence(int error) override { return inner_.IsAbsence(error); }

  // The console.
  void WriteOutput(std::string_view bytes) override { inner_.WriteOutput(bytes); }
  void FlushOutput() override { inner_.FlushOutput(); }
  void WriteErrorLine(std::string_view line) override { inner_.WriteErrorLine(line); }

  // Names.
  std::optional<HostPath> HostName(DosName dosName) override {
    return inner_.HostName(dosName);
  }
  char UnmappedDrive(DosName dosName) override { return inner_.UnmappedDrive(dosName); }
  HostPath AbsoluteHostPath(const HostPath& hostPath) override {
    return inner_.AbsoluteHostPath(hostPath);
  }

  // Files. The three calls that open one give it to the wrapper.
  File Open(DosName dosName, OpenMode mode) override {
    return Adopt(inner_.Open(dosName, mode));
  }
  File OpenHostPathForReading(const HostPath& hostPath) override {
    return Adopt(inner_.OpenHostPathForReading(hostPath));
  }
  File OpenHostPathForAppending(const HostPath& hostPath) override {
    return Adopt(inner_.OpenHostPathForAppending(hostPath));
  }
  bool IsReadOnlyFile(DosName dosName) override { return inner_.IsReadOnlyFile(dosName); }
  bool IsSameFile(const File& file, DosName dosName) override {
    return inner_.IsSameFile(file, dosName);
  }
  bool IsFolder(DosName dosName) override { return inner_.IsFolder(dosName); }
  Status Close(File& file) override { return inner_.Close(file); }
  IoResult ReadAt(const File& file, std::int64_t offset, void* buffer, std::size_t size) override {
    return inner_.ReadAt(file, offset, buffer, size);
  }
  IoResult WriteAt(const File& file, std::int64_t offset, const void* data,
                   std::size_t size) override {
    return inner_.WriteAt(file, offset, data, size);
  }
  IoResult Append(const File& file, std::string_view bytes) override {
    return inner_.Append(file, bytes);
  }
  CopyResult CopyContents(const File& from, const File& to) override {
    return inner_.CopyContents(from, to);
  }
  void StartWriteBack(const File& file, std::int64_t offset, std::size_t size) override {
    inner_.StartWriteBack(file, offset, size);
  }
  IoResult FileSize(const File& file) override { return inner_.FileSize(file); }
  StampResult GetFileStamp(const File& file) override { return inner_.GetFileStamp(file); }
  Status SetFileStamp(const File& file, const FileStamp& stamp) override {
    return inner_.SetFileStamp(file, stamp);
  }
  Status SyncFile(const File& file) override { return inner_.SyncFile(file); }
  Status SyncFolderOf(DosName dosName) override { return inner_.SyncFolderOf(dosName); }
  Status DeleteFile(DosName dosName) override { return inner_.DeleteFile(dosName); }
  Status ReplaceFile(DosName from, DosName to) override {
    return inner_.ReplaceFile(from, to);
  }

 protected:
  /// Makes an open file the wrapper's, to be closed through it; a file that
  /// did not open is given back as it is.
  File Adopt(File file) {
    if (file.IsOpen()) file.Owner = this;
    return file;
  }

 private:
  Host& inner_;
};

}  // namespace orvanex::host
