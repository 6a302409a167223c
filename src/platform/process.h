// Child processes, for the bridge: a program started with an argument list
// (never through a shell) in a given folder, its standard output going into a
// file, and the wait for its end.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace orvanex::host {

/// A started child process (POSIX: its process id; Windows: its handle).
struct Child {
  std::intptr_t Handle = -1;
  bool IsRunning() const { return Handle != -1; }
};

/// Starts the program at the host path `program` with `arguments` (argv[1]
/// on), in the host folder `folder`, with this process's environment; its
/// standard output goes into the host file `outputPath`, created anew, its
/// standard error is this process's. A child that is not running, with the
/// reason in `why`, when it could not be started.
Child StartProgram(const std::string& program, const std::vector<std::string>& arguments,
                   const std::string& folder, const std::string& outputPath, std::string& why);

/// The exit code of `child` once it has ended (the child is then done with:
/// no longer running); none while it runs. A child ended by a signal gives
/// 128 and the signal's number.
std::optional<int> ChildEnded(Child& child);

/// Sets the environment string `name` to `value` for this process and the
/// children it starts from now on. True when done.
bool SetEnvironmentValue(const std::string& name, const std::string& value);

/// The host path of the program `name` in the folder of the running
/// executable (with ".exe" on Windows), or the empty text when that folder
/// cannot be had.
std::string ProgramBesideThisOne(const std::string& name);

}  // namespace orvanex::host
