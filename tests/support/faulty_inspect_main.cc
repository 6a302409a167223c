// The test build of the inspect tool: the tool over a host that fails on
// demand (see support/faulty_host.h).

#include <string>
#include <vector>

#include "inspect/inspect.h"
#include "support/faulty_host.h"

int main(int argc, char* argv[]) {
  const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  return orvanex::testing::RunOverFaultyHost(
      "orvanex-inspect",
      [&](const orvanex::host::Context& cx) { return orvanex::inspect::RunInspect(cx, args); });
}
