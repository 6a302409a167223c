#include "reply/apply_changes.h"

#include <string>

#include "io/text_file.h"
#include "platform/host.h"

namespace orvanex {
namespace {

// Says that `dosName` could not be written, with the system's reason.
void SayCannotWrite(std::string_view dosName) {
  host::ReportCannotWrite(dosName, host::ErrorText(host::LastError()));
}

// Takes away an older report, the previous caller's; true when there was
// one. It is first renamed to the report's scratch name, a step that reaches
// the disk on every host once the node folder is written out (Windows has no
// folder sync, but writes its renames through), so that a power loss cannot
// bring it back beside this caller; then the scratch file goes.
bool RemoveOlderReport() {
  if (!host::ReplaceFile(kReportFile, kReportTempFile)) return host::DeleteFile(kReportFile);
  host::DeleteFile(kReportTempFile);
  return true;
}

void SyncNodeFolder() {
  if (!host::SyncFolderOf(kReportFile)) SayCannotWrite(kReportFile);
}

// Deletes an older report for good.
void DeleteOlderReport() {
  if (RemoveOlderReport()) SyncNodeFolder();
}

// The report of a run whose changes were not stored, and an older one go.
void DropReports(ReplyScanResult& scan) {
  if (scan.Report.Target.IsOpen()) {
    io::CloseTextFile(scan.Report);
    host::DeleteFile(kReportTempFile);
  }
  RemoveOlderReport();
  SyncNodeFolder();
}

// Stores the report written during the scan as ORVANEX.TXT.
void StoreReport(ReplyScanResult& scan) {
  if (!io::SyncAndCloseTextFile(scan.Report)) {
    host::ReportCannotWrite(kReportTempFile, scan.Report.Why);
    host::DeleteFile(kReportTempFile);
    DeleteOlderReport();
    return;
  }
  if (!host::ReplaceFile(kReportTempFile, kReportFile)) {
    SayCannotWrite(kReportFile);
    host::DeleteFile(kReportTempFile);
    DeleteOlderReport();
    return;
  }
  SyncNodeFolder();
}

}  // namespace

bool ApplyConferenceChanges(ReplyScanResult& scan, std::string_view userFileName,
                            UserDoorFile& user) {
  if (scan.ReadError != 0) {
    // What the scan found of a reply it could not read whole is not stored:
    // the upload keeps every request, and no report claims a change.
    if (scan.ChangesMade) host::PrintLine("Writing " + std::string(userFileName));
    host::DeleteFile(scan.TempReplyPath);
    DropReports(scan);
    return false;
  }
  if (!scan.ChangesMade) {
    host::DeleteFile(scan.TempReplyPath);
    DeleteOlderReport();
    return true;
  }
  host::PrintLine("Writing " + std::string(userFileName));

  // The selection goes first: until it is on the disk, the upload keeps the
  // caller's requests.
  std::string why;
  bool stored = false;
  if (const std::string misfit = UserFileMisfit(user); !misfit.empty()) {
    why = "does not fit its header: " + misfit;
  } else {
    stored = WriteUserDoorFile(userFileName, user, why);
  }
  if (!stored) {
    host::ReportCannotWrite(userFileName, why);
    if (scan.CopyComplete) host::DeleteFile(scan.TempReplyPath);
    DropReports(scan);
    return false;
  }

  StoreReport(scan);

  // The copy, whole and on the disk, takes the upload's place in one step.
  if (scan.CopyComplete) {
    if (!host::ReplaceFile(scan.TempReplyPath, scan.ReplyFilePath)) {
      SayCannotWrite(scan.ReplyFilePath);
      host::DeleteFile(scan.TempReplyPath);
    } else if (!host::SyncFolderOf(scan.ReplyFilePath)) {
      SayCannotWrite(scan.ReplyFilePath);
    }
  }
  return true;
}

}  // namespace orvanex
