// Child processes, for the bridge: a program started with an argument list
// (never through a shell) in a given folder, its standard output and
// standard error each going into a file that no name reaches (so that no one
// else can read, swap or grow it), and the wait for its end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/host.h"

namespace orvanex::host {

class Host;
class BridgeHost;

class FileLock;

/// A started child process and what it writes. Closing it (it going out of
/// scope) lets go of the files; it does not end the process.
class Child {
 public:
  Child() = default;
  Child(Child&& other) noexcept;
  Child& operator=(Child&& other) noexcept;
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;
  ~Child();

  bool IsRunning() const { return Handle != -1; }
  /// Lets go of its files (and on Windows of its process handle), through
  /// its Owner when it has one.
  void Close();
  /// Close for a child the system's StartProgram started.
  void CloseOnSystem();

  /// POSIX: its process id; Windows: its process handle.
  std::intptr_t Handle = -1;
  /// The files that its standard output and standard error go into.
  std::intptr_t Output = -1;
  std::intptr_t Errors = -1;
  /// POSIX: a pipe that comes to its end when the child ends, for the waits.
  std::intptr_t Ended = -1;
  /// The bridge host that started it, none when the system's StartProgram did.
  BridgeHost* Owner = nullptr;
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

/// The step at which a child could not be started.
enum class StartStep {
  OutputFiles,  // the files its output goes into could not be made
  Process,      // no process could be made for it
  EnterFolder,  // it could not enter its folder
  Redirect,     // its standard input, output and error could not be given it
  Run,          // the program could not be run
  RunInFolder,  // the program could not be run in its folder (where the system does both in one)
};

/// How a start went: the child, running; or the system's failure (`Io`) and
/// the step it failed at, the child not running.
struct [[nodiscard]] Started {
  Child Process;
  Status Io;
  StartStep FailedAt = StartStep::Run;
};

/// Starts the program at the host path `program` with `line`, in the host
/// folder `folder`, with this process's environment and no standard input.
/// It runs apart from this process: in a session and process group of its own
/// (POSIX) or without a console (Windows), so that no stop, hang-up or broken
/// pipe meant for this process reaches it. When `lock` is given, the child
/// holds that lock too until it ends.
Started StartProgram(const HostPath& program, const CommandLine& line, const HostPath& folder,
                     const FileLock* lock);

/// How a child ended.
struct ChildEnd {
  int Code = 0;    // its exit code; 128 and the signal's number for a signal
  int Signal = 0;  // the signal that ended it (POSIX), else 0
};

/// How `child` ended, once it has (the child is then done with: no longer
/// running, its files still there to read); none while it runs.
std::optional<ChildEnd> ChildEnded(Child& child);

/// What a child wrote into one of its files (`Child::Output` or
/// `Child::Errors`): at most `limit` bytes, and whether there were more; or
/// the system's error when it could not be read.
struct Captured {
  std::string Bytes;
  bool Cut = false;
};
Result<Captured> ReadCaptured(std::intptr_t file, std::size_t limit);

/// A key for the host folder `hostPath` that is the same for every name of
/// one folder: its device and inode (POSIX), its volume and file index
/// (Windows). When the folder cannot be looked at, its path made absolute,
/// through its links (POSIX), or without the dots and blanks Windows drops at
/// the end of a name, in one case (Windows).
std::string FolderKey(const HostPath& hostPath);

/// Sets the environment string `name` to `value` for this process and the
/// children it starts from now on. True when done.
bool SetEnvironmentValue(const std::string& name, const std::string& value);

/// The host path of the program `name` in the folder of the running
/// executable (with ".exe" on Windows), or the empty text when that folder
/// cannot be had.
HostPath ProgramBesideThisOne(Host& host, const std::string& name);

/// True when the host file `hostPath` is a program this process may run.
bool IsRunnable(const HostPath& hostPath);

/// This process's id, for what the bridge says of itself.
long ProcessId();

}  // namespace orvanex::host
