// The test build of the door: the program over a host that fails on demand
// (see support/faulty_host.h).

#include "platform/host.h"
#include "run/run.h"
#include "support/faulty_host.h"

int main(int argc, char* argv[]) {
  namespace host = orvanex::host;
  return orvanex::testing::RunOverFaultyHost("orvanex", [&](const host::Context& cx) {
    return orvanex::Run(cx, host::CommandTail(argc, argv), host::ExecutablePath(cx));
  });
}
