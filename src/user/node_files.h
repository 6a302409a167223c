// A node's files as the door reads them, in its order: PCBOARD.DAT,
// PCBOARD.SYS, the user door file and the conference names file. The run and
// the inspect tool both read a node through it, and each says what it found
// in its own words.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "platform/host.h"
#include "settings/door_record.h"
#include "settings/host_config.h"
#include "user/conference_table.h"
#include "user/user_file.h"

namespace orvanex {

/// One of the node's files as it was read: the file as it opened, closed
/// once read (its HostPath, and its Error when the open failed, are kept for
/// what is said of it), and a read of it that failed.
struct NodeFile {
  host::File File;
  bool Opened = false;
  host::Status Read;  // its reads and its size: done, or the system's error of the one that failed
};

/// True when the file opened and every read of it went through.
bool WasRead(const NodeFile& file);

struct NodeFiles {
  NodeFile HostFile;  // PCBOARD.DAT
  HostConfiguration Config;
  NodeFile DoorFile;  // PCBOARD.SYS
  DoorRecord Door;
  NodeFile UserFile;  // the user door file
  UserDoorFile User;
  bool NamesRead = false;  // the door record and the user file were read, and so the names file
  host::File Names;        // the conference names file, open (when it opens) for what follows
  ConferenceTable Table;   // decided for the day the clock gave
};

/// Today's day number, by the host's clock: the day the door decides
/// conferences for.
std::int32_t TodayNumber(const host::Context& cx);

/// The points of the reading at which its caller says what it found, so that
/// what is said keeps the order of the reads (a line an open says, such as an
/// unmapped drive's, comes where that open is).
enum class NodeStep {
  HostConfigurationRead,  // PCBOARD.DAT was read (or did not open)
  DoorRecordRead,         // PCBOARD.SYS likewise
  UserFileRead,           // the user door file likewise
  NamesFileNext,          // the conference names file is opened next
};
using NodeSteps = std::function<void(NodeStep step, const NodeFiles& node)>;

/// Reads the node's files in the current folder, the user door file as
/// `userFileName`, as the door does: PCBOARD.DAT, PCBOARD.SYS, the user door
/// file, the clock, then the conference names file into the conference
/// table, calling `step` at each point of NodeStep. A door record or user
/// file that did not open or cannot be read ends the reading there: without
/// either the door does nothing. Prints nothing itself.
NodeFiles ReadNodeFiles(const host::Context& cx, std::string_view userFileName,
                        const NodeSteps& step);

}  // namespace orvanex
