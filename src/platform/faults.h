// The faults of the test build of the host layer (ORVANEX_FAULT_INJECTION),
// named in the environment variable ORVANEX_FAULTS as "kind:suffix[:count]"
// items separated by ";". An item acts on the file names ending in `suffix`
// (ignoring case), from its `count`-th matching call on (1 when not given):
//   shortwrite  a write stores half of what it was asked to
//   failcreate  creating the file fails
//   failrename  a rename onto the file fails
//   failsync    a sync of the file, or of the folder, fails with EIO
//   failread    a read of the open file fails with EIO (Windows: a read fault)
//   failsize    asking the open file's size fails so
//   failtime    asking the open file's date and time fails so
//   vanish      the file is deleted just before it is opened for writing
//   pause       before the `count`-th open of the file (only that one), the
//               file `name`.pause is made and the program waits (up to ten
//               seconds) until it is gone, so a test can act at that moment
//   powerloss   "powerloss::N": the N-th call that changes the disk (create,
//               write, set time, sync, rename, delete, folder sync) does not
//               happen; instead every file the run touched is set to what a
//               power loss leaves, and the process ends at once with exit code
//               99. A run that ends before its N-th call is given the same
//               treatment as it exits, so a test sees what its end left on
//               the disk.
// What a power loss leaves: each file's bytes as at its last sync, followed
// through renames (a file that existed before the run counts as synced as it
// was), under the names its folder held at its last folder sync (a file that
// existed before the run counts as named so; on Windows a rename, written
// through, counts as a folder sync).
//
// ORVANEX_TRACE=FILE appends a line for every call that changes the disk:
// "create PATH", "write PATH", "settime PATH", "sync PATH", "rename FROM TO",
// "delete PATH", "syncfolder FOLDER", with absolute host paths.
// Only the host layers include this, and only in the test build.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "platform/host.h"
#include "util/text.h"

namespace orvanex::host::faults {

struct Fault {
  std::string Kind;
  std::string Suffix;
  int From = 1;
  int Seen = 0;
};

inline std::vector<Fault>& Faults() {
  static std::vector<Fault> faults = [] {
    std::vector<Fault> parsed;
    const std::string text = EnvironmentValue("ORVANEX_FAULTS").value_or("");
    std::size_t start = 0;
    while (start < text.size()) {
      std::size_t end = text.find(';', start);
      if (end == std::string::npos) end = text.size();
      const std::string item = text.substr(start, end - start);
      const std::size_t colon = item.find(':');
      if (colon != std::string::npos) {
        Fault fault{item.substr(0, colon), item.substr(colon + 1)};
        const std::size_t count = fault.Suffix.find(':');
        if (count != std::string::npos) {
          fault.From = std::atoi(fault.Suffix.c_str() + count + 1);
          fault.Suffix.resize(count);
        }
        parsed.push_back(fault);
      }
      start = end + 1;
    }
    return parsed;
  }();
  return faults;
}

/// True when a fault of `kind` strikes this call on the file `name` (from its
/// count on, or with `once` at its count only).
inline bool Strikes(std::string_view kind, const std::string& name, bool once = false) {
  for (Fault& fault : Faults()) {
    if (fault.Kind != kind || name.size() < fault.Suffix.size()) continue;
    if (!EqualIgnoringAsciiCase(std::string_view(name).substr(name.size() - fault.Suffix.size()),
                                fault.Suffix)) {
      continue;
    }
    ++fault.Seen;
    if (once ? fault.Seen == fault.From : fault.Seen >= fault.From) return true;
  }
  return false;
}

// What each open file is called, for the faults of writes.
inline std::vector<std::pair<std::intptr_t, std::string>>& OpenNames() {
  static std::vector<std::pair<std::intptr_t, std::string>> names;
  return names;
}

// --- The power-loss model ---------------------------------------------------

// Closes a handle of the layer's, so that the files can be set as a power loss
// leaves them (each layer defines it).
void CloseForPowerLoss(std::intptr_t handle);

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

inline DiskModel& Disk();

// A host path as the model keys it: absolute and normal, without a final
// separator (folded to lower case on Windows, whose names ignore case).
inline std::string Key(const std::string& path) {
  std::error_code ignored;
  std::string key = std::filesystem::absolute(path, ignored).lexically_normal().string();
  while (key.size() > 1 && (key.back() == '/' || key.back() == '\\')) key.pop_back();
#ifdef _WIN32
  for (char& c : key) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
#endif
  return key;
}

inline std::string FolderKey(const std::string& key) {
  return std::filesystem::path(key).parent_path().string();
}

inline std::string ReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Starts following `name`: a file that exists counts as synced and named as
// it is.
inline void Track(const std::string& name) {
  DiskModel& disk = Disk();
  const std::string key = Key(name);
  if (!disk.Touched.insert(key).second) return;
  std::error_code ignored;
  if (!std::filesystem::is_regular_file(key, ignored)) return;
  disk.Synced.push_back(ReadWhole(key));
  const int file = static_cast<int>(disk.Synced.size()) - 1;
  disk.Current[key] = file;
  disk.Durable[key] = file;
}

// Sets every touched name to what the power loss leaves.
inline void ApplyPowerLoss() {
  DiskModel& disk = Disk();
  if (disk.Ended) return;
  disk.Ended = true;
  for (const auto& [handle, file] : disk.Handles) CloseForPowerLoss(handle);
  disk.Handles.clear();
  std::error_code ignored;
  for (const std::string& key : disk.Touched) {
    const auto durable = disk.Durable.find(key);
    if (durable == disk.Durable.end()) {
      std::filesystem::remove(key, ignored);
      continue;
    }
    std::filesystem::permissions(key, std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::add, ignored);
    std::ofstream out(key, std::ios::binary | std::ios::trunc);
    const std::string& bytes = disk.Synced[static_cast<std::size_t>(durable->second)];
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
}

inline DiskModel& Disk() {
  static DiskModel disk = [] {
    DiskModel model;
    for (const Fault& fault : Faults()) {
      if (fault.Kind == "powerloss") {
        model.Active = true;
        model.Strike = fault.From;
      }
    }
    return model;
  }();
  static const bool atExit = [] {
    // A run that ends first leaves what the power loss would after its end.
    if (disk.Active) std::atexit([] { ApplyPowerLoss(); });
    return true;
  }();
  (void)atExit;
  return disk;
}

inline void Trace(const std::string& line) {
  static const std::string trace = EnvironmentValue("ORVANEX_TRACE").value_or("");
  if (trace.empty()) return;
  std::ofstream(trace, std::ios::binary | std::ios::app) << line << '\n';
}

// Every call that changes the disk comes here first: it is traced and
// counted, and the power loss strikes at its call.
inline void BeforeChange(const std::string& kind, const std::string& key,
                         const std::string& other = {}) {
  Trace(kind + " " + key + (other.empty() ? "" : " " + other));
  DiskModel& disk = Disk();
  if (!disk.Active || disk.Ended) return;
  if (++disk.Calls == disk.Strike) {
    ApplyPowerLoss();
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(99);
  }
}

inline std::string KeyOfHandle(std::intptr_t handle) {
  const DiskModel& disk = Disk();
  const auto file = disk.Handles.find(handle);
  if (file != disk.Handles.end()) {
    for (const auto& [key, current] : disk.Current) {
      if (current == file->second) return key;
    }
  }
  for (const auto& [open, name] : OpenNames()) {
    if (open == handle) return Key(name);
  }
  return {};
}

/// Before a create (an open that may create `name`).
inline void BeforeCreate(const std::string& name) {
  Track(name);
  BeforeChange("create", Key(name));
}

/// Before a write, a time set or a sync of an open file.
inline void BeforeFileChange(const std::string& kind, std::intptr_t handle) {
  BeforeChange(kind, KeyOfHandle(handle));
}

/// Before a delete, a rename or a folder sync.
inline void BeforeNameChange(const std::string& kind, const std::string& name,
                             const std::string& other = {}) {
  Track(name);
  if (!other.empty()) Track(other);
  BeforeChange(kind, Key(name), other.empty() ? std::string() : Key(other));
}

/// A file opened: one opened for writing is followed by the model.
inline void NoteOpen(std::intptr_t handle, const std::string& name, bool forWriting = false,
                     bool created = false) {
  auto& names = OpenNames();
  std::erase_if(names, [handle](const auto& entry) { return entry.first == handle; });
  names.emplace_back(handle, name);
  DiskModel& disk = Disk();
  disk.Handles.erase(handle);
  if (!forWriting) return;
  Track(name);
  const std::string key = Key(name);
  auto current = disk.Current.find(key);
  if (current == disk.Current.end() && created) {
    disk.Synced.emplace_back();  // a new file holds nothing until it is synced
    current = disk.Current.emplace(key, static_cast<int>(disk.Synced.size()) - 1).first;
  }
  if (current != disk.Current.end()) disk.Handles[handle] = current->second;
}

inline void NoteClose(std::intptr_t handle) { Disk().Handles.erase(handle); }

inline void AfterSync(std::intptr_t handle) {
  DiskModel& disk = Disk();
  const auto file = disk.Handles.find(handle);
  if (file == disk.Handles.end()) return;
  const std::string key = KeyOfHandle(handle);
  if (!key.empty()) disk.Synced[static_cast<std::size_t>(file->second)] = ReadWhole(key);
}

inline void AfterFolderSync(const std::string& folder) {
  DiskModel& disk = Disk();
  const std::string folderKey = Key(folder);
  for (const std::string& key : disk.Touched) {
    if (FolderKey(key) != folderKey) continue;
    const auto current = disk.Current.find(key);
    if (current == disk.Current.end()) {
      disk.Durable.erase(key);
    } else {
      disk.Durable[key] = current->second;
    }
  }
}

inline void AfterDelete(const std::string& name) { Disk().Current.erase(Key(name)); }

inline void AfterRename(const std::string& from, const std::string& to, bool writesThrough) {
  DiskModel& disk = Disk();
  const std::string source = Key(from);
  const std::string target = Key(to);
  const auto file = disk.Current.find(source);
  if (file != disk.Current.end()) {
    disk.Current[target] = file->second;
    disk.Current.erase(source);
  } else {
    disk.Current.erase(target);
  }
  if (writesThrough) {
    AfterFolderSync(FolderKey(source));
    AfterFolderSync(FolderKey(target));
  }
}

inline const std::string& NameOf(std::intptr_t handle) {
  static const std::string none;
  for (const auto& [open, name] : OpenNames()) {
    if (open == handle) return name;
  }
  return none;
}

/// The faults that strike as a file is opened, alike on every system: a
/// "vanish" deletes a file about to be opened for writing, and a "pause" makes
/// `name`.pause and waits (up to ten seconds) until a test has deleted it.
inline void BeforeOpen(const std::string& name, bool forWriting) {
  std::error_code ignored;
  if (forWriting && Strikes("vanish", name)) std::filesystem::remove(name, ignored);
  if (Strikes("pause", name, true)) {
    const std::string marker = name + ".pause";
    std::ofstream(marker).close();
    for (int wait = 0; wait < 1000 && std::filesystem::exists(marker, ignored); ++wait) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
}

}  // namespace orvanex::host::faults
