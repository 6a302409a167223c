// For a fuzz target that means to test the real host (the bridge's queue
// folder, with its links, FIFOs and processes): a scratch folder of its own as
// the current folder, real files written and read back, a quiet console, and
// a context over the system's host.
#pragma once

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/host.h"

namespace orvanex::fuzz {

/// While it lives, a scratch folder of the process's own is the current
/// folder; the folder of the fuzzer (which names its corpus relative to it)
/// comes back at the end of each input. The program's console goes to
/// /dev/null.
class ScratchFolder {
 public:
  ScratchFolder() {
    // One folder for the whole run, under TMPDIR (which scripts/fuzz.sh
    // points at a folder of its own), removed when the run ends.
    static const std::string folder = [] {
      const char* tmp = std::getenv("TMPDIR");
      std::string pattern =
          std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/orvanex-fuzz-XXXXXX";
      if (::mkdtemp(pattern.data()) == nullptr) std::abort();
      if (std::freopen("/dev/null", "w", stdout) == nullptr) std::abort();
      return pattern;
    }();
    static const bool cleanup = [] {
      return std::atexit([] {
               std::error_code ignored;
               std::filesystem::remove_all(folder, ignored);
             }) == 0;
    }();
    (void)cleanup;
    if (::getcwd(previous_, sizeof previous_) == nullptr || ::chdir(folder.c_str()) != 0)
      std::abort();
  }
  ~ScratchFolder() {
    if (::chdir(previous_) != 0) std::abort();
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

 private:
  char previous_[4096] = {};
};

namespace detail {
// Made before the context that refers to it.
struct OwnDiagnostics {
  OwnDiagnostics() : Said(host::SystemHost()) {}
  host::Diagnostics Said;
};
}  // namespace detail

/// A context over the system's host with diagnostics of its own: each input
/// is a run of its own, and nothing one said is kept for the next.
class RunContext : private detail::OwnDiagnostics, public host::Context {
 public:
  RunContext() : host::Context{host::SystemHost(), Said} {}
  RunContext(const RunContext&) = delete;
  RunContext& operator=(const RunContext&) = delete;
};

inline void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace orvanex::fuzz
