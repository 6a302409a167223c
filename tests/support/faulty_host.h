// A host that fails on demand: a wrapper around a real host that passes every
// call through, but for the faults it was given, and that can model what a
// power loss leaves on the disk. The test build of the program runs over it
// (faults named in ORVANEX_FAULTS), and tests can use it in their own process.
//
// Faults are written "kind:suffix[:count]", items separated by ";". An item
// acts on the host names ending in `suffix` (ignoring case), from its
// `count`-th matching call on (1 when not given):
//   shortwrite  a write stores half of what it was asked to
//   failcreate  creating the file fails
//   failrename  a rename onto the file fails
//   failsync    a sync of the file, or of the folder, fails
//   failread    a read of the file fails
//   failsize    asking for the file's size fails
//   failtime    asking for the file's time of change fails
//   vanish      the file is deleted just before it is opened for writing
//   pause       before the `count`-th open of the file (only that one), the
//               file `name`.pause is made and the program waits (up to ten
//               seconds) until it is gone, so a test can act at that moment
//   powerloss   "powerloss::N": the N-th call that changes the disk (create,
//               write, set time, sync, rename, delete, folder sync) does not
//               happen; instead every file the run touched is set to what a
//               power loss leaves, and the host's `PowerLost` action runs (the
//               test build of the program ends at once with exit code 99). A
//               run that ends before its N-th call is given the same
//               treatment by EndRun, so a test sees what its end left.
// What a power loss leaves: each file's bytes as at its last sync, followed
// through renames (a file that existed before the run counts as synced as it
// was), under the names its folder held at its last folder sync (a file that
// existed before the run counts as named so; on Windows a rename, written
// through, counts as a folder sync).
//
// A trace file, when named, gets a line for every call that changes the disk:
// "create PATH", "write PATH", "settime PATH", "sync PATH", "rename FROM TO",
// "delete PATH", "syncfolder FOLDER", with absolute host paths.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/host.h"
#include "platform/host_wrapper.h"

namespace orvanex::testing {

struct Fault {
  std::string Kind;
  std::string Suffix;
  int From = 1;
  int Seen = 0;
};

/// The faults of `text`; none, with the reason in `why`, when an item is not
/// "kind:suffix[:count]" of a known kind with a count of at least 1.
std::optional<std::vector<Fault>> ParseFaults(std::string_view text, std::string& why);

class FaultyHost final : public host::HostWrapper {
 public:
  /// `powerLost` runs when the power-loss call strikes, after the disk was set
  /// as the loss leaves it; it must not return to the program's code (it ends
  /// the process, or throws).
  FaultyHost(host::Host& inner, std::vector<Fault> faults, std::string tracePath,
             std::function<void()> powerLost);

  /// At the end of a run: a power loss asked for that did not strike leaves
  /// what it would after the run's last call.
  void EndRun();

  // The calls where faults strike or the disk model looks on; every other
  // call passes through as HostWrapper gives it.
  host::File Open(host::DosName dosName, host::OpenMode mode) override;
  host::File OpenHostPathForReading(const host::HostPath& hostPath) override;
  host::Status Close(host::File& file) override;
  host::IoResult ReadAt(const host::File& file, std::int64_t offset, void* buffer,
                        std::size_t size) override;
  host::IoResult FileSize(const host::File& file) override;
  host::StampResult GetFileStamp(const host::File& file) override;
  host::IoResult WriteAt(const host::File& file, std::int64_t offset, const void* data,
                         std::size_t size) override;
  host::CopyResult CopyContents(const host::File& from, const host::File& to) override;
  host::Status SetFileStamp(const host::File& file, const host::FileStamp& stamp) override;
  host::Status SyncFile(const host::File& file) override;
  host::Status SyncFolderOf(host::DosName dosName) override;
  host::Status DeleteFile(host::DosName dosName) override;
  host::Status ReplaceFile(host::DosName from, host::DosName to) override;

 private:
  // What the disk holds as the program sees it, and as a power loss leaves it.
  struct DiskModel {
    bool Active = false;                   // a power loss is asked for
    long Strike = 0;                       // the call that does not happen
    long Calls = 0;                        // calls that changed the disk so far
    bool Ended = false;                    // the loss has been applied
    std::vector<std::string> Synced;       // each file's bytes as at its last sync
    std::map<std::string, int> Current;    // name -> file, as the program sees them
    std::map<std::string, int> Durable;    // name -> file, as on the disk
    std::set<std::string> Touched;         // every name the run touched
    std::map<std::intptr_t, int> Handles;  // open handle -> file
  };

  bool Strikes(std::string_view kind, const std::string& name, bool once = false);
  void BeforeOpen(const std::string& name, bool forWriting);
  void NoteOpen(const host::File& file, bool forWriting, bool created);
  void Track(const std::string& key);
  void BeforeChange(const std::string& kind, const std::string& key, const std::string& other = {});
  std::string KeyOfHandle(std::intptr_t handle) const;
  void AfterFolderSync(const std::string& folderKey);
  void ApplyPowerLoss();
  std::string FolderKeyOf(host::DosName dosName);

  std::vector<Fault> faults_;
  std::string trace_path_;
  std::function<void()> power_lost_;
  DiskModel disk_;
  std::map<std::intptr_t, std::string> open_names_;  // open handle -> host name
  std::set<std::intptr_t> closed_by_loss_;
};

/// Runs `run` (a program's run) over the system's host wrapped to fail as
/// ORVANEX_FAULTS says, tracing into ORVANEX_TRACE, with diagnostics under
/// `programName`, and gives its exit code. A fault it does not know ends it
/// with exit code 2 before anything is done; a power loss ends the process at
/// once with exit code 99.
int RunOverFaultyHost(std::string_view programName,
                      const std::function<int(const host::Context&)>& run);

/// A host path as the disk model keys it: absolute and normal, without a final
/// separator (folded to lower case on Windows, whose names ignore case).
std::string DiskKey(const std::string& path);

}  // namespace orvanex::testing
