#include "user/user_file.h"

#include "platform/host.h"
#include "util/little_endian.h"
#include "util/text.h"

namespace orvanex {

namespace {

using namespace users_sys;

std::string TextField(const UserDoorFile& user, std::size_t offset, std::size_t width) {
  return std::string(FixedField(user.UserBlock.data(), offset, width));
}
std::uint8_t ByteField(const UserDoorFile& user, std::size_t offset) {
  return user.UserBlock[offset];
}
std::uint16_t U16Field(const UserDoorFile& user, std::size_t offset) {
  return GetU16(&user.UserBlock[offset]);
}
std::int16_t I16Field(const UserDoorFile& user, std::size_t offset) {
  return GetI16(&user.UserBlock[offset]);
}
std::int32_t I32Field(const UserDoorFile& user, std::size_t offset) {
  return GetI32(&user.UserBlock[offset]);
}

}  // namespace

// One line a field, as the layout lists them.
// clang-format off
// The caller's texts, all their bytes.
std::string CallerName(const UserDoorFile& u) { return TextField(u, kCallerNameOffset, kCallerNameWidth); }
std::string City(const UserDoorFile& u) { return TextField(u, kCityOffset, kCityWidth); }
std::string BusinessPhone(const UserDoorFile& u) { return TextField(u, kBusinessPhoneOffset, kPhoneWidth); }
std::string HomePhone(const UserDoorFile& u) { return TextField(u, kHomePhoneOffset, kPhoneWidth); }

// The previous call, and when the registration ends (day numbers).
std::uint16_t LastCallDate(const UserDoorFile& u) { return U16Field(u, kLastCallDateOffset); }
std::string LastCallTime(const UserDoorFile& u) { return TextField(u, kLastCallTimeOffset, kLastCallTimeWidth); }
std::uint16_t ExpiryDate(const UserDoorFile& u) { return U16Field(u, kExpiryDateOffset); }

// The flags the write-back sets.
std::uint8_t UserFlags(const UserDoorFile& u) { return ByteField(u, kUserFlagsOffset); }
std::uint8_t UpdatedFlag(const UserDoorFile& u) { return ByteField(u, kUpdatedFlagOffset); }

// Levels, and the conference the caller was last in.
std::int16_t SecurityLevel(const UserDoorFile& u) { return I16Field(u, kSecurityLevelOffset); }
std::int16_t ExpiredSecurityLevel(const UserDoorFile& u) { return I16Field(u, kExpiredSecurityLevelOffset); }
std::uint16_t LastConference(const UserDoorFile& u) { return U16Field(u, kLastConferenceOffset); }

// Counts and byte totals.
std::uint16_t TimesOn(const UserDoorFile& u) { return U16Field(u, kTimesOnOffset); }
std::uint8_t PageLength(const UserDoorFile& u) { return ByteField(u, kPageLengthOffset); }
std::uint16_t UploadCount(const UserDoorFile& u) { return U16Field(u, kUploadCountOffset); }
std::uint16_t DownloadCount(const UserDoorFile& u) { return U16Field(u, kDownloadCountOffset); }
std::int32_t DailyDownloadBytes(const UserDoorFile& u) { return I32Field(u, kDailyDownloadBytesOffset); }

std::int32_t TotalDownloadBytes(const UserDoorFile& u) { return I32Field(u, kTotalDownloadBytesOffset); }
std::int32_t TotalUploadBytes(const UserDoorFile& u) { return I32Field(u, kTotalUploadBytesOffset); }

// The header.
std::int16_t UserRecordSize(const UserDoorFile& u) { return I16Field(u, kUserRecordSizeOffset); }
std::uint16_t ConferenceCount(const UserDoorFile& u) { return U16Field(u, kConferenceCountOffset); }
std::uint16_t BitFieldSize(const UserDoorFile& u) { return U16Field(u, kBitFieldSizeOffset); }
// clang-format on

std::int64_t BitFieldsOffset(const UserDoorFile& user) {
  return static_cast<std::int64_t>(kHeaderSize) + UserRecordSize(user) +
         kBytesPerConference * static_cast<std::int64_t>(ConferenceCount(user));
}

std::int64_t SelectedBitsOffset(const UserDoorFile& user) {
  return BitFieldsOffset(user) + 2 * static_cast<std::int64_t>(BitFieldSize(user));
}

std::string UserFileMisfit(const UserDoorFile& user) {
  std::vector<std::string> words;
  const std::int64_t size = user.FileSize;
  if (size < static_cast<std::int64_t>(kUserBlockSize)) {
    words.push_back("the file holds " + std::to_string(size < 0 ? 0 : size) +
                    " bytes, fewer than the " + std::to_string(kUserBlockSize) +
                    " of its header and the caller's record");
  }
  if (UserRecordSize(user) < static_cast<std::int64_t>(kHeldRecordSize)) {
    words.push_back("its record size " + std::to_string(UserRecordSize(user)) + " is below " +
                    std::to_string(kHeldRecordSize));
  }
  if (BitFieldSize(user) < 1) words.push_back("its bit field size is 0");
  const std::int64_t end = SelectedBitsOffset(user) + BitFieldSize(user);
  if (BitFieldSize(user) >= 1 && end > size) {
    words.push_back("its selection ends at byte " + std::to_string(end) + ", past the end of the " +
                    std::to_string(size < 0 ? 0 : size) + "-byte file");
  }
  std::string text;
  for (const std::string& word : words) text += (text.empty() ? "" : "; ") + word;
  return text;
}

bool TestBit(const BitField& bits, std::int64_t k) {
  if (k < 0 || k / 8 >= static_cast<std::int64_t>(bits.size())) return false;
  return (bits[static_cast<std::size_t>(k / 8)] & (1u << (k % 8))) != 0;
}

bool SetBit(BitField& bits, std::int64_t k, bool value) {
  if (k < 0 || k / 8 >= static_cast<std::int64_t>(bits.size())) return false;
  unsigned char& byte = bits[static_cast<std::size_t>(k / 8)];
  const auto mask = static_cast<unsigned char>(1u << (k % 8));
  byte = value ? static_cast<unsigned char>(byte | mask) : static_cast<unsigned char>(byte & ~mask);
  return true;
}

host::File OpenUserDoorFile(const host::Context& cx, std::string_view name) {
  // Shared with the board on other nodes; a file we may not write is still read.
  host::File file = host::OpenForReadWrite(cx, name);
  if (!file.IsOpen()) file = host::OpenForReading(cx, name);
  return file;
}

host::Result<UserDoorFile> ReadUserDoorFileFrom(const host::File& file) {
  using Read = host::Result<UserDoorFile>;
  UserDoorFile user;
  const host::IoResult got = host::ReadAt(file, 0, user.UserBlock.data(), user.UserBlock.size());
  if (!got) return Read::Failed(got.Error);
  const host::IoResult fileSize = host::FileSize(file);
  if (!fileSize) return Read::Failed(fileSize.Error);
  user.FileSize = *fileSize;
  const std::size_t size = BitFieldSize(user);
  user.RegisteredBits.assign(size, 0);
  user.ExpiredBits.assign(size, 0);
  user.SelectedBits.assign(size, 0);
  // A damaged header can put the fields before the start of the file: they
  // then read as clear, and are not written back.
  std::int64_t offset = BitFieldsOffset(user);
  if (offset >= 0 && size > 0) {
    for (BitField* bits : {&user.RegisteredBits, &user.ExpiredBits, &user.SelectedBits}) {
      // A short read leaves the rest zero; a failed one leaves nothing known.
      const host::IoResult part = host::ReadAt(file, offset, bits->data(), size);
      if (!part) return Read::Failed(part.Error);
      offset += static_cast<std::int64_t>(size);
    }
  }
  user.Misfit = UserFileMisfit(user);
  return Read::Done(std::move(user));
}

std::optional<UserDoorFile> LoadUserDoorFile(const host::Context& cx, std::string_view name) {
  const host::File file = OpenUserDoorFile(cx, name);
  if (!file.IsOpen()) return std::nullopt;
  const host::Result<UserDoorFile> user = ReadUserDoorFileFrom(file);
  if (!user) {
    host::ReportCannotRead(cx, name, file, user.Error);
    return std::nullopt;
  }
  return *user;
}

namespace {

// One region in one write: Stored when it went whole.
UserFileWrite Store(const host::File& file, std::int64_t offset, const unsigned char* bytes,
                    std::size_t size) {
  const host::IoResult put = host::WriteAt(file, offset, bytes, size);
  if (put && *put == static_cast<std::int64_t>(size)) return {};
  return {UserFileWrite::ShortWrite, put.Error, put.ValueOr(0), size};
}

}  // namespace

UserFileWrite WriteUserDoorFile(const host::Context& cx, std::string_view name,
                                UserDoorFile& user) {
  user.UserBlock[kUpdatedFlagOffset] = 1;
  user.UserBlock[kUserFlagsOffset] |= 1;
  // DOS refuses to open a read-only file for writing; so does the door, also
  // when it runs as a user the host would let write it.
  if (host::IsReadOnlyFile(cx, name)) return {UserFileWrite::ReadOnly};
  host::File file = host::OpenForReadWrite(cx, name);
  if (!file.IsOpen()) return {UserFileWrite::NotOpened, file.Error};
  // The user block, then the selection at its own offset; each region in one
  // write, and the file on the disk before the reply file says it is.
  if (UserFileWrite block = Store(file, 0, user.UserBlock.data(), user.UserBlock.size()); !block) {
    return block;
  }
  if (BitFieldsOffset(user) >= 0 && !user.SelectedBits.empty()) {
    UserFileWrite selection =
        Store(file, SelectedBitsOffset(user), user.SelectedBits.data(), user.SelectedBits.size());
    if (!selection) return selection;
  }
  host::Status done = host::SyncFile(file);
  if (done) done = file.Close();
  if (!done) return {UserFileWrite::NotWrittenOut, done.Error};
  return {};
}

}  // namespace orvanex
