// orvanex-bridge: runs the door for the boards whose DOS emulators cannot
// start a host program. ORVANEX.COM, the board's door, writes requests into a
// folder that the emulator mounts; the bridge serves them.

#include <string>
#include <string_view>
#include <vector>

#include "bridge/serve.h"
#include "platform/folder_watch.h"
#include "platform/host.h"
#include "platform/process.h"
#include "settings/log_setting.h"
#include "util/version.h"

namespace {

constexpr std::string_view kUsage[] = {
    "usage: orvanex-bridge QUEUE-FOLDER",
    "       orvanex-bridge --help | --version",
    "",
    "Serves the requests that ORVANEX.COM, run by the board in a DOS emulator,",
    "writes into QUEUE-FOLDER (a host folder that the emulator mounts as a DOS",
    "drive, named to ORVANEX.COM by SET ORVANEX_QUEUE=...). For each it runs the",
    "orvanex beside this program with the request's command tail, in the host",
    "folder that the request's node folder maps to, and answers with its console.",
    "Several nodes are served at once, one request per node at a time.",
    "",
    "The door gets this program's environment: ORVANEX_CFG, ORVANEX_LOG and the",
    "ORVANEX_DRIVE_X variables that map the board's drives to host folders.",
    "Refused requests are said on standard error and in the log (ORVANEX_LOG).",
    "It runs until SIGTERM or SIGINT (Ctrl-C), letting running doors end first.",
};

bool IsHelp(std::string_view arg) { return arg == "--help" || arg == "-h" || arg == "/?"; }

}  // namespace

int main(int argc, char* argv[]) {
  using namespace orvanex;
  host::Host& system = host::SystemHost();
  host::Diagnostics diagnostics(system, "orvanex-bridge");
  const host::Session session(system, diagnostics);
  const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  if (args.size() == 1 && IsHelp(args[0])) {
    for (std::string_view line : kUsage) host::PrintHostLine(line);
    host::FlushConsole();
    return 0;
  }
  if (args.size() == 1 && args[0] == "--version") {
    host::PrintHostLine("orvanex-bridge (" + std::string(kVersion) + ")");
    host::FlushConsole();
    return 0;
  }
  if (args.size() != 1 || args[0].empty() || args[0][0] == '-') {
    host::PrintDiagnostic(std::string(kUsage[0]));
    return 2;
  }
  // The doors run in their nodes' folders: they get the log's absolute path,
  // so that they write the one log the bridge writes.
  if (const std::string log = OpenLogNamedByEnvironment(); !log.empty()) {
    host::SetEnvironmentValue("ORVANEX_LOG", log);
  }
  bridge::Bridge bridge;
  bridge.Queue = host::AbsoluteHostPath(args[0]);
  bridge.Door = host::ProgramBesideThisOne("orvanex");
  if (bridge.Door.empty() || !host::CanOpenForReading(bridge.Door)) {
    host::PrintDiagnostic("orvanex-bridge: the door is not beside this program: " +
                          (bridge.Door.empty() ? std::string("orvanex") : bridge.Door));
    return 1;
  }
  host::CatchStopRequests();
  return bridge::Serve(bridge);
}
