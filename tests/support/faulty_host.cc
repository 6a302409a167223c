/*
 * Passes calls to a real host, makes chosen ones fail, and models what a power loss would leave on
 * the disk. Where the model follows a change, BeforeChange traces and counts it first, then a
 * fault may stop it, and only a call that succeeds on the inner host updates the model. The model
 * numbers files: Synced holds bytes by number, Current maps names to numbers as the program sees
 * them, and Durable does so as the disk would keep them. ApplyPowerLoss rewrites the touched names
 * from Durable and Synced, either at the chosen call or from EndRun.
 */
#include "support/faulty_host.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "platform/padding.h"
#include "util/text.h"

namespace orvanex::testing {
namespace {

// The host name the inner host maps a DOS name to, as the text the disk
// model keys its files by.
std::optional<std::string> TextOf(const std::optional<host::HostPath>& name) {
  // Without a host name there is nothing to match or track, so the callers pass such a call
  // straight on and the inner host gives its own answer.
  if (!name) return std::nullopt;
  return name->Text();
}

#ifdef _WIN32
constexpr int kInjectedError = 29;      // ERROR_WRITE_FAULT
constexpr int kInjectedReadError = 30;  // ERROR_READ_FAULT
// Decides when a rename becomes durable in the model: at once in ReplaceFile when true, otherwise
// only at the next successful SyncFolderOf.
constexpr bool kRenamesWriteThrough = true;
#else
constexpr int kInjectedError = EIO;
constexpr int kInjectedReadError = EIO;
constexpr bool kRenamesWriteThrough = false;
#endif

// ParseFaults refuses a kind that is not listed here, so a new fault needs an entry as well as the
// code that acts on it.
const char* const kKinds[] = {"shortwrite", "failcreate", "failrename", "failsync", "failread",
                              "failsize",   "failtime",   "vanish",     "pause",    "powerloss"};

std::string FolderKey(const std::string& key) {
  // Relies on DiskKey having cut the final separator: /tmp/a/b gives /tmp/a, while /tmp/a/b/ would
  // give /tmp/a/b.
  return std::filesystem::path(key).parent_path().string();
}

std::string ReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool EndsWithIgnoringCase(const std::string& name, const std::string& suffix) {
  // The length test keeps the subtraction from wrapping below zero. An empty suffix matches every
  // name.
  return name.size() >= suffix.size() &&
         EqualIgnoringAsciiCase(std::string_view(name).substr(name.size() - suffix.size()), suffix);
}

bool Creates(host::OpenMode mode) {
  // OpenOrMake counts as creating even when the file is already there.
  return mode == host::OpenMode::OpenOrMake || mode == host::OpenMode::Create;
}

}  // namespace

std::string DiskKey(const std::string& path) {
  std::error_code ignored;
  // Works on the text of the path, so it also serves files that do not exist: /tmp/x/../n/A/
  // becomes /tmp/n/A. Links are not resolved.
  std::string key = std::filesystem::absolute(path, ignored).lexically_normal().string();
  while (key.size() > 1 && (key.back() == '/' || key.back() == '\\')) key.pop_back();
#ifdef _WIN32
  for (char& c : key) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
#endif
  return key;
}

std::optional<std::vector<Fault>> ParseFaults(std::string_view text, std::string& why) {
  std::vector<Fault> parsed;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find(';', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string item(text.substr(start, end - start));
    start = end + 1;
    // Empty items are skipped, so an empty text gives an empty list of faults and not an error.
    if (item.empty()) continue;
    const std::size_t colon = item.find(':');
    Fault fault{item.substr(0, colon), colon == std::string::npos ? "" : item.substr(colon + 1)};
    bool known = false;
    for (const char* kind : kKinds) known = known || fault.Kind == kind;
    if (colon == std::string::npos || !known) {
      why = "unknown fault \"" + item + "\"";
      return std::nullopt;
    }
    // The second colon starts the count. For "powerloss::12" the rest after the kind is ":12", so
    // the suffix becomes empty and From becomes 12.
    const std::size_t count = fault.Suffix.find(':');
    if (count != std::string::npos) {
      const std::string number = fault.Suffix.substr(count + 1);
      fault.From = std::atoi(number.c_str());
      fault.Suffix.resize(count);
      // atoi reads "2x" as 2, so the digits are checked as well; an empty count reads as 0 and is
      // refused.
      if (fault.From < 1 || number.find_first_not_of("0123456789") != std::string::npos) {
        why = "the count of fault \"" + item + "\" is not a number from 1 on";
        return std::nullopt;
      }
    }
    parsed.push_back(fault);
  }
  return parsed;
}

FaultyHost::FaultyHost(host::Host& inner, std::vector<Fault> faults, std::string tracePath,
                       std::function<void()> powerLost)
    : HostWrapper(inner),
      faults_(std::move(faults)),
      trace_path_(std::move(tracePath)),
      power_lost_(std::move(powerLost)) {
  for (const Fault& fault : faults_) {
    if (fault.Kind == "powerloss") {
      disk_.Active = true;
      // For a power loss, From is the number of the disk change that strikes, 1 when no count was
      // given. With several such items the last one holds.
      disk_.Strike = fault.From;
    }
  }
}

void FaultyHost::EndRun() {
  // Does nothing more if the loss has already struck, since ApplyPowerLoss acts only once.
  if (disk_.Active) ApplyPowerLoss();
}

// Asking also counts, so a host call must ask only once for a kind. With From 2, three matching
// calls give no, yes, yes; with `once` they give no, yes, no.
bool FaultyHost::Strikes(std::string_view kind, const std::string& name, bool once) {
  bool strikes = false;
  for (Fault& fault : faults_) {
    if (fault.Kind != kind || !EndsWithIgnoringCase(name, fault.Suffix)) continue;
    // The loop does not stop at the first hit, because every matching fault has to keep its own
    // count.
    ++fault.Seen;
    strikes = strikes || (once ? fault.Seen == fault.From : fault.Seen >= fault.From);
  }
  return strikes;
}

void FaultyHost::BeforeOpen(const std::string& name, bool forWriting) {
  std::error_code ignored;
  // forWriting is tested first, so opens for reading do not use up the count of a vanish fault.
  if (forWriting && Strikes("vanish", name)) std::filesystem::remove(name, ignored);
  if (Strikes("pause", name, true)) {
    const std::string marker = name + ".pause";
    std::ofstream(marker).close();
    // 1000 waits of 10 ms make the limit of ten seconds; after that the open goes ahead even if
    // the marker is still there.
    for (int wait = 0; wait < 1000 && std::filesystem::exists(marker, ignored); ++wait) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
}

// Starts following `key`: a file that exists counts as synced and named as it is.
void FaultyHost::Track(const std::string& key) {
  // Only the first touch records the file. A later one would take bytes the run itself wrote for
  // bytes that were on the disk before, which is also why callers must track a name before they
  // change it.
  if (!disk_.Touched.insert(key).second) return;
  std::error_code ignored;
  // A name without a file is kept in Touched alone. Having no Durable entry, it is removed by a
  // power loss.
  if (!std::filesystem::is_regular_file(key, ignored)) return;
  disk_.Synced.push_back(ReadWhole(key));
  const int file = static_cast<int>(disk_.Synced.size()) - 1;
  disk_.Current[key] = file;
  disk_.Durable[key] = file;
}

void FaultyHost::NoteOpen(const host::File& file, bool forWriting, bool created) {
  open_names_[file.Handle] = file.Path.Text();
  // The system may hand out a handle number again, so the file an earlier open had under it is
  // forgotten first.
  disk_.Handles.erase(file.Handle);
  if (!forWriting) return;
  const std::string key = DiskKey(file.Path.Text());
  // Open has already tracked the names it may create; for other writing modes this is the first
  // look at the file.
  Track(key);
  // A file already known keeps its number, so its last synced bytes stay on record even if this
  // open empties it.
  auto current = disk_.Current.find(key);
  if (current == disk_.Current.end() && created) {
    disk_.Synced.emplace_back();  // a new file holds nothing until it is synced
    // Only Current learns the new name. Until a folder sync copies it to Durable, a power loss
    // removes the file.
    current = disk_.Current.emplace(key, static_cast<int>(disk_.Synced.size()) - 1).first;
  }
  if (current != disk_.Current.end()) disk_.Handles[file.Handle] = current->second;
}

// Every call that changes the disk comes here first: it is traced and
// counted, and the power loss strikes at its call.
void FaultyHost::BeforeChange(const std::string& kind, const std::string& key,
                              const std::string& other) {
  // The trace is opened and closed for each line, so it is complete even when the process ends
  // abruptly. Lines are written where calls are counted, so in a fresh trace line N shows which
  // call powerloss::N would strike.
  if (!trace_path_.empty()) {
    std::ofstream(trace_path_, std::ios::binary | std::ios::app)
        << kind << ' ' << key << (other.empty() ? "" : " " + other) << '\n';
  }
  if (!disk_.Active || disk_.Ended) return;
  // With Strike 3 the first two changes go through. The third never reaches the inner host,
  // because power_lost_ does not return to the caller.
  if (++disk_.Calls == disk_.Strike) {
    ApplyPowerLoss();
    Inner().FlushOutput();
    power_lost_();
  }
}

std::string FaultyHost::KeyOfHandle(std::intptr_t handle) const {
  const auto file = disk_.Handles.find(handle);
  // Searches by file number because an open file may have been renamed: opened as A.TMP and moved
  // to A.DAT, it gives the key of A.DAT. A handle with no current name falls back to the name it
  // was opened under.
  if (file != disk_.Handles.end()) {
    for (const auto& [key, current] : disk_.Current) {
      if (current == file->second) return key;
    }
  }
  const auto name = open_names_.find(handle);
  return name == open_names_.end() ? std::string() : DiskKey(name->second);
}

void FaultyHost::AfterFolderSync(const std::string& folderKey) {
  for (const std::string& key : disk_.Touched) {
    if (FolderKey(key) != folderKey) continue;
    const auto current = disk_.Current.find(key);
    // A folder sync makes removals durable as well as new names. It says nothing about contents,
    // which stay as at the last file sync.
    if (current == disk_.Current.end()) {
      disk_.Durable.erase(key);
    } else {
      disk_.Durable[key] = current->second;
    }
  }
}

// Sets every touched name to what the power loss leaves.
void FaultyHost::ApplyPowerLoss() {
  if (disk_.Ended) return;
  disk_.Ended = true;
  // Files open for writing are closed first, since an open handle can keep a file from being
  // removed or rewritten on Windows.
  for (const auto& [handle, file] : disk_.Handles) {
    host::File open(handle, &Inner());
    (void)Inner().Close(open);  // the power is gone: whatever the close says is moot
    // The program's own File still holds this number; Close looks here so that the number is not
    // closed twice.
    closed_by_loss_.insert(handle);
  }
  disk_.Handles.clear();
  std::error_code ignored;
  for (const std::string& key : disk_.Touched) {
    const auto durable = disk_.Durable.find(key);
    if (durable == disk_.Durable.end()) {
      std::filesystem::remove(key, ignored);
      continue;
    }
    // A read-only file could not be opened for rewriting, so write permission is added first.
    std::filesystem::permissions(key, std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::add, ignored);
    // This also makes a file again that the run deleted or renamed away without a folder sync.
    std::ofstream out(key, std::ios::binary | std::ios::trunc);
    const std::string& bytes = disk_.Synced[static_cast<std::size_t>(durable->second)];
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
}

host::File FaultyHost::Open(host::DosName dosName, host::OpenMode mode) {
  const auto name = TextOf(Inner().HostName(dosName));
  // A read-only file is refused before anything is created.
  if (!name || (mode == host::OpenMode::Create && Inner().IsReadOnlyFile(dosName))) {
    return HostWrapper::Open(dosName, mode);
  }
  const bool forWriting = mode != host::OpenMode::Read;
  if (Creates(mode)) {
    // Must come before the open, which may empty the file and lose the bytes the model needs.
    Track(DiskKey(*name));
    BeforeChange("create", DiskKey(*name));
    // The call has already been traced and counted as a change, although nothing is created.
    if (Strikes("failcreate", *name)) {
      host::File failed;
      failed.Path = host::HostPath(*name);
      failed.Error = kInjectedError;
      return failed;
    }
  }
  BeforeOpen(*name, forWriting);
  host::File file = HostWrapper::Open(dosName, mode);
  if (file.IsOpen()) NoteOpen(file, forWriting, Creates(mode));
  return file;
}

host::File FaultyHost::OpenHostPathForReading(const host::HostPath& hostPath) {
  // An open for reading can only be paused; vanish acts on opens for writing.
  if (!hostPath.Empty()) BeforeOpen(hostPath.Text(), false);
  host::File file = HostWrapper::OpenHostPathForReading(hostPath);
  if (file.IsOpen()) NoteOpen(file, false, false);
  return file;
}

host::Status FaultyHost::Close(host::File& file) {
  // Erasing the number as it is found lets a later file with the same handle be closed normally.
  if (closed_by_loss_.erase(file.Handle) > 0) {
    file.Handle = -1;
    return host::Status{};
  }
  disk_.Handles.erase(file.Handle);
  open_names_.erase(file.Handle);
  return Inner().Close(file);
}

host::IoResult FaultyHost::ReadAt(const host::File& file, std::int64_t offset, void* buffer,
                                  std::size_t size) {
  if (file.IsOpen() && Strikes("failread", file.Path.Text())) {
    return host::IoResult::Failed(kInjectedReadError);
  }
  return Inner().ReadAt(file, offset, buffer, size);
}

host::IoResult FaultyHost::FileSize(const host::File& file) {
  if (file.IsOpen() && Strikes("failsize", file.Path.Text())) {
    return host::IoResult::Failed(kInjectedReadError);
  }
  return Inner().FileSize(file);
}

host::StampResult FaultyHost::GetFileStamp(const host::File& file) {
  if (file.IsOpen() && Strikes("failtime", file.Path.Text())) {
    return host::StampResult::Failed(kInjectedReadError);
  }
  return Inner().GetFileStamp(file);
}

host::IoResult FaultyHost::WriteAt(const host::File& file, std::int64_t offset, const void* data,
                                   std::size_t size) {
  if (file.IsOpen()) {
    BeforeChange("write", KeyOfHandle(file.Handle));
    // An empty write does not use up the fault's count. 100 bytes become 50, and a single byte
    // becomes none.
    if (size > 0 && Strikes("shortwrite", file.Path.Text())) size /= 2;
  }
  return Inner().WriteAt(file, offset, data, size);
}

host::CopyResult FaultyHost::CopyContents(const host::File& from, const host::File& to) {
  // The faults strike the plain reads and writes.
  if (!from.IsOpen() || !to.IsOpen()) return Inner().CopyContents(from, to);
  return host::CopyContentsByPieces(*this, from, to, 0);
}

host::Status FaultyHost::SetFileStamp(const host::File& file, const host::FileStamp& stamp) {
  if (file.IsOpen()) BeforeChange("settime", KeyOfHandle(file.Handle));
  return Inner().SetFileStamp(file, stamp);
}

host::Status FaultyHost::SyncFile(const host::File& file) {
  if (!file.IsOpen()) return Inner().SyncFile(file);
  BeforeChange("sync", KeyOfHandle(file.Handle));
  // A failed sync leaves Synced alone, so a later power loss still brings back the bytes of the
  // sync before it.
  if (Strikes("failsync", file.Path.Text())) return host::Status::Failed(kInjectedError);
  const host::Status synced = Inner().SyncFile(file);
  const auto tracked = disk_.Handles.find(file.Handle);
  if (synced && tracked != disk_.Handles.end()) {
    const std::string key = KeyOfHandle(file.Handle);
    // The bytes are read back from the file by its current name, so the model holds what the inner
    // host really stored.
    if (!key.empty()) disk_.Synced[static_cast<std::size_t>(tracked->second)] = ReadWhole(key);
  }
  return synced;
}

host::Status FaultyHost::SyncFolderOf(host::DosName dosName) {
  // Windows has no folder sync: its renames write through.
  if (kRenamesWriteThrough) return Inner().SyncFolderOf(dosName);
  const auto name = TextOf(Inner().HostName(dosName));
  if (!name) return Inner().SyncFolderOf(dosName);
  const std::string folder = FolderKey(DiskKey(Inner().AbsoluteHostPath(host::HostPath(*name)).Text()));
  BeforeChange("syncfolder", folder);
  // The folder key has no final separator, so a suffix such as "node" matches the folder itself.
  if (Strikes("failsync", folder)) return host::Status::Failed(kInjectedError);
  const host::Status synced = Inner().SyncFolderOf(dosName);
  if (synced) AfterFolderSync(folder);
  return synced;
}

host::Status FaultyHost::DeleteFile(host::DosName dosName) {
  const auto name = TextOf(Inner().HostName(dosName));
  if (!name) return Inner().DeleteFile(dosName);
  const std::string key = DiskKey(*name);
  Track(key);
  BeforeChange("delete", key);
  const host::Status deleted = Inner().DeleteFile(dosName);
  // Durable keeps the name, so a power loss before the folder sync brings the deleted file back.
  if (deleted) disk_.Current.erase(key);
  return deleted;
}

host::Status FaultyHost::ReplaceFile(host::DosName from, host::DosName to) {
  const auto source = TextOf(Inner().HostName(from));
  const auto target = TextOf(Inner().HostName(to));
  if (!source || !target) return Inner().ReplaceFile(from, to);
  const std::string sourceKey = DiskKey(*source);
  const std::string targetKey = DiskKey(*target);
  Track(sourceKey);
  Track(targetKey);
  BeforeChange("rename", sourceKey, targetKey);
  // The suffix is matched against the new name only, not the one the file is moved from.
  if (Strikes("failrename", *target)) return host::Status::Failed(kInjectedError);
  const host::Status moved = Inner().ReplaceFile(from, to);
  if (!moved) return moved;
  const auto file = disk_.Current.find(sourceKey);
  if (file != disk_.Current.end()) {
    // The number moves with the name. If A.DAT was file 0 and A.TMP file 1, Current now gives 1
    // for A.DAT while Durable still gives 0, so a loss at this point restores the old A.DAT.
    disk_.Current[targetKey] = file->second;
    disk_.Current.erase(sourceKey);
  } else {
    disk_.Current.erase(targetKey);
  }
  if (kRenamesWriteThrough) {
    // The two names may lie in different folders, and both the removal and the new name must
    // become durable.
    AfterFolderSync(FolderKey(sourceKey));
    AfterFolderSync(FolderKey(targetKey));
  }
  return moved;
}

int RunOverFaultyHost(std::string_view programName,
                      const std::function<int(const host::Context&)>& run) {
  host::Host& system = host::SystemHost();
  std::string why;
  // An unset variable counts as empty and gives a run without faults.
  auto faults = ParseFaults(system.EnvironmentValue("ORVANEX_FAULTS").value_or(""), why);
  if (!faults) {
    std::fprintf(stderr, "%.*s: ORVANEX_FAULTS: %s\n", static_cast<int>(programName.size()),
                 programName.data(), why.c_str());
    return 2;
  }
  FaultyHost faulty(system, std::move(*faults),
                    system.EnvironmentValue("ORVANEX_TRACE").value_or(""), [] {
                      // _Exit runs no destructors or exit handlers and need not flush stdio, so
                      // both streams are flushed by hand.
                      std::fflush(stdout);
                      std::fflush(stderr);
                      std::_Exit(99);
                    });
  host::Diagnostics diagnostics(faulty, programName);
  const host::Context cx{faulty, diagnostics};
  const int code = run(cx);
  host::FlushConsole(cx);
  // Comes after the run and the console flush, because it may close files and rewrite them as a
  // power loss leaves them.
  faulty.EndRun();
  return code;
}

}  // namespace orvanex::testing
