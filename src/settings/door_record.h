// PCBOARD.SYS, the record the board writes for the caller on line: 144 bytes
// of fixed layout, of which the program uses the names and the time and
// download figures.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/host.h"

namespace orvanex {

// The record's layout.
namespace pcboard_sys {

constexpr std::size_t kDoorRecordSize = 144;

// The fields used, by byte offset; integers are 16-bit little-endian.
constexpr std::size_t kFirstNameOffset = 25;  // 15 bytes of text
constexpr std::size_t kFirstNameWidth = 15;
constexpr std::size_t kMinutesUsedOffset = 54;     // i16, held negative
constexpr std::size_t kMinutesAllowedOffset = 61;  // i16
constexpr std::size_t kDownloadKLimitOffset = 63;  // i16
constexpr std::size_t kFullNameOffset = 84;        // 25 bytes of text
constexpr std::size_t kFullNameWidth = 25;

static_assert(kFirstNameOffset + kFirstNameWidth <= kMinutesUsedOffset &&
                  kMinutesUsedOffset + 2 <= kMinutesAllowedOffset &&
                  kMinutesAllowedOffset + 2 <= kDownloadKLimitOffset &&
                  kDownloadKLimitOffset + 2 <= kFullNameOffset &&
                  kFullNameOffset + kFullNameWidth <= kDoorRecordSize,
              "the fields lie in order inside the record");

}  // namespace pcboard_sys

struct DoorRecord {
  std::array<unsigned char, pcboard_sys::kDoorRecordSize>
      Bytes{};                 // zero beyond a short file's end
  std::int64_t FileSize = -1;  // the file's size as it was read; -1 when unknown
  host::Status Read;           // the read and the size: done, or the system's error
};

/// What is wrong with a door record of `fileSize` bytes for the door: the
/// words of a warning, or the empty text when it holds every field the door
/// reads (a 128-byte file, as many boards write, is fine).
std::string DoorRecordMisfit(std::int64_t fileSize);

std::string FirstName(const DoorRecord& record);  // all 15 bytes
std::string FullName(const DoorRecord& record);   // all 25 bytes
std::int16_t MinutesUsed(const DoorRecord& record);
std::int16_t MinutesAllowed(const DoorRecord& record);
std::int16_t DownloadKLimit(const DoorRecord& record);

/// The minutes the caller has used in this call as a count: the field's
/// absolute value (the board holds it negative, but a record with it positive
/// means the same).
std::int32_t MinutesUsedCount(const DoorRecord& record);

/// The minutes the caller has left: the minutes allowed plus the minutes-used
/// field as it is held.
std::int32_t MinutesLeft(const DoorRecord& record);

constexpr std::string_view kDoorRecordFile = "PCBOARD.SYS";

/// The first 144 bytes of the open door record (zero beyond a short file's end),
/// with Read failed when a read or the size failed.
DoorRecord DoorRecordFrom(const host::File& file);

}  // namespace orvanex
