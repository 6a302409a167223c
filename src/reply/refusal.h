// Why reply mode does not act on a control message's request, in words for
// the sysop: the door's log and orvanex-inspect say the same.
#pragma once

#include <cstdint>
#include <string>

#include "reply/reply_scan.h"
#include "user/conference_table.h"
#include "user/user_file.h"

namespace orvanex {

/// Which row of the access rule decides conference k for the caller, given
/// the facts it looked at: a member, open, closed, or barred by the board's
/// lockout.
std::string AccessReason(const AccessFacts& facts);

/// The words of a decision on a conference: the main conference, above the
/// highest conference (line 108 of PCBOARD.DAT), outside the user file's
/// conferences, without a record in the names file, or the access rule's row.
std::string ConferenceAccessWords(const ConferenceAccess& access);

/// Why conference k is or is not one the caller may use, as the table
/// decided it: above the highest conference (line 108 of PCBOARD.DAT),
/// outside the user file's conferences, without a record in the conference
/// names file, or the access rule's row; conference 0 always is. One the
/// names file's record would decide, when a read of that file failed as the
/// table was built: the conference names file cannot be read.
std::string ConferenceAccessReason(const ConferenceTable& table, std::int64_t k);

/// Why reply mode refuses the request of the control message `header`, for
/// the request's outcome as it was decided (DecideRequest, kept by the scan),
/// or the empty text for Acted: not ADD or DROP, not a known conference, a
/// conference the caller may not use (and why), or one outside the selection
/// bit field of `user`.
std::string RefusalWords(RequestOutcome outcome, const MessageHeader& header,
                         const ConferenceTable& table, const UserDoorFile& user);

}  // namespace orvanex
