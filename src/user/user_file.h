// USERS.SYS, the user door file: how the board hands the caller's user record
// to a door. A 40-byte header, the user record, 4 bytes per conference, then
// three conference bit fields.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host.h"

namespace orvanex {

// The file's layout, by offset in the file.
namespace users_sys {

// The header (40 bytes at offset 0).
constexpr std::size_t kHeaderSize = 40;
constexpr std::size_t kUserRecordSizeOffset = 6;   // i16: length of the user record in the file
constexpr std::size_t kConferenceCountOffset = 8;  // u16: conferences 0 to count - 1
constexpr std::size_t kBitFieldSizeOffset = 12;    // u16: bytes in each conference bit field
constexpr std::size_t kUpdatedFlagOffset = 39;     // u8: set to 1 when the file is written back

// The user record, by offset in the file (record offset + 40). Of the record
// the first 218 bytes are held; the rest stays on disk untouched.
constexpr std::size_t kHeldRecordSize = 218;
constexpr std::size_t kUserBlockSize = kHeaderSize + kHeldRecordSize;  // 258
constexpr std::size_t kCallerNameOffset = 40;                          // text
constexpr std::size_t kCallerNameWidth = 26;
constexpr std::size_t kCityOffset = 66;  // text
constexpr std::size_t kCityWidth = 25;
constexpr std::size_t kBusinessPhoneOffset = 104;  // text
constexpr std::size_t kHomePhoneOffset = 118;      // text
constexpr std::size_t kPhoneWidth = 14;
constexpr std::size_t kLastCallDateOffset = 132;  // u16 day number
constexpr std::size_t kLastCallTimeOffset = 134;  // text: HH:MM
constexpr std::size_t kLastCallTimeWidth = 6;
constexpr std::size_t kUserFlagsOffset = 142;             // u8: bit 0 set on write-back
constexpr std::size_t kSecurityLevelOffset = 145;         // i16
constexpr std::size_t kTimesOnOffset = 147;               // u16
constexpr std::size_t kPageLengthOffset = 149;            // u8
constexpr std::size_t kUploadCountOffset = 150;           // u16
constexpr std::size_t kDownloadCountOffset = 152;         // u16
constexpr std::size_t kDailyDownloadBytesOffset = 154;    // i32
constexpr std::size_t kExpiryDateOffset = 222;            // u16 day number
constexpr std::size_t kExpiredSecurityLevelOffset = 224;  // i16
constexpr std::size_t kLastConferenceOffset = 226;        // u16
constexpr std::size_t kTotalDownloadBytesOffset = 228;    // i32
constexpr std::size_t kTotalUploadBytesOffset = 232;      // i32
// The per-conference values between the record and the bit fields.
constexpr std::int64_t kBytesPerConference = 4;

// Each header field lies in the header, each record field in the held part of
// the record: the user block the door reads and writes back whole.
static_assert(kConferenceCountOffset + 2 <= kHeaderSize && kBitFieldSizeOffset + 2 <= kHeaderSize &&
              kUserRecordSizeOffset + 2 <= kHeaderSize && kUpdatedFlagOffset < kHeaderSize);
static_assert(kCallerNameOffset >= kHeaderSize &&
              kCallerNameOffset + kCallerNameWidth <= kCityOffset &&
              kCityOffset + kCityWidth <= kBusinessPhoneOffset &&
              kBusinessPhoneOffset + kPhoneWidth <= kHomePhoneOffset &&
              kHomePhoneOffset + kPhoneWidth <= kLastCallDateOffset &&
              kLastCallTimeOffset + kLastCallTimeWidth <= kUserFlagsOffset);
static_assert(kDailyDownloadBytesOffset + 4 <= kExpiryDateOffset &&
              kTotalUploadBytesOffset + 4 <= kUserBlockSize);

}  // namespace users_sys

using BitField = std::vector<unsigned char>;

struct UserDoorFile {
  std::array<unsigned char, users_sys::kUserBlockSize>
      UserBlock{};  // header + first 218 record bytes
  BitField RegisteredBits;
  BitField ExpiredBits;
  BitField SelectedBits;
  std::int64_t FileSize = -1;  // the file's size as it was read; -1 when unknown
  // Why the file does not fit its header (UserFileMisfit), judged once as it
  // was read; empty when it fits.
  std::string Misfit;
};

/// What keeps the caller's record and selection from being written back where
/// the header puts them: the file, as read, holds fewer than 258 bytes, its
/// record size is below 218 (the user block and the selection would overlap),
/// its bit field size is 0, or the selection ends past the end of the file.
/// The words of each, joined by "; ", or the empty text when it fits.
std::string UserFileMisfit(const UserDoorFile& user);

std::int16_t UserRecordSize(const UserDoorFile& user);
std::uint16_t ConferenceCount(const UserDoorFile& user);
std::uint16_t BitFieldSize(const UserDoorFile& user);

// The fields of the caller's record; text fields with all their bytes.
std::string CallerName(const UserDoorFile& user);
std::string City(const UserDoorFile& user);
std::string BusinessPhone(const UserDoorFile& user);
std::string HomePhone(const UserDoorFile& user);
std::uint16_t LastCallDate(const UserDoorFile& user);
std::string LastCallTime(const UserDoorFile& user);
std::uint8_t UserFlags(const UserDoorFile& user);
std::uint8_t UpdatedFlag(const UserDoorFile& user);
std::int16_t SecurityLevel(const UserDoorFile& user);
std::uint16_t TimesOn(const UserDoorFile& user);
std::uint8_t PageLength(const UserDoorFile& user);
std::uint16_t UploadCount(const UserDoorFile& user);
std::uint16_t DownloadCount(const UserDoorFile& user);
std::int32_t DailyDownloadBytes(const UserDoorFile& user);
std::uint16_t ExpiryDate(const UserDoorFile& user);
std::int16_t ExpiredSecurityLevel(const UserDoorFile& user);
std::uint16_t LastConference(const UserDoorFile& user);
std::int32_t TotalDownloadBytes(const UserDoorFile& user);
std::int32_t TotalUploadBytes(const UserDoorFile& user);

/// Offset of the first bit field: 40 + record size (signed) + 4 x conference
/// count (unsigned). May be negative in a damaged file.
std::int64_t BitFieldsOffset(const UserDoorFile& user);

/// Offset of the third bit field, the caller's selection.
std::int64_t SelectedBitsOffset(const UserDoorFile& user);

/// True when the bit of conference k is set; a bit outside the field is clear.
bool TestBit(const BitField& bits, std::int64_t k);

/// Sets or clears the bit of conference k; false (and nothing changed) when
/// the bit lies outside the field.
bool SetBit(BitField& bits, std::int64_t k, bool value);

/// Opens the user door file `name`: for reading and writing, as the board on
/// other nodes shares it, else for reading only (a file the door may not
/// write is still read).
host::File OpenUserDoorFile(const host::Context& cx, std::string_view name);

/// Reads the open user door file, and judges its fit (Misfit). Fails with the
/// system's error when a read or the size fails: the caller's record is then
/// not known. Bytes beyond a short file's end are zero. Prints nothing.
host::Result<UserDoorFile> ReadUserDoorFileFrom(const host::File& file);

/// Reads a user door file without a word on the console; none when it cannot
/// be opened, or a read of it (or its size) fails, which is said on standard
/// error. Bytes beyond a short file's end stay zero.
std::optional<UserDoorFile> LoadUserDoorFile(const host::Context& cx, std::string_view name);

/// How a write-back of the user door file ended, with the system's error code
/// of a failure.
struct [[nodiscard]] UserFileWrite {
  enum Outcome {
    Stored,         // both regions stored whole and on the disk
    ReadOnly,       // the file is read-only: not opened for writing
    NotOpened,      // the open for writing failed
    ShortWrite,     // a write stored `Written` of the `Asked` bytes, or failed
    NotWrittenOut,  // writing the file out to the disk, or its close, failed
  };
  Outcome Result = Stored;
  int Error = 0;
  std::int64_t Written = 0;
  std::size_t Asked = 0;
  bool Ok() const { return Result == Stored; }
  explicit operator bool() const { return Ok(); }
};

/// Writes the caller's record back: sets the updated flag and bit 0 of the
/// user flags in `user`, then writes the user block at offset 0 and the
/// selection bit field at its own offset, and nothing else, and writes the
/// file out to the disk. Does not create a missing file, nor write a read-only
/// one. Stored when both regions were stored whole and synced; else where it
/// failed. Prints nothing.
UserFileWrite WriteUserDoorFile(const host::Context& cx, std::string_view name, UserDoorFile& user);

}  // namespace orvanex
