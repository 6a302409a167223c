// The line a run leaves in the log when it ends: what the door did for the
// caller, in a few words a sysop can read afterwards.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host.h"
#include "reply/reply_scan.h"
#include "user/conference_table.h"
#include "user/user_file.h"

namespace orvanex {

/// The caller as line T+6 of CONTROL.DAT names them (up to the first NUL,
/// trailing blanks dropped), or "-" when USERS.SYS was not read.
std::string CallerForLog(const UserDoorFile* user);

/// What packet mode did with CONTROL.DAT.
enum class ControlFileOutcome { Rewritten, LeftAsTheBoardWroteIt, NotWritten, NotRead };

/// "packet CALLER: CONTROL.DAT rewritten with L conferences; listed: NAME ..."
std::string PacketSummary(std::string_view caller, ControlFileOutcome control,
                          std::size_t listedConferences, const std::vector<std::string>& listed);

/// What reply mode did, and with which files, for its summary.
struct ReplyFacts {
  const ReplyScanResult* Scan = nullptr;
  bool NamesKnown = true;  // the conference names file was there
  bool Stored = true;      // USERS.SYS took the changes
  const ConferenceTable* Table = nullptr;
  const UserDoorFile* User = nullptr;  // its record and registration bits judge a refusal
  const host::File* Names = nullptr;
  std::int16_t HighestConference = 0;
};

/// "reply CALLER: ADD 3 done, DROP 7 done; 1 messages kept", and so on.
std::string ReplySummary(std::string_view caller, const ReplyFacts& facts);

/// "MODE CALLER: stopped: NAME not found", or "... NAME cannot be read" for
/// a file that is there but `unreadable`.
std::string StoppedSummary(bool replyMode, std::string_view name, bool unreadable = false);

}  // namespace orvanex
