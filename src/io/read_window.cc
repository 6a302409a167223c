#include "io/read_window.h"

#include <cstring>

namespace orvanex::io {

ReadWindow MakeReadWindow(const host::File& file, std::size_t size) {
  ReadWindow window;
  window.Source = &file;
  window.Bytes.resize(size);
  return window;
}

bool Holds(const ReadWindow& window, std::int64_t offset) {
  return offset >= window.Start && offset < window.Start + static_cast<std::int64_t>(window.Filled);
}

unsigned char* View(ReadWindow& window, std::int64_t offset, std::size_t size,
                    std::size_t& available) {
  available = 0;
  if (offset < 0) return nullptr;
  // Bytes the window holds are handed out from it, as many as it has; only an
  // offset outside it reads the file again, so every byte is read once.
  if (!Holds(window, offset)) {
    const host::IoResult got =
        host::ReadAt(*window.Source, offset, window.Bytes.data(), window.Bytes.size());
    window.Start = offset;
    window.Filled = got ? static_cast<std::size_t>(*got) : 0;
    if (!got && window.Read) window.Read = host::Status::Failed(got.Error);
  }
  const auto at = static_cast<std::size_t>(offset - window.Start);
  if (at >= window.Filled) return nullptr;
  available = std::min(size, window.Filled - at);
  return window.Bytes.data() + at;
}

std::int64_t ReadThrough(ReadWindow& window, std::int64_t offset, void* buffer, std::size_t size) {
  if (offset < 0 || window.Source == nullptr || !window.Source->IsOpen()) return -1;
  // Most reads lie inside what the window holds: one copy.
  if (offset >= window.Start &&
      offset - window.Start + static_cast<std::int64_t>(size) <=
          static_cast<std::int64_t>(window.Filled)) {
    std::memcpy(buffer, window.Bytes.data() + (offset - window.Start), size);
    return static_cast<std::int64_t>(size);
  }
  std::size_t done = 0;
  auto* out = static_cast<unsigned char*>(buffer);
  while (done < size) {
    std::size_t available = 0;
    const unsigned char* bytes =
        View(window, offset + static_cast<std::int64_t>(done), size - done, available);
    if (bytes == nullptr || available == 0) {
      // A read that failed here is no end of the file.
      if (window.Filled == 0 && !window.Read) return -1;
      break;
    }
    std::memcpy(out + done, bytes, available);
    done += available;
  }
  return static_cast<std::int64_t>(done);
}

}  // namespace orvanex::io
