// The test build of the door: the program over a host that fails on demand,
// the faults named in ORVANEX_FAULTS and the trace file in ORVANEX_TRACE
// (see support/faulty_host.h). A fault it does not know ends it with exit
// code 2 before anything is done; a power loss ends it with exit code 99.

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/host.h"
#include "run/run.h"
#include "support/faulty_host.h"

int main(int argc, char* argv[]) {
  namespace host = orvanex::host;
  host::Host& system = host::SystemHost();
  std::string why;
  auto faults =
      orvanex::testing::ParseFaults(system.EnvironmentValue("ORVANEX_FAULTS").value_or(""), why);
  if (!faults) {
    std::fprintf(stderr, "orvanex-faulty: ORVANEX_FAULTS: %s\n", why.c_str());
    return 2;
  }
  orvanex::testing::FaultyHost faulty(system, std::move(*faults),
                                      system.EnvironmentValue("ORVANEX_TRACE").value_or(""), [] {
                                        std::fflush(stdout);
                                        std::fflush(stderr);
                                        std::_Exit(99);
                                      });
  host::Diagnostics diagnostics(faulty);
  int code;
  {
    const host::Session session(faulty, diagnostics);
    code = orvanex::Run(host::CommandTail(argc, argv), host::ExecutablePath());
    host::FlushConsole();
  }
  faulty.EndRun();
  return code;
}
