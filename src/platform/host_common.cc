// The services of the host layer that are the same on every system.

#include <cstdio>

#include "platform/host.h"

namespace orvanex::host {

void Print(std::string_view text) {
  if (!text.empty()) std::fwrite(text.data(), 1, text.size(), stdout);
}

void PrintLine(std::string_view text) {
  Print(text);
  Print("\r\n");
}

void FlushConsole() { std::fflush(stdout); }

File& File::operator=(File&& other) noexcept {
  if (this != &other) {
    Close();
    Handle = other.Handle;
    other.Handle = -1;
  }
  return *this;
}

bool CanOpenForReading(std::string_view dosName) { return OpenForReading(dosName).IsOpen(); }

}  // namespace orvanex::host
