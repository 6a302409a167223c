/*
 * Gives tests real files on disk to work on: a folder of their own that goes away with its object,
 * whole-file reads and writes, file times, and the console output of a call. A test makes a
 * TempDir first, builds paths inside it with the division operator, and hands those paths to the
 * free functions as plain strings. CaptureConsole changes the current folder and standard output
 * of the whole process while it runs, so its calls must not overlap.
 */
#include "support/temp_files.h"

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#endif

#include <ctime>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

#include "platform/host.h"

namespace orvanex::testing {

namespace fs = std::filesystem;

TempDir::TempDir() {
  std::random_device random;
  for (;;) {
    fs::path candidate = fs::temp_directory_path() / ("orvanex-test-" + std::to_string(random()));
    // create_directory returns false when the name is already taken, which draws a new number, and
    // throws on any other failure, so the loop can't spin on an unwritable temporary folder.
    if (fs::create_directory(candidate)) {
      path_ = candidate.make_preferred().string();
      return;
    }
  }
}

// Only builds the path and creates nothing. An absolute name would replace the folder instead of
// being joined to it.
std::string TempDir::operator/(const std::string& name) const {
  return (fs::path(path_) / fs::path(name).make_preferred()).string();
}

TempDir::~TempDir() {
  std::error_code ignored;
  // Read-only files and folders made by a test must not stop the clean-up.
  for (auto it = fs::recursive_directory_iterator(path_, ignored);
       it != fs::recursive_directory_iterator(); it.increment(ignored)) {
    // The iterator enters a folder on the increment after reaching it, so the owner's rights are
    // added before its contents are listed.
    fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
  }
  fs::remove_all(path_, ignored);
}

void WriteFile(const std::string& path, const std::string& bytes) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Closing flushes the buffer, so the check must follow it to catch a write that fails only then.
  out.close();
  if (!out) throw std::runtime_error("the test could not write " + path);
}

// A file that can't be opened gives an empty string, the same as an empty file.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

bool FileExists(const std::string& path) { return fs::exists(path); }

std::vector<std::string> ListFolder(const std::string& path) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(path))
    names.push_back(entry.path().filename().string());
  // Directory order is unspecified; sorting lets tests compare with a fixed list.
  std::sort(names.begin(), names.end());
  return names;
}

void InstallProgram(const std::string& from, const std::string& to) {
  std::error_code linkError;
  fs::create_hard_link(from, to, linkError);
  if (!linkError) return;
  fs::copy_file(from, to);
  fs::permissions(to, fs::perms::owner_all);
}

std::string CaptureConsole(const host::Context& cx, const std::string& folder,
                           const std::function<void()>& body) {
  const fs::path before = fs::current_path();
  fs::current_path(folder);
  ::testing::internal::CaptureStdout();
  body();
  // Flushed before the capture ends, so that output still held back lands in the result.
  host::FlushConsole(cx);
  std::string printed = ::testing::internal::GetCapturedStdout();
  fs::current_path(before);
  return printed;
}

void SetLocalTime(const std::string& path, int year, int month, int day, int hour, int minute) {
#ifdef _WIN32
  SYSTEMTIME local{};
  local.wYear = static_cast<WORD>(year);
  local.wMonth = static_cast<WORD>(month);
  local.wDay = static_cast<WORD>(day);
  local.wHour = static_cast<WORD>(hour);
  local.wMinute = static_cast<WORD>(minute);
  local.wSecond = 30;
  local.wMilliseconds = 250;
  SYSTEMTIME universal;
  FILETIME time;
  ::TzSpecificLocalTimeToSystemTime(nullptr, &local, &universal);
  ::SystemTimeToFileTime(&universal, &time);
  HANDLE file =
      ::CreateFileA(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  // The null pointer leaves the creation time as it was; last access and last write both get the
  // new time.
  const bool set = file != INVALID_HANDLE_VALUE && ::SetFileTime(file, nullptr, &time, &time);
  if (file != INVALID_HANDLE_VALUE) ::CloseHandle(file);
  if (!set) throw std::runtime_error("the test could not set the time of " + path);
#else
  std::tm local{};
  local.tm_year = year - 1900;
  local.tm_mon = month - 1;
  local.tm_mday = day;
  local.tm_hour = hour;
  local.tm_min = minute;
  local.tm_sec = 30;
  // A negative value has mktime work out whether daylight saving time applies on that date.
  local.tm_isdst = -1;
  struct timespec times[2];
  times[0].tv_sec = std::mktime(&local);
  times[0].tv_nsec = 250000000;
  times[1] = times[0];
  if (::utimensat(AT_FDCWD, path.c_str(), times, 0) != 0) {
    throw std::runtime_error("the test could not set the time of " + path);
  }
#endif
}

std::int64_t ModificationTime(const std::string& path) {
  std::error_code error;
  const auto time = fs::last_write_time(path, error);
  // A missing file gives -1 instead of an exception.
  if (error) return -1;
  return static_cast<std::int64_t>(time.time_since_epoch().count());
}

}  // namespace orvanex::testing
