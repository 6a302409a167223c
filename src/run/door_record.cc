/*
 * Loads PCBOARD.SYS as one raw block of bytes and decodes a field only when its accessor is
 * called, at a fixed offset. ReadDoorRecord has to come first; the accessors do no input and keep
 * no state.
 */
#include "run/door_record.h"

#include "platform/host.h"
#include "util/text.h"

namespace orvanex {
namespace {

// The whole width comes back, padding and NULs included, because the length is given; code that
// shows a name cuts it, as CallerForLog does.
std::string Field(const DoorRecord& record, std::size_t offset, std::size_t width) {
  return std::string(reinterpret_cast<const char*>(record.Bytes.data()) + offset, width);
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

std::optional<DoorRecord> ReadDoorRecord() {
  constexpr const char* kName = "PCBOARD.SYS";
  host::File file = host::OpenForReading(kName);
  if (!file.IsOpen()) {
    host::PrintLine();
    host::PrintLine(std::string("\"") + kName + "\" not found in Current Directory");
    return std::nullopt;
  }
  host::Print(kName);
  host::Print(" ... ");
  DoorRecord record;
  host::ReadAt(file, 0, record.Bytes.data(), record.Bytes.size());
  return record;
}

}  // namespace orvanex
