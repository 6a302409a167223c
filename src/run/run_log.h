// The line a run leaves in the log when it ends: what the door did for the
// caller, in a few words a sysop can read afterwards.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "packet/control_file.h"
#include "reply/apply_changes.h"
#include "reply/reply_scan.h"
#include "settings/door_record.h"
#include "settings/program_config.h"
#include "user/conference_table.h"
#include "user/user_file.h"

namespace orvanex {

/// The caller as line T+6 of CONTROL.DAT names them (up to the first NUL,
/// trailing blanks dropped); when USERS.SYS was not read, the full name of
/// PCBOARD.SYS; "-" when neither was read or both name no one.
std::string CallerForLog(const UserDoorFile* user, const DoorRecord* door = nullptr);

/// What packet mode could not copy for want of the conference names file,
/// which names the main conference's news file and bulletin list, as the tail
/// of its summary: "; the news file and the bulletins not copied: ...", or
/// the empty text when the file was there or the options ask for neither.
std::string UncopiedWithoutNames(const ProgramConfiguration& config, bool namesKnown);

/// "packet CALLER: CONTROL.DAT rewritten with L conferences; listed: NAME ...",
/// then `uncopied` (UncopiedWithoutNames).
std::string PacketSummary(std::string_view caller, ControlFileOutcome control,
                          std::size_t listedConferences, const std::vector<std::string>& listed,
                          std::string_view uncopied = {});

/// What reply mode did, and with which files, for its summary.
struct ReplyFacts {
  const ReplyScanResult* Scan = nullptr;
  bool NamesKnown = true;  // the conference names file was there
  ReplyOutcome Outcome = ReplyOutcome::Unchanged;
  const ConferenceTable* Table = nullptr;
  const UserDoorFile* User = nullptr;  // its selection bit field judges a refusal
};

/// "reply CALLER: C:\WORK\MYBBS.MSG: ADD 3 done, DROP 7 done; 1 message
/// kept", and so on: each control message, then what became of the reply, as
/// the table decided each conference. Reads no file.
std::string ReplySummary(std::string_view caller, const ReplyFacts& facts);

/// "MODE CALLER: stopped: NAME not found", or "... NAME cannot be read" for
/// a file that is there but `unreadable`.
std::string StoppedSummary(bool replyMode, std::string_view name, bool unreadable = false,
                           std::string_view caller = "-");

}  // namespace orvanex
