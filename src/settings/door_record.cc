#include "settings/door_record.h"

#include "platform/host.h"
#include "util/little_endian.h"
#include "util/text.h"

namespace orvanex {

using namespace pcboard_sys;
namespace {

std::string Field(const DoorRecord& record, std::size_t offset, std::size_t width) {
  return std::string(FixedField(record.Bytes.data(), offset, width));
}

}  // namespace

std::string FirstName(const DoorRecord& record) {
  return Field(record, kFirstNameOffset, kFirstNameWidth);
}
std::string FullName(const DoorRecord& record) {
  return Field(record, kFullNameOffset, kFullNameWidth);
}
std::int16_t MinutesUsed(const DoorRecord& record) {
  return GetI16(&record.Bytes[kMinutesUsedOffset]);
}
std::int16_t MinutesAllowed(const DoorRecord& record) {
  return GetI16(&record.Bytes[kMinutesAllowedOffset]);
}
std::int16_t DownloadKLimit(const DoorRecord& record) {
  return GetI16(&record.Bytes[kDownloadKLimitOffset]);
}

std::int32_t MinutesUsedCount(const DoorRecord& record) {
  const std::int32_t used = MinutesUsed(record);
  return used < 0 ? -used : used;
}
std::int32_t MinutesLeft(const DoorRecord& record) {
  return std::int32_t{MinutesAllowed(record)} + MinutesUsed(record);
}

DoorRecord DoorRecordFrom(const host::File& file) {
  DoorRecord record;
  const host::IoResult got = host::ReadAt(file, 0, record.Bytes.data(), record.Bytes.size());
  if (!got) {
    record.Read = host::Status::Failed(got.Error);
    return record;
  }
  const host::IoResult size = host::FileSize(file);
  record.FileSize = size.ValueOr(-1);
  if (!size) record.Read = host::Status::Failed(size.Error);
  return record;
}

namespace {

void PrintNotFound(const host::Context& cx) {
  host::PrintLine(cx);
  host::PrintLine(cx, "\"" + std::string(kDoorRecordFile) + "\" not found in Current Directory");
}

}  // namespace

std::string DoorRecordMisfit(std::int64_t fileSize) {
  constexpr std::int64_t kNeeded = kFullNameOffset + kFullNameWidth;  // 109
  if (fileSize < 0 || fileSize >= kNeeded) return {};
  return "holds " + std::to_string(fileSize) + " bytes, fewer than the " + std::to_string(kNeeded) +
         " up to the end of FullName, the last field the door reads";
}

bool SayDoorRecord(const host::Context& cx, const host::File& file, bool opened,
                   const DoorRecord& record) {
  if (!opened) {
    PrintNotFound(cx);
    // The console does not say which folder was looked in; a wrong node
    // folder shows in the host path.
    host::ReportCannotOpen(cx, kDoorRecordFile, file);
    return false;
  }
  // One that cannot be read gets the console of one that is not there.
  if (!record.Read) {
    host::ReportCannotRead(cx, kDoorRecordFile, file, record.Read.Error);
    PrintNotFound(cx);
    return false;
  }
  host::Print(cx, kDoorRecordFile);
  host::Print(cx, " ... ");
  const std::string misfit = DoorRecordMisfit(record.FileSize);
  if (!misfit.empty()) {
    host::Say(cx, "warning: " + std::string(kDoorRecordFile) + " (" +
                      host::AbsoluteHostPath(cx, file.Path).Text() + ") " + misfit);
  }
  return true;
}

}  // namespace orvanex
