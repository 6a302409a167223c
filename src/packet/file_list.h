// The board's list of files to pack, and DOOR.ID, which tells the caller's
// mail reader which control messages the door understands.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/host.h"

namespace orvanex {

struct FileList {
  host::File File;
  std::int64_t Offset = 0;  // where the next entry goes
};

/// Opens the list for appending, creating it when missing. Writing starts at
/// its end, or over a final run of byte-26 end-of-file marks.
FileList OpenFileList(std::string_view name);

/// Writes `path` and CR LF to the list.
void AddToFileList(FileList& list, std::string_view path);

/// Creates DOOR.ID with its six lines (117 bytes) and adds its path to the
/// list; a DOOR.ID that could not be written whole is not listed.
void WriteDoorId(std::string_view doorIdPath, FileList& list);

}  // namespace orvanex
