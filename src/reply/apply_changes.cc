#include "reply/apply_changes.h"

#include <string>

#include "platform/host.h"

namespace orvanex {

void ApplyConferenceChanges(const ReplyScanResult& scan, std::string_view userFileName,
                            UserDoorFile& user) {
  if (!scan.ChangesMade) {
    host::DeleteFile(scan.TempReplyPath);
    host::DeleteFile(kReportFile);
    return;
  }
  host::PrintLine("Writing " + std::string(userFileName));
  // Never trade the caller's messages for a partial copy; a failed rename
  // leaves the upload as it was.
  if (scan.CopyComplete) {
    host::ReplaceFile(scan.TempReplyPath, scan.ReplyFilePath);
  } else {
    host::DeleteFile(scan.TempReplyPath);
  }
  WriteUserDoorFile(userFileName, user);
}

}  // namespace orvanex
