// A context for a test's own calls into the program's code: the system's host,
// with diagnostics of the test's own, so that what one test said (and the
// once-a-run memory of it) is never kept for the next.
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
class SystemContext : private detail::OwnDiagnostics, public host::Context {
 public:
  explicit SystemContext(host::Host& system = host::SystemHost(),
                         std::string_view programName = "orvanex")
      : detail::OwnDiagnostics(system, programName), host::Context{system, Said} {}
  SystemContext(const SystemContext&) = delete;
  SystemContext& operator=(const SystemContext&) = delete;
};

}  // namespace orvanex::testing
