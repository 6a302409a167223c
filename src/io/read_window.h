// Positioned reads through a window of a file held in memory, so that many
// small reads near each other cost one read of the host.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/host.h"

namespace orvanex::io {

struct ReadWindow {
  const host::File* Source = nullptr;
  std::vector<unsigned char> Bytes;  // the window's bytes
  std::int64_t Start = 0;            // file offset of Bytes[0]
  std::size_t Filled = 0;            // bytes of the window that hold data
  host::Status Read;  // the reads: done, or the system's error of the first that failed
};

/// A window of `size` bytes over `file`.
ReadWindow MakeReadWindow(const host::File& file, std::size_t size);

/// True when the window holds the byte at `offset`: a View of it reads
/// nothing and leaves every pointer into the window valid.
bool Holds(const ReadWindow& window, std::int64_t offset);

/// The bytes at `offset`, as many of `size` as the file and the window hold
/// in one piece (fewer at the end of the file, none past it or on an error,
/// which the window keeps in Read).
/// They are the caller's copy, to change if it likes, until the window reads
/// again: a View of an offset it does not hold.
unsigned char* View(ReadWindow& window, std::int64_t offset, std::size_t size,
                    std::size_t& available);

/// Copies `size` bytes at `offset` into `buffer`, as ReadAt does: gives the
/// bytes read, fewer only at the end of the file, or -1 on an error.
std::int64_t ReadThrough(ReadWindow& window, std::int64_t offset, void* buffer, std::size_t size);

}  // namespace orvanex::io
