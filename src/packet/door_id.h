// DOOR.ID, which tells the caller's mail reader which control messages the
// door understands: messages to ORVANEX with the subject ADD or DROP.
#pragma once

#include <string_view>

#include "packet/file_list.h"
#include "platform/host.h"

namespace orvanex {

/// Creates DOOR.ID with its six lines (117 bytes) and adds its path to the
/// list; a DOOR.ID that could not be written whole is not listed.
void WriteDoorId(const host::Context& cx, std::string_view doorIdPath, FileList& list);

}  // namespace orvanex
