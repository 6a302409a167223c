// DOS names on a POSIX system: drives as folders, names matched ignoring case.

#include "platform/dos_names_posix.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>

#include "platform/padding.h"
#include "util/text.h"

namespace orvanex::host {
namespace {

// Turns DOS names into host paths, starting at Map, which picks the base folder and lets
// ResolveParts walk the rest part by part. The walk is given two lookups: Exists, which uses lstat
// so that a dangling link counts as present, and MatchIgnoringCase, which searches the sorted
// names List holds for a folder. Those listings are shared state: List rereads one when the
// folder's time differs, and NoteChange amends one after the program's own changes.
bool Exists(const std::string& path) {
  struct stat info;
  return ::lstat(path.c_str(), &info) == 0;
}

bool SameTime(const struct timespec& a, const struct timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

}  // namespace

// The slash stays with the folder, so the two halves joined give the path again: "a/b" gives "a/"
// and "b", and "b" gives "" and "b".
std::pair<std::string, std::string> SplitFolder(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {"", path};
  return {path.substr(0, slash + 1), path.substr(slash + 1)};
}

DosNames::Listing* DosNames::Find(const std::string& folder) {
  for (Listing& listing : listings_) {
    if (listing.Folder == folder) return &listing;
  }
  return nullptr;
}

// The result points into listings_, so use it before the next call of List or NoteChange, which
// may move or change it.
const std::vector<std::string>* DosNames::List(const std::string& folder) {
  const std::string path = folder.empty() ? "." : folder;
  struct stat info;
  if (::stat(path.c_str(), &info) != 0) return nullptr;
  Listing* listing = Find(folder);
  if (listing != nullptr && SameTime(listing->Changed, info.st_mtim)) return &listing->Names;
  DIR* dir = ::opendir(path.c_str());
  if (dir == nullptr) return nullptr;
  if (listing == nullptr) {
    listings_.push_back(Listing{folder, {}, {}});
    listing = &listings_.back();
  }
  // This time was read before the folder was: one read afterwards could hide a name added in
  // between.
  listing->Changed = info.st_mtim;
  listing->Names.clear();
  while (const dirent* entry = ::readdir(dir)) listing->Names.emplace_back(entry->d_name);
  ::closedir(dir);
  // NoteChange's binary search needs this order, and it settles which match wins: README comes
  // before Readme.
  std::sort(listing->Names.begin(), listing->Names.end());
  return &listing->Names;
}

// Call this after the change is on the disk, since the folder's new time is stored with the
// listing and spares List a reread.
void DosNames::NoteChange(const std::string& path, bool present) {
  auto [folder, name] = SplitFolder(path);
  Listing* listing = Find(folder);
  if (listing == nullptr) return;
  struct stat info;
  if (::stat(folder.empty() ? "." : folder.c_str(), &info) != 0) return;
  auto at = std::lower_bound(listing->Names.begin(), listing->Names.end(), name);
  // lower_bound gives the place where name belongs, not proof that it is there; without this test
  // a rewritten file would be listed twice.
  const bool held = at != listing->Names.end() && *at == name;
  if (present && !held) listing->Names.insert(at, name);
  if (!present && held) listing->Names.erase(at);
  listing->Changed = info.st_mtim;
}

std::optional<std::string> DosNames::MatchIgnoringCase(const std::string& folder,
                                                       const std::string& part) {
  const std::vector<std::string>* names = List(folder);
  if (names == nullptr) return std::nullopt;
  for (const std::string& name : *names) {
    if (EqualIgnoringAsciiCase(name, part)) return name;
  }
  return std::nullopt;
}

std::string DosNames::ResolveParts(std::string path, std::string_view rest) {
  return host::ResolveParts(std::move(path), rest,
                            {Exists, [this](const std::string& folder, const std::string& part) {
                               return MatchIgnoringCase(folder, part);
                             }});
}

char DosNames::UnmappedDrive(std::string_view dosName) const {
  const char letter = DriveLetter(dosName);
  if (letter == 0) return 0;
  const auto folder = drive_folder_(letter);
  return folder && !folder->empty() ? 0 : letter;
}

// With C mapped to /dos, "C:\PCB\X" becomes "C:/PCB/X", then "PCB/X" is resolved inside /dos.
std::optional<std::string> DosNames::Map(std::string_view dosName) {
  if (dosName.empty()) return std::nullopt;
  std::string name(dosName);
  for (char& c : name) {
    if (c == '\\') c = '/';
  }
  const char letter = DriveLetter(name);
  if (letter == 0) {
    if (name[0] == '/') return ResolveParts("/", std::string_view(name).substr(1));
    return ResolveParts("", name);
  }
  auto folder = drive_folder_(letter);
  if (!folder || folder->empty()) return std::nullopt;
  // There is no current folder per drive: C:PCB\X is C:\PCB\X.
  std::string_view rest = std::string_view(name).substr(2);
  while (!rest.empty() && rest.front() == '/') rest.remove_prefix(1);
  std::string base = *folder;
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  const std::string within = WithinDrive(rest, '/');
  // Nothing is left after the drive, so the name means the drive's folder itself.
  if (within.empty()) return base;
  return ResolveParts(base, within);
}

}  // namespace orvanex::host
