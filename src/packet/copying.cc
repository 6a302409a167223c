#include "packet/copying.h"

#include "platform/host.h"
#include "util/dates.h"
#include "util/paths.h"
#include "util/text.h"

namespace orvanex {

std::string CopyDestination(const CopyContext& context, std::string_view source,
                            std::int64_t bulletinNumber, std::int64_t conferenceNumber) {
  if (bulletinNumber > 0) {
    return context.WorkDirectory + "BLT-" + std::to_string(conferenceNumber) + "." +
           std::to_string(bulletinNumber);
  }
  return context.WorkDirectory + StripPath(source);
}

namespace {

// Copies the open source `in`, named `from`, into the work folder.
bool CopyOpenFile(const CopyContext& context, const host::File& in, const std::string& from,
                  std::int64_t bulletinNumber, std::int64_t conferenceNumber) {
  const std::string to = CopyDestination(context, from, bulletinNumber, conferenceNumber);
  if (from.size() > kMaxCopyPath || to.size() > kMaxCopyPath || !in.IsOpen()) return false;
  const auto stamp = host::GetFileStamp(in);
  bool isSource = false;
  host::File out = host::CreateCopyDestination(in, to, isSource);
  // A screen the board keeps in the work folder itself is there already.
  if (isSource) {
    if (context.List != nullptr) AddToFileList(*context.List, to);
    return true;
  }
  if (!out.IsOpen()) return false;
  bool copied = host::CopyContents(in, out);
  if (copied && stamp) copied = host::SetFileStamp(out, *stamp);
  copied = out.Close() && copied;
  if (!copied) {
    host::DeleteFile(to);
    return false;
  }
  if (context.List != nullptr) AddToFileList(*context.List, to);
  return true;
}

}  // namespace

bool CopyToWork(const CopyContext& context, std::string_view source, std::int64_t bulletinNumber,
                std::int64_t conferenceNumber) {
  const std::string from = UpToNul(source);
  if (from.size() > kMaxCopyPath) return false;
  const host::File in = host::OpenForReading(from);
  host::ReportCannotOpen(from, in);
  return CopyOpenFile(context, in, from, bulletinNumber, conferenceNumber);
}

bool IsNewerThanLastCall(const CopyContext& context, const host::FileStamp& stamp) {
  const std::int32_t fileDay = DayNumberOfDate(stamp.Year, stamp.Month, stamp.Day);
  const std::int32_t lastDay = context.LastCallDate;
  if (fileDay != lastDay) return fileDay > lastDay;
  // The previous call's time is HH:MM text.
  const std::string time = context.LastCallTime + std::string(5, ' ');
  const std::int64_t lastMinutes =
      60 * ReadInteger(time.substr(0, 2), " ") + ReadInteger(time.substr(3, 2), " ");
  return 60 * stamp.Hour + stamp.Minute > lastMinutes;
}

bool CopyIfNewer(const CopyContext& context, std::string_view source, std::int64_t bulletinNumber) {
  const std::string from = UpToNul(source);
  if (from.size() > kMaxCopyPath) return false;
  const host::File in = host::OpenForReading(from);
  host::ReportCannotOpen(from, in);
  const auto stamp = host::GetFileStamp(in);
  if (!stamp || !IsNewerThanLastCall(context, *stamp)) return false;
  return CopyOpenFile(context, in, from, bulletinNumber, 0);
}

void CopyPacketFiles(const CopyContext& context, const ProgramConfiguration& config,
                     const HostConfiguration& hostConfig, const ConferenceTable& table,
                     std::string_view newFilesPath) {
  host::Print("Copying Files ... ");
  if (HasOption(config, 'W') && CopyToWork(context, hostConfig.WelcomeFile, 0, 0)) {
    host::Print("WELCOME ... ");
  }
  if (HasOption(config, 'N') && CopyIfNewer(context, table.MainNewsFile, 0)) {
    host::Print("NEWS ... ");
  }
  if (HasOption(config, 'F') && CopyToWork(context, table.MainNewsFile, 0, 0)) {
    host::Print("NEWS ... ");
  }
  if (HasOption(config, 'G') && CopyToWork(context, hostConfig.GoodbyeFile, 0, 0)) {
    host::Print("GOODBYE ... ");
  }
  // NEWFILES.DAT is put in the work folder by the board; it is only listed.
  if (host::CanOpenForReading(newFilesPath) && context.List != nullptr) {
    AddToFileList(*context.List, newFilesPath);
  }
  host::PrintLine();
}

}  // namespace orvanex
