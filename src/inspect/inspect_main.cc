// orvanex-inspect: the board's files as Orvanex reads them.

#include <string>
#include <vector>

#include "inspect/inspect.h"
#include "platform/host.h"

int main(int argc, char* argv[]) {
  orvanex::host::Host& system = orvanex::host::SystemHost();
  // The host layer's own lines on standard error name this program.
  orvanex::host::Diagnostics diagnostics(system, "orvanex-inspect");
  const orvanex::host::Context cx{system, diagnostics};
  const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  const int code = orvanex::inspect::RunInspect(cx, args);
  orvanex::host::FlushConsole(cx);
  return code;
}
