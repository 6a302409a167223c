// orvanex-bridge: runs the door for the boards whose DOS emulators cannot
// start a host program. ORVANEX.COM, the board's door, writes requests into a
// folder that the emulator mounts; the bridge serves them.

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bridge/protocol.h"
#include "bridge/serve.h"
#include "platform/bridge_host.h"
#include "platform/host.h"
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

// The drives the doors' ORVANEX_DRIVE_X variables map, "C: /srv/bbs/c", in
// letter order.
std::vector<std::string> MappedDrives(const orvanex::host::Context& cx) {
  std::vector<std::string> drives;
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    const std::optional<std::string> folder =
        orvanex::host::EnvironmentValue(cx, orvanex::host::DriveVariable(letter));
    if (folder && !folder->empty()) drives.push_back(std::string(1, letter) + ": " + *folder);
  }
  return drives;
}

// Makes, renames and deletes a file of its own in the queue folder: the
// queue is of no use to a bridge that cannot. Why not, or the empty text.
std::string QueueRefusal(const orvanex::host::Context& cx, orvanex::host::BridgeHost& system,
                         const orvanex::host::HeldFolder& queue) {
  using namespace orvanex::host;
  constexpr std::string_view kTry = "BRIDGE.TRY";
  constexpr std::string_view kTried = "BRIDGE.TRD";
  // Leftovers of an earlier try; one that cannot go makes a step below fail,
  // which is said.
  (void)system.DeleteHeld(queue, kTry);
  (void)system.DeleteHeld(queue, kTried);
  if (const Status made = system.WriteNewFile(queue, kTry, "orvanex-bridge\n"); !made) {
    return "cannot create a file in it: " + ErrorText(cx, made.Error);
  }
  if (const Status renamed = system.RenameHeld(queue, kTry, kTried, true); !renamed) {
    (void)system.DeleteHeld(queue, kTry);  // best effort: the rename's failure is said
    return "cannot rename a file in it: " + ErrorText(cx, renamed.Error);
  }
  if (const Status deleted = system.DeleteHeld(queue, kTried); !deleted) {
    return "cannot delete a file in it: " + ErrorText(cx, deleted.Error);
  }
  return {};
}

// Ends the start with one line that says what is wrong.
int CannotServe(const orvanex::host::Context& cx, const std::string& why) {
  orvanex::host::Say(cx, why);
  return 1;
}

}  // namespace

int main(int argc, char* argv[]) {
  using namespace orvanex;
  host::Host& system = host::SystemHost();
  host::BridgeHost& bridgeHost = host::SystemBridgeHost();
  host::Diagnostics diagnostics(system, "orvanex-bridge");
  const host::Context cx{system, diagnostics};
  const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  if (args.size() == 1 && IsHelp(args[0])) {
    for (std::string_view line : kUsage) host::PrintHostLine(cx, line);
    host::FlushConsole(cx);
    return 0;
  }
  if (args.size() == 1 && args[0] == "--version") {
    host::PrintHostLine(cx, "orvanex-bridge (" + std::string(kVersion) + ")");
    host::FlushConsole(cx);
    return 0;
  }
  if (args.size() != 1 || args[0].empty() || args[0][0] == '-') {
    host::PrintDiagnostic(cx, std::string(kUsage[0]));
    return 2;
  }
  // Stops are caught, and a standard error gone away ends nothing, from
  // before the first line it may say.
  bridgeHost.CatchStopRequests();
  // The doors run in their nodes' folders: they get the log's absolute path,
  // so that they write the one log the bridge writes.
  if (const std::string log = OpenLogNamedByEnvironment(cx); !log.empty()) {
    bridgeHost.SetEnvironmentValue("ORVANEX_LOG", log);
  }
  bridge::Bridge bridge(bridgeHost);
  // The queue folder is the sysop's host path, used as it stands.
  const host::HostPath queuePath = host::AbsoluteHostPath(cx, host::HostPath(args[0]));
  const std::string& queue = queuePath.Text();
  if (const host::Status held = bridgeHost.HoldFolder(queuePath, bridge.Queue); !held) {
    return CannotServe(
        cx, "the queue folder " + queue + " cannot be used: " + host::ErrorText(cx, held.Error));
  }
  host::FileLock lock;
  const host::LockResult locked = bridgeHost.TakeLock(bridge.Queue, bridge::kBridgeLock, lock);
  if (locked.HeldByOther) {
    const host::SmallFile note = bridgeHost.ReadSmallFile(bridge.Queue, bridge::kBridgeLock, 200);
    std::string holder = note.Read() ? note.Bytes : std::string();
    holder.erase(std::remove_if(holder.begin(), holder.end(),
                                [](char c) { return static_cast<unsigned char>(c) < 0x20; }),
                 holder.end());
    return CannotServe(cx, "the queue folder " + queue + " is served by another bridge" +
                               (holder.empty() ? std::string() : " (" + holder + ")") +
                               "; this one does not start");
  }
  if (!locked.Taken()) {
    return CannotServe(
        cx,
        "cannot lock the queue folder " + queue + " (" + std::string(bridge::kBridgeLock) + ": " +
            (locked.Refusal.empty() ? host::ErrorText(cx, locked.Io.Error) : locked.Refusal) + ")");
  }
  // From here a start that cannot serve leaves no lock file behind.
  const auto cannot = [&](const std::string& why) {
    bridgeHost.DeleteLockFile(bridge.Queue, bridge::kBridgeLock, lock);
    return CannotServe(cx, why);
  };
  if (const std::string why = QueueRefusal(cx, bridgeHost, bridge.Queue); !why.empty()) {
    return cannot("the queue folder " + queue + " is of no use: " + why);
  }
  bridge.Door = bridgeHost.ProgramBesideThisOne(cx.System, "orvanex");
  if (bridge.Door.Empty() || !bridgeHost.IsRunnable(bridge.Door)) {
    return cannot("the door is not a program beside this one: " +
                  (bridge.Door.Empty() ? std::string("orvanex") : bridge.Door.Text()));
  }
  const std::vector<std::string> drives = MappedDrives(cx);
  if (drives.empty() && host::MapsDrives(cx)) {
    return cannot(
        "no drive is mapped: set ORVANEX_DRIVE_C (and one for each other drive of the board) "
        "to the host folder the emulator mounts as that drive");
  }
  if (const host::Status noted =
          bridgeHost.WriteLockNote(lock, "process " + std::to_string(bridgeHost.ProcessId()) +
                                             ", since " + system.LocalTimeNow() + "\n");
      !noted) {
    // The lock holds all the same; a second bridge cannot say whose it is.
    host::Say(cx, "cannot write who holds " + queue + "'s " + std::string(bridge::kBridgeLock) +
                      ": " + host::ErrorText(cx, noted.Error));
  }
  std::string mapped;
  for (const std::string& drive : drives) mapped += (mapped.empty() ? "" : ", ") + drive;
  host::Say(cx, "serving " + queue + " with the door " + bridge.Door.Text() +
                    (mapped.empty() ? std::string() : "; drives " + mapped) + "; at most " +
                    std::to_string(bridge.MaxDoors) + " doors at once");
  const int code = bridge::Serve(cx, bridge);
  bridgeHost.DeleteLockFile(bridge.Queue, bridge::kBridgeLock, lock);
  bridgeHost.StopDone();
  return code;
}
