// A node's files as the door reads them, shared by the views that need the
// caller: board and reply.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "inspect/report.h"
#include "platform/host.h"
#include "settings/door_record.h"
#include "settings/host_config.h"
#include "user/conference_table.h"
#include "user/user_file.h"

namespace orvanex::inspect {

/// Without PCBOARD.DAT the board's subscription mode is unknown: the door
/// reads a missing line 81 as off.
constexpr std::string_view kNoSubscriptionNote =
    "without PCBOARD.DAT: as a board without subscription mode";

/// A node's files, read as packet mode reads them.
struct Node {
  HostConfiguration Config;
  bool HostOpened = false;
  bool HostUnreadable = false;  // PCBOARD.DAT opened, but a read of it failed
  DoorRecord Door;
  UserDoorFile User;
  host::File Names;
  ConferenceTable Table;  // with the caller's standing, as the door decides it
};

/// A node as LoadNode found it: read, or the tool's exit code when it could
/// not be.
struct LoadedNode {
  std::optional<Node> Found;
  int ExitCode = kDone;
};

/// Reads the node in `nodeFolder` (the current folder when none), which it
/// makes the current folder; none, with the exit code, when the folder cannot
/// be entered or the door record or the user file is missing or cannot be
/// read. Warns of files that do not fit.
LoadedNode LoadNode(const host::Context& cx, const std::optional<std::string>& nodeFolder);

/// Warns when the user door file's header does not fit the file: a record
/// shorter than the 218 bytes read, or a file too short for its bit fields.
void CheckUserFileHeader(const host::Context& cx, const std::string& name,
                         const UserDoorFile& user);

/// Warns when the door record is too short for the fields the door reads.
void CheckDoorRecord(const host::Context& cx, const std::string& name, const DoorRecord& door);

/// The columns of conference k's record.
Record ConferenceColumns(std::int64_t k, const ConferenceRecord& record);

/// The columns of one conference the caller's rule is shown for.
void AddCallerColumns(Record& row, const UserDoorFile& user, std::int64_t k, bool mayUse,
                      std::string why);

}  // namespace orvanex::inspect
