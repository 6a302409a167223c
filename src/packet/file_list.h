// The board's list of files to pack: a text file of full DOS names, one per
// line, which the door appends to.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host.h"

namespace orvanex {

struct FileList {
  std::string Name;  // the DOS name, for what is said of it on standard error
  host::File File;
  std::int64_t Offset = 0;         // where the next entry goes
  std::vector<std::string> Added;  // the entries written whole, in order
};

/// Opens the list for appending, creating it when missing. Writing starts at
/// its end, or over a final run of byte-26 end-of-file marks (at its end when
/// they cannot be read). A list that cannot be opened or created is said on
/// standard error once; so is one whose size cannot be had, which is then
/// left as it is.
FileList OpenFileList(const host::Context& cx, std::string_view name);

/// Writes `path` and CR LF to the list; a write that fails or stores less is
/// said on standard error (once a run).
void AddToFileList(const host::Context& cx, FileList& list, std::string_view path);

/// Closes the list, saying on standard error when that fails.
void CloseFileList(const host::Context& cx, FileList& list);

}  // namespace orvanex
