// Temporary folders and files for the tests, and the console captured. The
// helpers fail loudly (a C++ exception the test reports) when a write or a time
// set fails, so that a test never runs on a file it did not get.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/host.h"

namespace orvanex::testing {

/// A folder under /tmp, removed with everything in it at the end of the test.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& Path() const { return path_; }
  /// A name inside the folder; "/" in `name` separates folders.
  std::string operator/(const std::string& name) const;

 private:
  std::string path_;
};

void WriteFile(const std::string& path, const std::string& bytes);
std::string ReadFile(const std::string& path);
bool FileExists(const std::string& path);
std::vector<std::string> ListFolder(const std::string& path);

/// Puts the program `from` at `to` to be started from there: a hard link
/// where the file system allows one (the program's own file, not a copy of
/// it), else a copy that its owner may run.
void InstallProgram(const std::string& from, const std::string& to);

/// Runs `body` in `folder` as the current folder and gives what it printed.
std::string CaptureConsole(const host::Context& cx, const std::string& folder,
                           const std::function<void()>& body);

/// Gives a file a last-change time in local time.
void SetLocalTime(const std::string& path, int year, int month, int day, int hour, int minute);

/// The file's last-change time in nanoseconds since the epoch.
std::int64_t ModificationTime(const std::string& path);

}  // namespace orvanex::testing
