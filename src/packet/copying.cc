#include "packet/copying.h"

#include "platform/host.h"

namespace orvanex {
namespace {

void List(const host::Context& cx, const CopyContext& context, const CopyAttempt& attempt) {
  if (context.List != nullptr) AddToFileList(cx, *context.List, attempt.Destination);
}

// Copies the open source `in` to the attempt's destination.
bool CopyOpenFile(const host::Context& cx, const CopyContext& context, const host::File& in,
                  const CopyAttempt& attempt) {
  const std::string& to = attempt.Destination;
  const auto& stamp = attempt.Stamp;
  // A screen the board keeps in the work folder itself is there already,
  // whatever name reaches it: it is neither emptied nor copied.
  if (SourceIsItsCopy(cx, in, attempt)) {
    List(cx, context, attempt);
    return true;
  }
  host::File out = host::CreateFile(cx, to);
  if (!out.IsOpen()) {
    host::ReportCannotWrite(cx, to, host::CreateFailureText(cx, to, out));
    return false;
  }
  const host::CopyResult result = host::CopyContents(in, out);
  bool copied = result == host::CopyResult::Copied;
  if (result == host::CopyResult::ReadFailed) {
    // The source, not the copy, failed: said as a source that cannot be read.
    host::ReportCannotRead(cx, attempt.Source, in, result.Error);
  } else if (!copied) {
    const std::int64_t asked = host::FileSize(in).ValueOr(0);
    host::ReportCannotWrite(cx, to,
                            host::ShortWriteText(cx, host::FileSize(out).ValueOr(0),
                                                 static_cast<std::size_t>(asked), result.Error));
  } else if (stamp) {
    if (const host::Status stamped = host::SetFileStamp(out, *stamp); !stamped) {
      host::ReportCannotWrite(cx, to, host::ErrorText(cx, stamped.Error));
      copied = false;
    }
  }
  if (const host::Status closed = out.Close(); !closed && copied) {
    host::ReportCannotWrite(cx, to, host::ErrorText(cx, closed.Error));
    copied = false;
  }
  if (!copied) {
    (void)host::DeleteFile(cx, to);  // best effort: the failure is said already
    return false;
  }
  List(cx, context, attempt);
  return true;
}

}  // namespace

bool CarryOutCopy(const host::Context& cx, const CopyContext& context, CopyAttempt& attempt) {
  host::File in;
  TestCopySource(cx, context, attempt, in);
  host::ReportCannotOpen(cx, attempt.Source, in);
  if (!attempt.StampRead) host::ReportCannotRead(cx, attempt.Source, in, attempt.StampRead.Error);
  if (attempt.Copied.has_value()) {
    // Not newer, or no source, is no failure of the copy; a name too long is.
    if (attempt.NameTooLong) host::ReportCannotWrite(cx, attempt.Destination, kNameTooLong);
    return false;
  }
  return CopyOpenFile(cx, context, in, attempt);
}

void CopyPacketFiles(const host::Context& cx, const CopyContext& context,
                     const ProgramConfiguration& config, const HostConfiguration& hostConfig,
                     const ConferenceTable& table, std::string_view newFilesPath,
                     const CopyMade& made) {
  for (CopyAttempt& attempt : ListScreenCopies(context, config, hostConfig, table)) {
    if (CarryOutCopy(cx, context, attempt)) made(attempt);
  }
  // NEWFILES.DAT is put in the work folder by the board; it is only listed.
  // Its absence is normal; one that is there but does not open is said.
  const host::File newFiles = host::OpenForReading(cx, newFilesPath);
  if (!host::IsAbsence(cx, newFiles.Error)) host::ReportCannotOpen(cx, newFilesPath, newFiles);
  if (newFiles.IsOpen() && context.List != nullptr) AddToFileList(cx, *context.List, newFilesPath);
}

}  // namespace orvanex
