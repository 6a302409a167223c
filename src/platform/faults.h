// The faults of the test build of the host layer (ORVANEX_FAULT_INJECTION),
// named in the environment variable ORVANEX_FAULTS as "kind:suffix[:count]"
// items separated by ";". An item acts on the file names ending in `suffix`
// (ignoring case), from its `count`-th matching call on (1 when not given):
//   shortwrite  a write stores half of what it was asked to
//   failcreate  creating the file fails
//   failrename  a rename onto the file fails
//   vanish      the file is deleted just before it is opened for writing
//   pause       before the `count`-th open of the file (only that one), the
//               file `name`.pause is made and the program waits (up to ten
//               seconds) until it is gone, so a test can act at that moment
// Only the host layers include this, and only in the test build.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>
#include <vector>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/host.h"
#include "util/text.h"

namespace orvanex::host::faults {

struct Fault {
  std::string Kind;
  std::string Suffix;
  int From = 1;
  int Seen = 0;
};

inline std::vector<Fault>& Faults() {
  static std::vector<Fault> faults = [] {
    std::vector<Fault> parsed;
    const std::string text = EnvironmentValue("ORVANEX_FAULTS").value_or("");
    std::size_t start = 0;
    while (start < text.size()) {
      std::size_t end = text.find(';', start);
      if (end == std::string::npos) end = text.size();
      const std::string item = text.substr(start, end - start);
      const std::size_t colon = item.find(':');
      if (colon != std::string::npos) {
        Fault fault{item.substr(0, colon), item.substr(colon + 1)};
        const std::size_t count = fault.Suffix.find(':');
        if (count != std::string::npos) {
          fault.From = std::atoi(fault.Suffix.c_str() + count + 1);
          fault.Suffix.resize(count);
        }
        parsed.push_back(fault);
      }
      start = end + 1;
    }
    return parsed;
  }();
  return faults;
}

/// True when a fault of `kind` strikes this call on the file `name` (from its
/// count on, or with `once` at its count only).
inline bool Strikes(std::string_view kind, const std::string& name, bool once = false) {
  for (Fault& fault : Faults()) {
    if (fault.Kind != kind || name.size() < fault.Suffix.size()) continue;
    if (!EqualIgnoringAsciiCase(std::string_view(name).substr(name.size() - fault.Suffix.size()),
                          fault.Suffix)) {
      continue;
    }
    ++fault.Seen;
    if (once ? fault.Seen == fault.From : fault.Seen >= fault.From) return true;
  }
  return false;
}

// What each open file is called, for the faults of writes.
inline std::vector<std::pair<std::intptr_t, std::string>>& OpenNames() {
  static std::vector<std::pair<std::intptr_t, std::string>> names;
  return names;
}

inline void NoteOpen(std::intptr_t handle, const std::string& name) {
  auto& names = OpenNames();
  std::erase_if(names, [handle](const auto& entry) { return entry.first == handle; });
  names.emplace_back(handle, name);
}

inline const std::string& NameOf(std::intptr_t handle) {
  static const std::string none;
  for (const auto& [open, name] : OpenNames()) {
    if (open == handle) return name;
  }
  return none;
}

/// The faults that strike as a file is opened, alike on every system: a
/// "vanish" deletes a file about to be opened for writing, and a "pause" makes
/// `name`.pause and waits (up to ten seconds) until a test has deleted it.
inline void BeforeOpen(const std::string& name, bool forWriting) {
  std::error_code ignored;
  if (forWriting && Strikes("vanish", name)) std::filesystem::remove(name, ignored);
  if (Strikes("pause", name, true)) {
    const std::string marker = name + ".pause";
    std::ofstream(marker).close();
    for (int wait = 0; wait < 1000 && std::filesystem::exists(marker, ignored); ++wait) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
}

}  // namespace orvanex::host::faults
