// The board's list of files to pack: a text file of full DOS names, one per
// line, which the door appends to.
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

}  // namespace orvanex
