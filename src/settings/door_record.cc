/*
 * Reads the door record into a fixed buffer and decodes names and figures from it on demand.
 * DoorRecordFrom fills the buffer once, and the accessors look at neither Read nor FileSize, so a
 * caller who must tell a real zero from a missing field checks those first.
 */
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
  // Widened to 32 bits before the sign is turned, so a field of -32768 gives 32768 instead of
  // overflowing.
  return used < 0 ? -used : used;
}
std::int32_t MinutesLeft(const DoorRecord& record) {
  // With 60 allowed and a field of -12 this gives 48.
  return std::int32_t{MinutesAllowed(record)} + MinutesUsed(record);
}

DoorRecord DoorRecordFrom(const host::File& file) {
  DoorRecord record;
  const host::IoResult got = host::ReadAt(file, 0, record.Bytes.data(), record.Bytes.size());
  if (!got) {
    // FileSize stays -1 here, and DoorRecordMisfit says nothing of an unknown size: the failure is
    // told through Read alone.
    record.Read = host::Status::Failed(got.Error);
    return record;
  }
  const host::IoResult size = host::FileSize(file);
  record.FileSize = size.ValueOr(-1);
  if (!size) record.Read = host::Status::Failed(size.Error);
  return record;
}

std::string DoorRecordMisfit(std::int64_t fileSize) {
  constexpr std::int64_t kNeeded = kFullNameOffset + kFullNameWidth;  // 109
  if (fileSize < 0 || fileSize >= kNeeded) return {};
  return "holds " + std::to_string(fileSize) + " bytes, fewer than the " + std::to_string(kNeeded) +
         " up to the end of FullName, the last field the door reads";
}

}  // namespace orvanex
