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

/// What a child is started with. POSIX gives it `Words` (argv[1] on). On
/// Windows a program reads its command line as one text: there it is the
/// program's quoted path followed by `Tail` verbatim when there is one (as a
/// DOS command tail, its leading blank included), else by the words quoted as
/// the C runtime splits them.
struct CommandLine {
  std::vector<std::string> Words;
  std::optional<std::string> Tail;
};

/// Starts the program at the host path `program` with `line`, in the host
/// folder `folder`, with this process's environment, in a process group of
/// its own (a stop meant for this process's group does not reach it); its
/// standard output goes into the host file `outputPath`, created anew, its
/// standard error is this process's. A child that is not running, with the
/// reason in `why`, when it could not be started.
Child StartProgram(const std::string& program, const CommandLine& line, const std::string& folder,
                   const std::string& outputPath, std::string& why);

/// The exit code of `child` once it has ended (the child is then done with:
/// no longer running); none while it runs. A child ended by a signal gives
/// 128 and the signal's number.
std::optional<int> ChildEnded(Child& child);

/// A key for the host folder `hostPath` that is the same for every name of
/// one folder that the system would take as the same: absolute, through its
/// links (POSIX); absolute, without the dots and blanks Windows drops at the
/// end of a name, in one case (Windows). The path itself when it cannot be had.
std::string FolderKey(const std::string& hostPath);

/// Sets the environment string `name` to `value` for this process and the
/// children it starts from now on. True when done.
bool SetEnvironmentValue(const std::string& name, const std::string& value);

/// The host path of the program `name` in the folder of the running
/// executable (with ".exe" on Windows), or the empty text when that folder
/// cannot be had.
std::string ProgramBesideThisOne(const std::string& name);

}  // namespace orvanex::host
