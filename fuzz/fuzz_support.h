// What every fuzz target needs: a run of its own for each input, on a host
// kept in memory (no disk, no console), and a way to stop on a broken
// property.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/host.h"
#include "support/memory_host.h"

namespace orvanex::fuzz {

namespace detail {
// Made before the context that refers to them.
struct OwnMemoryHost {
  OwnMemoryHost() : Said(Files) {}
  testing::MemoryHost Files;
  host::Diagnostics Said;
};
}  // namespace detail

/// A fresh in-memory host with diagnostics of its own, and the context over
/// them: each input is a run of its own, and nothing one wrote or said is
/// kept for the next. Its current folder is /work, so that a relative DOS
/// name "WORK\F.MSG" is the host path "/work/WORK/F.MSG".
class MemoryRun : private detail::OwnMemoryHost, public host::Context {
 public:
  MemoryRun() : host::Context{Files, Said} {}
  MemoryRun(const MemoryRun&) = delete;
  MemoryRun& operator=(const MemoryRun&) = delete;

  /// Puts a file holding `bytes` at `path` under the current folder.
  void Put(std::string_view path, std::string_view bytes) { Files.Put(Here(path), bytes); }
  /// The bytes of the file at `path` under the current folder; the empty
  /// text when no file is there.
  std::string Get(std::string_view path) const { return Files.Get(Here(path)).value_or(""); }
  /// True when a file or folder is at `path` under the current folder.
  bool Exists(std::string_view path) const { return Files.Exists(Here(path)); }

 private:
  static std::string Here(std::string_view path) { return "/work/" + std::string(path); }
};

/// Stops the run with a message: a broken property counts as a crash.
[[noreturn]] inline void Broken(const char* what) {
  std::fprintf(stderr, "property broken: %s\n", what);
  std::abort();
}

}  // namespace orvanex::fuzz
