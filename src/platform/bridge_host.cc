// The system's bridge host: the calls of process.h, folder_watch.h and
// queue_folder.h, as each system builds them.

#include "platform/bridge_host.h"

namespace orvanex::host {

namespace {

// Gives the bridge the real system behind the BridgeHost interface: the calls go straight to the
// function of the same name in namespace host, with their arguments unchanged and the result
// handed back as it came. Only the closing calls differ, since they go to the handle's own
// CloseOnSystem or ReleaseOnSystem. The class has no fields, so whatever lasts between two calls
// is in the caller's handles or behind the host functions. Callers reach it through
// SystemBridgeHost, as the class itself is local to this code.
class SystemBridge final : public BridgeHost {
 public:
  Status HoldFolder(const HostPath& path, HeldFolder& folder) override {
    // The host:: is needed here and in the calls below: without it the name would find this member
    // first, and the call would run into itself without end.
    return host::HoldFolder(path, folder);
  }
  FolderStanding StandingOf(const HeldFolder& folder) override { return host::StandingOf(folder); }
  Result<Entry> LookAt(const HeldFolder& folder, std::string_view name) override {
    return host::LookAt(folder, name);
  }
  Result<std::vector<std::string>> ListHeld(const HeldFolder& folder,
                                            bool (*keep)(std::string_view name),
                                            std::size_t limit) override {
    // keep is a plain function pointer, so a lambda that captures something does not fit.
    return host::ListHeld(folder, keep, limit);
  }
  SmallFile ReadSmallFile(const HeldFolder& folder, std::string_view name,
                          std::size_t limit) override {
    return host::ReadSmallFile(folder, name, limit);
  }
  Status RenameHeld(const HeldFolder& folder, std::string_view from, std::string_view to,
                    bool replace) override {
    return host::RenameHeld(folder, from, to, replace);
  }
  Status DeleteHeld(const HeldFolder& folder, std::string_view name) override {
    return host::DeleteHeld(folder, name);
  }
  Status SyncHeld(const HeldFolder& folder) override { return host::SyncHeld(folder); }
  Status WriteNewFile(const HeldFolder& folder, std::string_view name,
                      std::string_view bytes) override {
    return host::WriteNewFile(folder, name, bytes);
  }
  LockResult TakeLock(const HeldFolder& folder, std::string_view name, FileLock& lock) override {
    return host::TakeLock(folder, name, lock);
  }
  LockResult TakeNodeLock(const HeldFolder& folder, const HostPath& nodeFolder,
                          std::string_view name, FileLock& lock) override {
    return host::TakeNodeLock(folder, nodeFolder, name, lock);
  }
  void DeleteLockFile(const HeldFolder& folder, std::string_view name, FileLock& lock) override {
    host::DeleteLockFile(folder, name, lock);
  }
  Status WriteLockNote(const FileLock& lock, std::string_view text) override {
    return host::WriteLockNote(lock, text);
  }

  Status IsHostFolder(const HostPath& hostPath) override { return host::IsHostFolder(hostPath); }
  std::string FolderKey(const HostPath& hostPath) override { return host::FolderKey(hostPath); }

  Started StartProgram(const HostPath& program, const CommandLine& line, const HostPath& folder,
                       const FileLock* lock) override {
    return host::StartProgram(program, line, folder, lock);
  }
  std::optional<ChildEnd> ChildEnded(Child& child) override { return host::ChildEnded(child); }
  Result<Captured> ReadCaptured(std::intptr_t file, std::size_t limit) override {
    return host::ReadCaptured(file, limit);
  }
  bool SetEnvironmentValue(const std::string& name, const std::string& value) override {
    return host::SetEnvironmentValue(name, value);
  }
  HostPath ProgramBesideThisOne(Host& host, const std::string& name) override {
    // The parameter named host does not hide the namespace, because a name before :: is looked up
    // among namespaces and types only.
    return host::ProgramBesideThisOne(host, name);
  }
  bool IsRunnable(const HostPath& hostPath) override { return host::IsRunnable(hostPath); }
  long ProcessId() override { return host::ProcessId(); }

  Status WatchFolder(FolderWatch& watch, const HostPath& folder) override {
    return host::WatchFolder(watch, folder);
  }
  bool IsWatchedBySystem(const FolderWatch& watch) override {
    return host::IsWatchedBySystem(watch);
  }
  void WaitForChange(const FolderWatch& watch, int milliseconds,
                     const std::vector<std::intptr_t>& ends) override {
    host::WaitForChange(watch, milliseconds, ends);
  }
  void WaitForEnds(const std::vector<std::intptr_t>& ends, int milliseconds) override {
    host::WaitForEnds(ends, milliseconds);
  }
  std::int64_t MonotonicMilliseconds() override { return host::MonotonicMilliseconds(); }
  void CatchStopRequests() override { host::CatchStopRequests(); }
  bool StopRequested() override { return host::StopRequested(); }
  void StopDone() override { host::StopDone(); }

  // The system's calls give their handles no Owner: these close such a
  // handle all the same, should one be handed here.
  void Close(HeldFolder& folder) override { folder.CloseOnSystem(); }
  // Must not call the handle's own Release, which goes to its Owner: with this object as Owner it
  // would come back here without end.
  void Release(FileLock& lock) override { lock.ReleaseOnSystem(); }
  void Close(Child& child) override { child.CloseOnSystem(); }
  void Close(FolderWatch& watch) override { watch.CloseOnSystem(); }
};

}  // namespace

BridgeHost& SystemBridgeHost() {
  // Built at the first call and kept until the program ends, so callers share one object and must
  // not delete it. The language builds it once even when several threads make the first call
  // together.
  static SystemBridge bridge;
  return bridge;
}

}  // namespace orvanex::host
