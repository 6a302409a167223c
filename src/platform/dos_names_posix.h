// The mapping of DOS names to host names on a POSIX system, where DOS drives
// are folders named by ORVANEX_DRIVE_X and names are matched ignoring case.
#pragma once

#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvanex::host {

/// Maps DOS names to host names. It keeps the names of the folders it looked
/// through for a case-insensitive match while the folder's time of change says
/// they are current, so that a run creating many files in one folder reads
/// that folder once.
class DosNames {
 public:
  /// The folder a drive letter is mapped to (the value of its ORVANEX_DRIVE_X
  /// variable), or none.
  using DriveFolder = std::function<std::optional<std::string>(char letter)>;

  explicit DosNames(DriveFolder driveFolder) : drive_folder_(std::move(driveFolder)) {}

  /// The host name that `dosName` refers to, or none when it refers to no
  /// file (the empty name, or a drive whose variable is unset or empty).
  ///
  /// A drive letter and colon take the rest of the name inside the drive's
  /// folder; every "\" becomes "/"; blanks at the end of each part of the
  /// name and at the end of the part before its last dot are dropped; and a
  /// part that does not exist as written matches the entry of its folder that
  /// is equal to it ignoring ASCII case (the first in byte order).
  std::optional<std::string> Map(std::string_view dosName);

  /// The letter of `dosName`'s drive when no folder is mapped to it, else 0.
  char UnmappedDrive(std::string_view dosName) const;

  /// Keeps a held listing current after the program itself added
  /// (`present`) or removed a name of the host path `path`.
  void NoteChange(const std::string& path, bool present);

 private:
  struct Listing {
    std::string Folder;
    struct timespec Changed {};
    std::vector<std::string> Names;  // in byte order
  };

  Listing* Find(const std::string& folder);
  const std::vector<std::string>* List(const std::string& folder);
  std::optional<std::string> MatchIgnoringCase(const std::string& folder, const std::string& part);
  std::string ResolveParts(std::string path, std::string_view rest);

  DriveFolder drive_folder_;
  std::vector<Listing> listings_;
};

/// The folder part of a host path (with its final "/") and the name after it.
std::pair<std::string, std::string> SplitFolder(const std::string& path);

}  // namespace orvanex::host
