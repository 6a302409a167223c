/*
 * Checks how the user file is read, reported and written back, with files built byte by byte in a
 * memory host or a temporary folder. A read opens the file, fills a UserDoorFile from it and then
 * reports the outcome; accessor functions take single values out of that record, while its three
 * bit fields are sized and placed by the file's header. The write-back takes a record read earlier
 * and goes to the file by name again, so the file can have vanished or become read-only in
 * between. Failures are provoked through damaged headers, file permissions and a host with
 * injected faults.
 */
#include "user/user_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "run/node_words.h"
#include "support/board_files.h"
#include "support/board_runner.h"
#include "support/faulty_host.h"
#include "support/memory_host.h"
#include "support/temp_files.h"
#include "support/test_context.h"

namespace orvanex {
namespace {

using testing::CaptureConsole;
using testing::TempDir;
using testing::UserFields;

// The user door file read and said as the door reads and says it; none when
// the run would end there.
std::optional<UserDoorFile> ReadAndSayUserDoorFile(const host::Context& cx, std::string_view name) {
  const host::File file = OpenUserDoorFile(cx, name);
  // A file that did not open yields an empty record as a success here, so its absence is reported
  // through IsOpen() and not mistaken for a read error.
  const host::Result<UserDoorFile> user =
      file.IsOpen() ? ReadUserDoorFileFrom(file) : host::Result<UserDoorFile>::Done({});
  const host::Status read = user ? host::Status::Done() : host::Status::Failed(user.Error);
  // This check must come before `*user`: after a failed read there is no value to take.
  // ValueOr({}) lets the report be made in that case too, with an empty record.
  if (!SayUserDoorFile(cx, name, file, file.IsOpen(), read, user.ValueOr({}))) return std::nullopt;
  return *user;
}

// `bytes` read as the node's USERS.SYS, from a folder in memory.
std::optional<UserDoorFile> ReadIn(testing::MemoryHost& memory, const std::string& bytes,
                                   std::string* printed = nullptr) {
  const testing::TestContext cx(memory);
  memory.Put("USERS.SYS", bytes);
  // The host gathers all output in one text, so the length before the read marks where this read's
  // own words begin.
  const std::size_t before = memory.Output().size();
  std::optional<UserDoorFile> user = ReadAndSayUserDoorFile(cx, "USERS.SYS");
  if (printed) *printed = memory.Output().substr(before);
  return user;
}

TEST(UserDoorFile, ReadsTheFieldsAndTheBitFields) {
  testing::MemoryHost memory;
  UserFields fields{.LastCallDate = 34000,
                    .SecurityLevel = -5,
                    .DailyDownloadBytes = 5000,
                    .ExpiryDate = 35000,
                    .Registered = {1, 9},
                    .Expired = {15},
                    .Selected = {0, 39}};
  std::string printed;
  const auto user = ReadIn(memory, testing::UsersSys(fields), &printed);
  EXPECT_EQ(printed, "USERS.SYS ... \r\n");
  ASSERT_TRUE(user);
  EXPECT_EQ(UserRecordSize(*user), 218);
  EXPECT_EQ(ConferenceCount(*user), 40);
  // One bit for each conference: 40 conferences fill 40 / 8 = 5 bytes.
  EXPECT_EQ(BitFieldSize(*user), 5);
  // The bit fields follow a 40-byte start, the user record and four bytes for each conference: 40
  // + 218 + 4 * 40 = 418.
  EXPECT_EQ(BitFieldsOffset(*user), 418);
  // The name comes back at its full field width, padding included; a caller that wants it bare has
  // to trim it.
  EXPECT_EQ(CallerName(*user), "JOHN Q PUBLIC             ");
  EXPECT_EQ(LastCallDate(*user), 34000);
  EXPECT_EQ(SecurityLevel(*user), -5);
  EXPECT_EQ(DailyDownloadBytes(*user), 5000);
  EXPECT_EQ(ExpiryDate(*user), 35000);
  // Conference 9 is mask 2 of byte 1, conference 15 mask 128 of byte 1.
  EXPECT_EQ(user->RegisteredBits, (BitField{0x02, 0x02, 0, 0, 0}));
  EXPECT_EQ(user->ExpiredBits, (BitField{0, 0x80, 0, 0, 0}));
  // Conference 0 is mask 1 of byte 0. Conference 39 is 4 * 8 + 7, so mask 128 of byte 4, the last
  // bit the field holds.
  EXPECT_EQ(user->SelectedBits, (BitField{0x01, 0, 0, 0, 0x80}));
}

TEST(UserDoorFile, TheCountsAndTheLastConferenceAreUnsigned) {
  // 32767 and 32768 lie on either side of the sign bit: read as a signed 16-bit number, 32768
  // would turn into -32768 and 65535 into -1.
  for (const std::uint16_t value : {0, 1, 32767, 32768, 65535}) {
    testing::MemoryHost memory;
    const auto user = ReadIn(memory,
                             testing::UsersSys({.TimesOn = value,
                                                .UploadCount = value,
                                                .DownloadCount = value,
                                                .LastConference = value}));
    ASSERT_TRUE(user);
    // Widening to 64 bits before the comparison keeps the sign of what the accessor returns, so a
    // negative result cannot pass as the large unsigned value.
    EXPECT_EQ(std::int64_t{TimesOn(*user)}, value);
    EXPECT_EQ(std::int64_t{UploadCount(*user)}, value);
    EXPECT_EQ(std::int64_t{DownloadCount(*user)}, value);
    EXPECT_EQ(std::int64_t{LastConference(*user)}, value);
  }
}

TEST(UserDoorFile, ALongerRecordMovesTheBitFields) {
  testing::MemoryHost memory;
  const auto user = ReadIn(memory, testing::UsersSys({.RecordSize = 400, .Registered = {3}}));
  ASSERT_TRUE(user);
  // A record of 400 bytes is 182 longer than the usual 218, and the bit fields move by just that
  // much, to 600. Finding conference 3 there shows that the reader follows the header and not a
  // fixed offset.
  EXPECT_EQ(BitFieldsOffset(*user), 418 + 182);
  EXPECT_TRUE(TestBit(user->RegisteredBits, 3));
}

TEST(UserDoorFile, BitTestAndSetStayInsideTheField) {
  // Two bytes hold conferences 0 to 15, so 16 below is the first number past the end.
  BitField bits(2, 0);
  // The result tells whether the number lies inside the field, not whether the bit changed:
  // setting a set bit still gives true.
  EXPECT_TRUE(SetBit(bits, 9, true));
  EXPECT_EQ(bits, (BitField{0, 0x02}));
  EXPECT_TRUE(TestBit(bits, 9));
  EXPECT_TRUE(SetBit(bits, 9, true));  // setting a set bit changes nothing
  EXPECT_EQ(bits, (BitField{0, 0x02}));
  EXPECT_TRUE(SetBit(bits, 9, false));
  EXPECT_EQ(bits, (BitField{0, 0}));
  // Numbers outside the field are refused by both calls, and the comparison after the loop shows
  // that no byte was altered by trying.
  for (std::int64_t k : {-1, 16, 1000000}) {
    EXPECT_FALSE(SetBit(bits, k, true)) << k;
    EXPECT_FALSE(TestBit(bits, k)) << k;
  }
  EXPECT_EQ(bits, (BitField{0, 0}));
}

// Whatever the header says, every byte the file does not hold (past its end,
// or before its start for a negative record size) reads as zero, and every
// byte it holds reads as it is.
TEST(UserDoorFile, DamagedHeadersReadAsZeroWithoutFault) {
  struct Case {
    const char* What;
    std::int16_t RecordSize;
    std::uint16_t ConferenceCount;
    std::uint16_t BitFieldSize;
    std::optional<std::size_t> Length;  // the file cut to this length; none: whole
  };
  const Case cases[] = {
      {"negative record size", -32768, 2, 5, std::nullopt},
      {"huge record size", 32767, 40, 5, std::nullopt},
      {"no bit fields", 218, 40, 0, std::nullopt},
      {"largest bit fields", 218, 40, 65535, std::nullopt},
      {"no conferences", 218, 0, 5, std::nullopt},
      {"most conferences", 218, 65535, 5, std::nullopt},
      {"shorter than its header says", 218, 40, 5, 420},
      {"shorter than the user block", 218, 40, 5, 100},
      {"empty", 218, 40, 5, 0},
  };
  for (const auto& c : cases) {
    testing::MemoryHost memory;
    UserFields fields{
        .RecordSize = 218, .ConferenceCount = 40, .BitFieldSize = 5, .Registered = {1}};
    std::string bytes = testing::UsersSys(fields);
    // The header is overwritten after the file is built, so it makes claims that the unchanged
    // bytes behind it do not meet.
    testing::PutI16(bytes, 6, c.RecordSize);
    // The cast keeps the 16 bits as they are: 65535 becomes -1, which is stored as the same two
    // bytes, FF FF.
    testing::PutI16(bytes, 8, static_cast<std::int16_t>(c.ConferenceCount));
    testing::PutI16(bytes, 12, static_cast<std::int16_t>(c.BitFieldSize));
    // The cut comes last, because the header fields patched above must still be there to be
    // written to.
    if (c.Length) bytes.resize(*c.Length);
    const auto user = ReadIn(memory, bytes);
    // Even an empty file gives a record. Damage shows up as zero bytes, not as a failed read.
    ASSERT_TRUE(user) << c.What;
    // The expected value of a byte, worked out from the file's contents alone: the byte itself
    // inside the file, zero outside it.
    const auto at = [&](std::int64_t offset) {
      return offset >= 0 && offset < static_cast<std::int64_t>(bytes.size())
                 ? static_cast<unsigned char>(bytes[static_cast<std::size_t>(offset)])
                 : 0;
    };
    for (std::size_t i = 0; i < user->UserBlock.size(); ++i) {
      ASSERT_EQ(user->UserBlock[i], at(static_cast<std::int64_t>(i))) << c.What << " byte " << i;
    }
    // The bit field size is the word at bytes 12 and 13, so a file under 14 bytes does not hold it
    // and the fields come out empty, whatever the case names.
    const std::size_t size = bytes.size() >= 14 ? c.BitFieldSize : 0;
    // Computed in 64 bits, since the header's extremes leave the 16-bit range: 65535 conferences
    // put the start at 40 + 218 + 262140 = 262398, and a record size of -32768 with 2 conferences
    // puts it at -32720.
    const std::int64_t start =
        40 + std::int64_t{c.RecordSize} + 4 * std::int64_t{c.ConferenceCount};
    const BitField* fieldsRead[] = {&user->RegisteredBits, &user->ExpiredBits, &user->SelectedBits};
    for (std::size_t f = 0; f < 3; ++f) {
      ASSERT_EQ(fieldsRead[f]->size(), size) << c.What;
      for (std::size_t j = 0; j < size; ++j) {
        // The three fields lie one behind the other, each `size` bytes long. In the file cut to
        // 420 bytes they start at 418, so two bytes of the first field are real and the other 13
        // read as zero.
        const std::int64_t offset = start + static_cast<std::int64_t>(f * size + j);
        ASSERT_EQ((*fieldsRead[f])[j], start < 0 ? 0 : at(offset)) << c.What << " field " << f;
      }
    }
  }
}

TEST(UserDoorFile, WriteBackTouchesOnlyTheUserBlockAndTheSelection) {
  testing::MemoryHost memory;
  const testing::TestContext cx(memory);
  const UserFields fields{.UserFlags = 0x40, .Selected = {2}};
  const std::string before = testing::UsersSys(fields);
  auto user = ReadIn(memory, before);
  ASSERT_TRUE(user);
  // This changes the record in memory alone; the file takes it over with the write below.
  SetBit(user->SelectedBits, 9, true);
  const UserFileWrite written = WriteUserDoorFile(cx, "USERS.SYS", *user);
  ASSERT_TRUE(written) << written.Result;

  std::string expected = before;
  // Comparing the whole file with the old bytes plus these three changes also proves that nothing
  // else was written over.
  expected[39] = 1;                                 // the updated flag
  // The flags held 0x40 before. Adding bit 0 gives 0x41, so the caller's other flags have to
  // survive the write.
  expected[142] = 0x41;                             // bit 0 of the user flags
  // Conference 9 is in the second byte of the selection, hence the + 1; conference 2 stays set in
  // the first.
  expected[SelectedBitsOffset(fields) + 1] = 0x02;  // conference 9
  EXPECT_EQ(memory.Get("USERS.SYS"), expected);
}

TEST(UserDoorFile, WriteBackDoesNotCreateAVanishedFile) {
  const orvanex::testing::TestContext cx;
  TempDir dir;
  testing::WriteFile(dir / "USERS.SYS", testing::UsersSys({}));
  const auto read = ReadUserDoorFileFrom(OpenUserDoorFile(cx, dir / "USERS.SYS"));
  ASSERT_TRUE(read);
  UserDoorFile user = *read;
  // The file goes after it was read, so the write-back holds a good record but has nowhere to put
  // it. A new file made of the written parts alone would lack the rest of the contents.
  std::filesystem::remove(dir / "USERS.SYS");
  const UserFileWrite written = WriteUserDoorFile(cx, dir / "USERS.SYS", user);
  EXPECT_FALSE(written);
  EXPECT_EQ(written.Result, UserFileWrite::NotOpened);
  EXPECT_NE(written.Error, 0);
  EXPECT_FALSE(testing::FileExists(dir / "USERS.SYS"));
}

// Each way the write-back fails comes back as where it failed, with what the
// system said; the caller words it.
TEST(UserDoorFile, AFailedWriteBackSaysWhereItFailed) {
  const struct {
    const char* Faults;  // for the faulty host
    bool ReadOnly;       // the file made read-only first
    UserFileWrite::Outcome Result;
    std::int64_t Written;
    // Written and Asked are filled in for a short write and stay 0 in the other cases. The record
    // is 40 + 218 = 258 bytes, of which the fault lets half through, 129; the selection is 5
    // bytes, of which 2 get through.
    std::size_t Asked;
  } cases[] = {
      {"", false, UserFileWrite::Stored, 0, 0},
      {"", true, UserFileWrite::ReadOnly, 0, 0},
      {"shortwrite:USERS.SYS:1", false, UserFileWrite::ShortWrite, 129, 258},  // the record
      {"shortwrite:USERS.SYS:2", false, UserFileWrite::ShortWrite, 2, 5},      // the selection
      {"failsync:USERS.SYS", false, UserFileWrite::NotWrittenOut, 0, 0},
  };
  for (const auto& c : cases) {
    const std::string what = std::string(c.Faults) + (c.ReadOnly ? " read-only" : "");
    TempDir dir;
    std::string why;
    testing::FaultyHost faulty(host::SystemHost(), *testing::ParseFaults(c.Faults, why), "", [] {});
    host::Diagnostics diagnostics(faulty);
    const host::Context cx{faulty, diagnostics};
    testing::WriteFile(dir / "USERS.SYS", testing::UsersSys({}));
    const auto read = ReadUserDoorFileFrom(OpenUserDoorFile(cx, dir / "USERS.SYS"));
    ASSERT_TRUE(read) << what;
    UserDoorFile user = *read;
    // Done after the read and before the write, so that the write-back is the step that meets the
    // read-only file.
    if (c.ReadOnly) {
      // By default this call replaces the whole set of permissions, so naming just the read bits
      // takes the write bits away.
      std::filesystem::permissions(dir / "USERS.SYS", std::filesystem::perms::owner_read |
                                                          std::filesystem::perms::group_read |
                                                          std::filesystem::perms::others_read);
    }
    const UserFileWrite written = WriteUserDoorFile(cx, dir / "USERS.SYS", user);
    EXPECT_EQ(written.Result, c.Result) << what;
    EXPECT_EQ(written.Ok(), c.Result == UserFileWrite::Stored) << what;
    EXPECT_EQ(written.Written, c.Written) << what;
    EXPECT_EQ(written.Asked, c.Asked) << what;
    // Only a failure the system reports carries its error.
    EXPECT_EQ(written.Error != 0, c.Result == UserFileWrite::NotWrittenOut) << what;
  }
}

TEST(UserDoorFile, MissingFileEndsTheOpenLine) {
  const orvanex::testing::TestContext cx;
  TempDir dir;
  std::optional<UserDoorFile> user;
  const std::string printed =
      CaptureConsole(cx, dir.Path(), [&] { user = ReadAndSayUserDoorFile(cx, "USERS.SYS"); });
  EXPECT_FALSE(user);
  // The message brings its own line break in front, and the "USERS.SYS ... " of a successful read
  // does not appear.
  EXPECT_EQ(printed, "\r\n\"USERS.SYS\" not found in Current Directory\r\n");
}

}  // namespace
}  // namespace orvanex
