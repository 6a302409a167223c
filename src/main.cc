// Orvanex: the QWK conference door for PCBoard 15.0.

#include "platform/host.h"
#include "run/run.h"

int main(int argc, char* argv[]) {
  orvanex::host::Host& system = orvanex::host::SystemHost();
  orvanex::host::Diagnostics diagnostics(system);
  const orvanex::host::Context cx{system, diagnostics};
  const int code =
      orvanex::Run(cx, orvanex::host::CommandTail(argc, argv), orvanex::host::ExecutablePath(cx));
  // Comes after Run, so it covers the console output of the whole run; the exit code is already
  // settled by then.
  orvanex::host::FlushConsole(cx);
  return code;
}
