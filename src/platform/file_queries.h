// Two questions about files that the door and the inspect tool must answer
// alike, asked of the host without opening anything for writing and without
// changing the current folder.
#pragma once

#include <string_view>

#include "platform/host.h"

namespace orvanex::host {

/// True when `dosName` names the open file `file` itself, by whatever name it
/// is reached (another drive mapped to the same folder, a link, a different
/// case): the same file of the same volume, by its device and inode (POSIX)
/// or its volume serial number and file index (Windows). False when `file`
/// is not open or the name refers to no existing file.
bool IsSameFile(const File& file, std::string_view dosName);

/// True when `dosName` (a trailing "\" allowed) names an existing folder.
bool IsFolder(std::string_view dosName);

}  // namespace orvanex::host
