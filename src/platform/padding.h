// What the two host layers share besides the interface: the blanks DOS pads
// names with, the drive letter of a name and the parts below it, and the
// plain way of copying a file.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/host.h"

namespace orvanex::host {

/// DOS pads both parts of an 8.3 name with blanks and ignores them: drops the
/// blanks at the end of `part` (one folder or file name) and at the end of
/// what stands before its last dot. Blanks inside a name stay.
std::string DropPadding(std::string_view part);

/// DropPadding on every part of `name`, the parts divided by any byte of
/// `separators`.
std::string DropPaddingOfEveryPart(std::string_view name, std::string_view separators);

/// The drive letter of a name that begins with one and a colon, in upper
/// case; else 0.
char DriveLetter(std::string_view name);

/// The parts of `rest`, a name below a drive's top folder with its parts
/// divided by `separator`, with each ".." taken as DOS takes it: the folder
/// above, and at the top the top itself ("C:\..\X" is "C:\X"), so that no
/// name of a drive reaches outside its folder.
std::string WithinDrive(std::string_view rest, char separator);

/// How a host answers for the names below a folder: whether a host path
/// exists as written, and the entry of `folder` equal to `part` ignoring
/// ASCII case (the first in byte order), or none.
struct NameLookup {
  std::function<bool(const std::string& path)> Exists;
  std::function<std::optional<std::string>(const std::string& folder, const std::string& part)>
      MatchIgnoringCase;
};

/// Walks the parts of `rest` ("/" between them, the padding blanks of each
/// dropped) below `path` (a host folder, or empty for the current folder),
/// giving each part its existing spelling where only case differs: the host
/// name a DOS name refers to where the host matches names ignoring case.
std::string ResolveParts(std::string path, std::string_view rest, const NameLookup& lookup);

/// The value of the environment entry `entry` ("NAME=value") when its name is
/// exactly `name` (byte for byte, case included); else none.
std::optional<std::string> ValueOfEntry(std::string_view entry, std::string_view name);

/// A local time as the log writes it: "YYYY-MM-DD HH:MM:SS".
std::string LogTimeText(int year, int month, int day, int hour, int minute, int second);

/// Copies `from` to `to` from `offset` on (the same offset in both) through a
/// buffer, a piece at a time, with `host`'s reads and writes: a failed read
/// is told from a failed write.
CopyResult CopyContentsByPieces(Host& host, const File& from, const File& to, std::int64_t offset);

}  // namespace orvanex::host
