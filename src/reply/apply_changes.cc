#include "reply/apply_changes.h"

#include <string>

#include "io/text_file.h"
#include "platform/host.h"

namespace orvanex {
namespace {

// Says that `dosName` could not be written, with the system's reason.
void SayCannotWrite(const host::Context& cx, std::string_view dosName,
                    const host::Status& failure) {
  host::ReportCannotWrite(cx, dosName, host::ErrorText(cx, failure.Error));
}

// Why the caller's record could not be written back, in the words of the
// layer's own lines.
std::string WriteBackText(const host::Context& cx, const UserFileWrite& written) {
  switch (written.Result) {
    case UserFileWrite::ReadOnly:
      return "a read-only file";
    case UserFileWrite::ShortWrite:
      return host::ShortWriteText(cx, written.Written, written.Asked, written.Error);
    case UserFileWrite::Stored:
    case UserFileWrite::NotOpened:
    case UserFileWrite::NotWrittenOut:
      break;
  }
  return host::ErrorText(cx, written.Error);
}

// Takes away an older report, the previous caller's; true when there was
// one. It is first renamed to the report's scratch name, a step that reaches
// the disk on every host once the node folder is written out (Windows has no
// folder sync, but writes its renames through), so that a power loss cannot
// bring it back beside this caller; then the scratch file goes.
bool RemoveOlderReport(const host::Context& cx) {
  if (!host::ReplaceFile(cx, kReportFile, kReportTempFile))
    return host::DeleteFile(cx, kReportFile).Ok();
  // Best effort: under its scratch name the older report is no one's any
  // more, and the next report's scratch file is created empty.
  (void)host::DeleteFile(cx, kReportTempFile);
  return true;
}

void SyncNodeFolder(const host::Context& cx) {
  if (const host::Status synced = host::SyncFolderOf(cx, kReportFile); !synced) {
    SayCannotWrite(cx, kReportFile, synced);
  }
}

// Deletes an older report for good.
void DeleteOlderReport(const host::Context& cx) {
  if (RemoveOlderReport(cx)) SyncNodeFolder(cx);
}

// The report of a run whose changes were not stored, and an older one go.
void DropReports(const host::Context& cx, ReplyScanResult& scan) {
  if (scan.Report.IsOpen()) {
    (void)io::CloseTextFile(cx, scan.Report);     // deleted next: its failure loses nothing
    (void)host::DeleteFile(cx, kReportTempFile);  // a scratch file: best effort
  }
  RemoveOlderReport(cx);
  SyncNodeFolder(cx);
}

// Stores the report written during the scan as ORVANEX.TXT.
void StoreReport(const host::Context& cx, ReplyScanResult& scan) {
  if (!io::SyncAndCloseTextFile(cx, scan.Report)) {
    host::ReportCannotWrite(cx, kReportTempFile, scan.Report.FailureReason());
    (void)host::DeleteFile(cx, kReportTempFile);  // best effort: the failure is said already
    DeleteOlderReport(cx);
    return;
  }
  if (const host::Status renamed = host::ReplaceFile(cx, kReportTempFile, kReportFile); !renamed) {
    SayCannotWrite(cx, kReportFile, renamed);
    (void)host::DeleteFile(cx, kReportTempFile);  // best effort: the failure is said already
    DeleteOlderReport(cx);
    return;
  }
  SyncNodeFolder(cx);
}

}  // namespace

ReplyOutcome ApplyConferenceChanges(const host::Context& cx, ReplyScanResult& scan,
                                    std::string_view userFileName, UserDoorFile& user) {
  if (!scan.Read) {
    // What the scan found of a reply it could not read whole is not stored:
    // the upload keeps every request, and no report claims a change.
    (void)host::DeleteFile(cx, scan.TempReplyPath);  // a scratch copy: best effort
    DropReports(cx, scan);
    return ReplyOutcome::ReplyNotRead;
  }
  if (!scan.ChangesMade) {
    (void)host::DeleteFile(cx, scan.TempReplyPath);  // a scratch copy: best effort
    DeleteOlderReport(cx);
    return ReplyOutcome::Unchanged;
  }
  // The selection goes first: until it is on the disk, the upload keeps the
  // caller's requests.
  std::string why;
  bool stored = false;
  if (!user.Misfit.empty()) {
    why = "does not fit its header: " + user.Misfit;
  } else {
    const UserFileWrite written = WriteUserDoorFile(cx, userFileName, user);
    stored = written.Ok();
    if (!stored) why = WriteBackText(cx, written);
  }
  if (!stored) {
    host::ReportCannotWrite(cx, userFileName, why);
    // A scratch copy, best effort: the failure is said already.
    if (scan.CopyComplete) (void)host::DeleteFile(cx, scan.TempReplyPath);
    DropReports(cx, scan);
    return ReplyOutcome::NotStored;
  }

  StoreReport(cx, scan);

  // The copy, whole and on the disk, takes the upload's place in one step.
  if (!scan.CopyComplete) return ReplyOutcome::CopyNotWritten;
  if (const host::Status renamed = host::ReplaceFile(cx, scan.TempReplyPath, scan.ReplyFilePath);
      !renamed) {
    SayCannotWrite(cx, scan.ReplyFilePath, renamed);
    (void)host::DeleteFile(cx, scan.TempReplyPath);  // best effort: the failure is said already
    return ReplyOutcome::CopyNotRenamed;
  }
  if (const host::Status synced = host::SyncFolderOf(cx, scan.ReplyFilePath); !synced) {
    SayCannotWrite(cx, scan.ReplyFilePath, synced);
  }
  return ReplyOutcome::Replaced;
}

}  // namespace orvanex
