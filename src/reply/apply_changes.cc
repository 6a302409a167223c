#include "reply/apply_changes.h"

#include <string>

#include "io/text_file.h"
#include "platform/host.h"

namespace orvanex {
namespace {

// Says that `dosName` could not be written, with the system's reason.
void SayCannotWrite(std::string_view dosName, const host::Status& failure) {
  host::ReportCannotWrite(dosName, host::ErrorText(failure.Error));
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
  if (const host::Status synced = host::SyncFolderOf(kReportFile); !synced) {
    SayCannotWrite(kReportFile, synced);
  }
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
  if (const host::Status renamed = host::ReplaceFile(kReportTempFile, kReportFile); !renamed) {
    SayCannotWrite(kReportFile, renamed);
    host::DeleteFile(kReportTempFile);
    DeleteOlderReport();
    return;
  }
  SyncNodeFolder();
}

}  // namespace

ReplyOutcome ApplyConferenceChanges(ReplyScanResult& scan, std::string_view userFileName,
                                    UserDoorFile& user) {
  if (scan.ReadError != 0) {
    // What the scan found of a reply it could not read whole is not stored:
    // the upload keeps every request, and no report claims a change.
    if (scan.ChangesMade) host::PrintLine("Writing " + std::string(userFileName));
    host::DeleteFile(scan.TempReplyPath);
    DropReports(scan);
    return ReplyOutcome::ReplyNotRead;
  }
  if (!scan.ChangesMade) {
    host::DeleteFile(scan.TempReplyPath);
    DeleteOlderReport();
    return ReplyOutcome::Unchanged;
  }
  host::PrintLine("Writing " + std::string(userFileName));

  // The selection goes first: until it is on the disk, the upload keeps the
  // caller's requests.
  std::string why;
  bool stored = false;
  if (!user.Misfit.empty()) {
    why = "does not fit its header: " + user.Misfit;
  } else {
    stored = WriteUserDoorFile(userFileName, user, why);
  }
  if (!stored) {
    host::ReportCannotWrite(userFileName, why);
    if (scan.CopyComplete) host::DeleteFile(scan.TempReplyPath);
    DropReports(scan);
    return ReplyOutcome::NotStored;
  }

  StoreReport(scan);

  // The copy, whole and on the disk, takes the upload's place in one step.
  if (!scan.CopyComplete) return ReplyOutcome::CopyNotWritten;
  if (const host::Status renamed = host::ReplaceFile(scan.TempReplyPath, scan.ReplyFilePath);
      !renamed) {
    SayCannotWrite(scan.ReplyFilePath, renamed);
    host::DeleteFile(scan.TempReplyPath);
    return ReplyOutcome::CopyNotRenamed;
  }
  if (const host::Status synced = host::SyncFolderOf(scan.ReplyFilePath); !synced) {
    SayCannotWrite(scan.ReplyFilePath, synced);
  }
  return ReplyOutcome::Replaced;
}

}  // namespace orvanex
