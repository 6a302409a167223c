// The file questions on Windows.

#include <windows.h>

#include "platform/file_queries.h"

namespace orvanex::host {

bool IsSameFile(const File& file, std::string_view dosName) {
  if (!file.IsOpen() || dosName.empty()) return false;
  // Access 0 suffices to query the file's identity, and OPEN_EXISTING keeps a missing name from
  // being created.
  HANDLE other = ::CreateFileA(HostPathOf(dosName).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE,
                               nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (other == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION a;
  BY_HANDLE_FILE_INFORMATION b;
  // Both handles are still open here: a file index is sure to identify one file only while it is
  // open.
  const bool same = ::GetFileInformationByHandle(reinterpret_cast<HANDLE>(file.Handle), &a) &&
                    ::GetFileInformationByHandle(other, &b) &&
                    a.dwVolumeSerialNumber == b.dwVolumeSerialNumber &&
                    a.nFileIndexHigh == b.nFileIndexHigh && a.nFileIndexLow == b.nFileIndexLow;
  ::CloseHandle(other);
  return same;
}

bool IsFolder(std::string_view dosName) {
  if (dosName.empty()) return false;
  const DWORD attributes = ::GetFileAttributesA(HostPathOf(dosName).c_str());
  // INVALID_FILE_ATTRIBUTES has every bit set, the folder bit included, so a failed call must be
  // ruled out first.
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

}  // namespace orvanex::host
