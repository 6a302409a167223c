// Orvanex: the QWK conference door for PCBoard 15.0.

#include "platform/host.h"
#include "run/run.h"

int main(int argc, char* argv[]) {
  orvanex::host::Host& system = orvanex::host::SystemHost();
  orvanex::host::Diagnostics diagnostics(system);
  const orvanex::host::Session session(system, diagnostics);
  const int code =
      orvanex::Run(orvanex::host::CommandTail(argc, argv), orvanex::host::ExecutablePath());
  orvanex::host::FlushConsole();
  return code;
}
