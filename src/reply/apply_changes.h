// The end of reply mode: make the scan's work permanent, or throw it away.
#pragma once

#include <string_view>

#include "reply/reply_scan.h"
#include "user/user_file.h"

namespace orvanex {

/// With changes, prints "Writing USERS.SYS", then makes them permanent in an
/// order that a power loss at any moment cannot turn against the caller:
/// USERS.SYS written and on the disk; then the report stored as ORVANEX.TXT;
/// then the temporary reply file (already on the disk) renamed over the
/// upload. When USERS.SYS cannot take the changes (it does not fit its header,
/// cannot be opened for writing, or a write or its sync fails), the temporary
/// reply file and the reports are deleted and the upload stays as uploaded.
/// A reply file that could not be read whole (the scan's ReadError) is
/// treated so too, without a write of USERS.SYS ("Writing USERS.SYS" is
/// printed when the scan met control messages). Every failure is said on
/// standard error. Without changes, deletes the
/// temporary reply file and the report file and touches nothing else.
/// True when USERS.SYS holds the changes (or there were none).
bool ApplyConferenceChanges(ReplyScanResult& scan, std::string_view userFileName,
                            UserDoorFile& user);

}  // namespace orvanex
