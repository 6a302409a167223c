// The end of reply mode: make the scan's work permanent, or throw it away.
#pragma once

#include <string_view>

#include "platform/host.h"
#include "reply/reply_scan.h"
#include "user/user_file.h"

namespace orvanex {

/// With changes (the scan met control messages), makes them permanent in an
/// order that a power loss at any moment cannot turn against the caller:
/// USERS.SYS written and on the disk; then the report stored as ORVANEX.TXT;
/// then the temporary reply file (already on the disk) renamed over the
/// upload. When USERS.SYS cannot take the changes (it does not fit its header,
/// cannot be opened for writing, or a write or its sync fails), the temporary
/// reply file and the reports are deleted and the upload stays as uploaded.
/// A reply file that could not be read whole (the scan's Read) is
/// treated so too, without a write of USERS.SYS. Every failure is said on
/// standard error. Without changes, deletes the temporary reply file and the
/// report file and touches nothing else. Prints nothing.
/// What became of the reply file.
enum class ReplyOutcome {
  Unchanged,       // no control message: nothing to take out
  Replaced,        // the filtered copy took the upload's place
  CopyNotWritten,  // USERS.SYS holds the changes; the filtered copy could not be written
  CopyNotRenamed,  // USERS.SYS holds the changes; the copy could not take the upload's place
  NotStored,       // USERS.SYS could not take the changes: none was stored
  ReplyNotRead,    // the reply could not be read whole: nothing was stored
};
ReplyOutcome ApplyConferenceChanges(const host::Context& cx, ReplyScanResult& scan,
                                    std::string_view userFileName, UserDoorFile& user);

}  // namespace orvanex
