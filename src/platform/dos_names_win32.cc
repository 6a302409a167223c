// DOS names on Windows: drive letters, and drives mapped to Windows folders.

#include "platform/dos_names_win32.h"

#include "platform/padding.h"

namespace orvanex::host {
namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// `name` with every "/" made "\", which is what Windows takes both as.
std::string WithBackslashes(std::string_view name) {
  std::string text(name);
  for (char& c : text) {
    if (c == '/') c = '\\';
  }
  return text;
}

// The folder of a drive variable as the start of a Windows name: with "\"
// for "/" and without a trailing "\", except that a drive's root keeps its own.
std::string DriveBase(std::string_view folder) {
  std::string base = WithBackslashes(folder);
  while (base.size() > 3 && base.back() == '\\') base.pop_back();
  return base;
}

}  // namespace

bool IsAbsoluteWindowsFolder(std::string_view folder) {
  if (folder.size() >= 3 && DriveLetter(folder) != 0 && IsSeparator(folder[2])) return true;
  // A share: two separators, then its server's name.
  return folder.size() >= 3 && IsSeparator(folder[0]) && IsSeparator(folder[1]) &&
         !IsSeparator(folder[2]);
}

bool IsUnmappedWindowsDrive(const std::optional<std::string>& driveFolder) {
  return driveFolder && !driveFolder->empty() && !IsAbsoluteWindowsFolder(*driveFolder);
}

std::optional<std::string> WindowsName(std::string_view dosName,
                                       const std::optional<std::string>& driveFolder) {
  if (dosName.empty()) return std::nullopt;
  if (DriveLetter(dosName) == 0 || !driveFolder || driveFolder->empty()) {
    return DropPaddingOfEveryPart(dosName, "\\/");
  }
  if (!IsAbsoluteWindowsFolder(*driveFolder)) return std::nullopt;
  // There is no current folder per drive: C:PCB\X is C:\PCB\X.
  const std::string name = WithBackslashes(dosName.substr(2));
  std::string_view rest = name;
  while (!rest.empty() && rest.front() == '\\') rest.remove_prefix(1);
  std::string mapped = DriveBase(*driveFolder);
  const std::string within = DropPaddingOfEveryPart(WithinDrive(rest, '\\'), "\\");
  if (within.empty()) return mapped;
  if (mapped.back() != '\\') mapped += '\\';
  return mapped + within;
}

}  // namespace orvanex::host
