#include "packet/copying.h"

#include "platform/host.h"

namespace orvanex {
namespace {

void List(const CopyContext& context, const CopyAttempt& attempt) {
  if (context.List != nullptr) AddToFileList(*context.List, attempt.Destination);
}

// Copies the open source `in` to the attempt's destination.
bool CopyOpenFile(const CopyContext& context, const host::File& in, const CopyAttempt& attempt) {
  const std::string& to = attempt.Destination;
  const auto& stamp = attempt.Stamp;
  // A screen the board keeps in the work folder itself is there already,
  // whatever name reaches it: it is neither emptied nor copied.
  if (SourceIsItsCopy(in, attempt)) {
    List(context, attempt);
    return true;
  }
  host::File out = host::CreateFile(to);
  if (!out.IsOpen()) {
    host::ReportCannotWrite(to, host::CreateFailureText(to, out));
    return false;
  }
  const host::CopyResult result = host::CopyContents(in, out);
  bool copied = result == host::CopyResult::Copied;
  if (result == host::CopyResult::ReadFailed) {
    // The source, not the copy, failed: said as a source that cannot be read.
    host::ReportCannotRead(attempt.Source, in, result.Error);
  } else if (!copied) {
    const std::int64_t asked = host::FileSize(in);
    host::ReportCannotWrite(
        to, host::ShortWriteText(host::FileSize(out),
                                 static_cast<std::size_t>(asked < 0 ? 0 : asked), result.Error));
  } else if (stamp) {
    if (const host::Status stamped = host::SetFileStamp(out, *stamp); !stamped) {
      host::ReportCannotWrite(to, host::ErrorText(stamped.Error));
      copied = false;
    }
  }
  if (const host::Status closed = out.Close(); !closed && copied) {
    host::ReportCannotWrite(to, host::ErrorText(closed.Error));
    copied = false;
  }
  if (!copied) {
    host::DeleteFile(to);
    return false;
  }
  List(context, attempt);
  return true;
}

}  // namespace

bool CarryOutCopy(const CopyContext& context, CopyAttempt& attempt) {
  host::File in;
  TestCopySource(context, attempt, in);
  host::ReportCannotOpen(attempt.Source, in);
  if (attempt.SourceReadError != 0)
    host::ReportCannotRead(attempt.Source, in, attempt.SourceReadError);
  if (attempt.Copied.has_value()) {
    // Not newer, or no source, is no failure of the copy; a name too long is.
    if (attempt.NameTooLong) host::ReportCannotWrite(attempt.Destination, kNameTooLong);
    return false;
  }
  return CopyOpenFile(context, in, attempt);
}

namespace {

// What the console shows for a screen that was copied.
std::string_view CopiedScreenText(char option) {
  switch (option) {
    case 'W':
      return "WELCOME ... ";
    case 'G':
      return "GOODBYE ... ";
    default:
      return "NEWS ... ";
  }
}

}  // namespace

void CopyPacketFiles(const CopyContext& context, const ProgramConfiguration& config,
                     const HostConfiguration& hostConfig, const ConferenceTable& table,
                     std::string_view newFilesPath) {
  host::Print("Copying Files ... ");
  for (CopyAttempt& attempt : ListScreenCopies(context, config, hostConfig, table)) {
    if (CarryOutCopy(context, attempt)) host::Print(CopiedScreenText(attempt.Option));
  }
  // NEWFILES.DAT is put in the work folder by the board; it is only listed.
  // Its absence is normal; one that is there but does not open is said.
  const host::File newFiles = host::OpenForReading(newFilesPath);
  if (!host::IsAbsence(newFiles.Error)) host::ReportCannotOpen(newFilesPath, newFiles);
  if (newFiles.IsOpen() && context.List != nullptr) AddToFileList(*context.List, newFilesPath);
  host::PrintLine();
}

}  // namespace orvanex
