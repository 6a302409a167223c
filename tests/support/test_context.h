// A context for a test's own calls into the program's code: a host (the
// system's, or the test's own, such as a MemoryHost) with diagnostics of the
// test's own, so that what one test said (and the once-a-run memory of it) is
// never kept for the next.
#pragma once

#include <string_view>

#include "platform/host.h"

namespace orvanex::testing {

namespace detail {
// Made before the context that refers to it.
struct OwnDiagnostics {
  explicit OwnDiagnostics(host::Host& system, std::string_view programName)
      : Said(system, programName) {}
  host::Diagnostics Said;
};
}  // namespace detail

/// A `host::Context` over `system` (the system's host unless given) that owns
/// its diagnostics.
class TestContext : private detail::OwnDiagnostics, public host::Context {
 public:
  explicit TestContext(host::Host& system = host::SystemHost(),
                       std::string_view programName = "orvanex")
      : detail::OwnDiagnostics(system, programName), host::Context{system, Said} {}
  TestContext(const TestContext&) = delete;
  TestContext& operator=(const TestContext&) = delete;
};

}  // namespace orvanex::testing
