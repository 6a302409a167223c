// The file questions on a POSIX system.

#include <sys/stat.h>

#include "platform/file_queries.h"
#include "platform/host_posix.h"

namespace orvanex::host {

bool IsSameFile(const File& file, std::string_view dosName) {
  if (!file.IsOpen()) return false;
  const auto name = HostName(dosName);
  if (!name) return false;
  struct stat named;
  struct stat open;
  // stat follows links, so a link to the open file matches; the device is compared too, since two
  // file systems can use the same inode number.
  return ::stat(name->c_str(), &named) == 0 && ::fstat(static_cast<int>(file.Handle), &open) == 0 &&
         named.st_dev == open.st_dev && named.st_ino == open.st_ino;
}

bool IsFolder(std::string_view dosName) {
  const auto name = HostName(dosName);
  struct stat info;
  // info is read only once stat has filled it.
  return name && ::stat(name->c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace orvanex::host
