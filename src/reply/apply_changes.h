// The end of reply mode: make the scan's work permanent, or throw it away.
#pragma once

#include <string_view>

#include "reply/reply_scan.h"
#include "user/user_file.h"

namespace orvanex {

/// With changes, prints "Writing USERS.SYS", puts the temporary reply file in
/// the reply file's place in one step and writes the caller's record and
/// selection back into `userFileName`. The uploaded reply file is replaced
/// only by a complete copy: when the copy is incomplete or the rename fails,
/// the caller's upload stays as it was. Without changes, deletes the
/// temporary reply file and the report file and touches nothing else.
void ApplyConferenceChanges(const ReplyScanResult& scan, std::string_view userFileName,
                            UserDoorFile& user);

}  // namespace orvanex
