// The mapping of DOS names to Windows names: a drive letter is the Windows
// drive of that letter, or the Windows folder its ORVANEX_DRIVE_X variable
// names (for a board in an emulator whose drives are folders of the host).
// Plain text work, with no call to the system, so that it is the same on
// every build that tests it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace orvanex::host {

/// True when `folder` is an absolute Windows folder, the only kind a drive
/// variable may name: a drive and its root ("D:\DOSBOX\PCB", "D:/DOSBOX",
/// "D:\") or a share ("\\SERVER\BBS"). "PCB", "\PCB" and "D:PCB" depend on a
/// current folder or drive, which the bridge and its doors do not share.
bool IsAbsoluteWindowsFolder(std::string_view folder);

/// The Windows name that `dosName` refers to, or none when it refers to no
/// file. `driveFolder` is the value of the drive variable of `dosName`'s
/// drive letter (none when it has no letter or the variable is unset).
///
/// Without a drive letter, or with one whose variable is unset or empty, it is
/// the DOS name itself, as Windows takes it. With a variable that names an
/// absolute Windows folder, the rest of the name is taken inside that folder:
/// "C:\PCB\X" and "C:PCB\X" are "D:\DOSBOX\PCB\PCB\X" for
/// ORVANEX_DRIVE_C=D:\DOSBOX\PCB (a trailing "\" or "/" in the folder and "/"
/// for "\" are the same), and a ".." never leaves the folder. A variable that
/// names any other folder maps the drive to none: its names refer to no file.
/// In every case the blanks DOS pads each part of a name with are dropped.
std::optional<std::string> WindowsName(std::string_view dosName,
                                       const std::optional<std::string>& driveFolder);

/// True when a drive whose variable has the value `driveFolder` (none when
/// unset) has no folder at all: its variable names a folder that is not an
/// absolute Windows folder. An unset or empty one is the Windows drive.
bool IsUnmappedWindowsDrive(const std::optional<std::string>& driveFolder);

}  // namespace orvanex::host
