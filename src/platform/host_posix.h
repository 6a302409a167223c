// What the POSIX host layer adds to the common interface: the mapping of DOS
// names to host names, open to tests.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace orvanex::host {

/// The host name that `dosName` refers to, or none when it refers to no file
/// (the empty name, or a drive whose ORVANEX_DRIVE_X variable is unset or
/// empty; such a drive is reported once on standard error).
///
/// A drive letter and colon take the rest of the name inside the folder of
/// ORVANEX_DRIVE_X; every "\" becomes "/"; blanks at the end of each part of
/// the name and at the end of the part before its last dot are dropped; and a
/// part that does not exist as written matches the entry of its folder that is
/// equal to it ignoring ASCII case (the first in byte order).
std::optional<std::string> HostName(std::string_view dosName);

}  // namespace orvanex::host
