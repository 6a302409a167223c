// The inspect tool's views, one per command, each in a file of its own. Each
// builds its report, which the command line prints as text or JSON, and gives
// the tool's exit code; the report is printed only when it is kDone.
#pragma once

#include <optional>
#include <string>

#include "inspect/report.h"
#include "platform/host.h"

namespace orvanex::inspect {

/// `users USERS.SYS`: the user door file's header, the caller's record and
/// the three bit fields.
int InspectUsers(const host::Context& cx, const std::string& name, Report& report);

/// `conferences NAMES.@@@ [USERS.SYS]`: every record of the conference names
/// file, and with a user file the caller's access to each.
int InspectConferences(const host::Context& cx, const std::string& namesName,
                       const std::optional<std::string>& userName, Report& report);

/// What `board` is given: the node folder, and the work folder and file list
/// as the board passes them to the door.
struct BoardArguments {
  std::optional<std::string> NodeFolder;
  std::optional<std::string> WorkFolder;
  std::optional<std::string> FileList;
};

/// `board [NODE-FOLDER [WORK-FOLDER [FILE-LIST]]]`: the node's settings, the
/// conferences packet mode lists and why, and the whole packet plan.
int InspectBoard(const host::Context& cx, const BoardArguments& arguments, Report& report);

/// `reply FILE.MSG [NODE-FOLDER]`: the messages of a reply file, and with the
/// node folder whether reply mode acts on each control message.
int InspectReply(const host::Context& cx, const std::string& name,
                 const std::optional<std::string>& nodeFolder, Report& report);

/// `door PCBOARD.SYS`: the caller's figures of the door record.
int InspectDoor(const host::Context& cx, const std::string& name, Report& report);

}  // namespace orvanex::inspect
