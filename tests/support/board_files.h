// The board's files built from named fields, so that a test says what it is
// about, not where the bytes go.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace orvanex::testing {

/// Lines joined with CR LF after each.
std::string CrLf(const std::vector<std::string>& lines);

/// Little-endian writing into a byte string.
void PutI16(std::string& bytes, std::size_t offset, std::int16_t value);
void PutI32(std::string& bytes, std::size_t offset, std::int32_t value);
void PutText(std::string& bytes, std::size_t offset, const std::string& text);

// --- The board's files, from named fields ----------------------------------

/// PCBOARD.DAT of 251 lines, the given lines filled in, the others "-".
std::string PcboardDat(const std::map<int, std::string>& lines);

struct DoorFields {
  std::string FirstName = "JOHN";
  std::string FullName = "JOHN Q PUBLIC";
  std::int16_t MinutesUsed = -25;
  std::int16_t MinutesAllowed = 60;
  std::int16_t DownloadKLimit = 100;
};
/// PCBOARD.SYS: 144 bytes, text fields blank-padded.
std::string PcboardSys(const DoorFields& fields);

struct UserFields {
  std::int16_t RecordSize = 218;
  std::uint16_t ConferenceCount = 40;
  std::uint16_t BitFieldSize = 5;
  std::string CallerName = "JOHN Q PUBLIC";
  std::string City = "SPRINGFIELD, IL";
  std::string BusinessPhone = "555-0100";
  std::string HomePhone = "555-0199";
  std::uint16_t LastCallDate = 0;
  std::string LastCallTime = "12:30";
  std::uint8_t UserFlags = 0;
  std::int16_t SecurityLevel = 20;
  std::uint16_t TimesOn = 7;
  std::uint8_t PageLength = 23;
  std::uint16_t UploadCount = 2;
  std::uint16_t DownloadCount = 3;
  std::int32_t DailyDownloadBytes = 0;
  std::uint16_t ExpiryDate = 0;
  std::int16_t ExpiredSecurityLevel = 10;
  std::uint16_t LastConference = 0;
  std::int32_t TotalDownloadBytes = 0;
  std::int32_t TotalUploadBytes = 0;
  std::vector<int> Registered{};
  std::vector<int> Expired{};
  std::vector<int> Selected{};
  std::size_t Trailer = 16;  // bytes after the third bit field
};
/// USERS.SYS laid out as the board writes it; every byte not named is a
/// distinct filler value, so a test sees any stray write.
std::string UsersSys(const UserFields& fields);
/// Offset of the third bit field in a file built from `fields`.
std::size_t SelectedBitsOffset(const UserFields& fields);

struct Conference {
  std::string Name{};
  bool Public = true;
  std::int16_t Level = 0;
};
/// The conference names file: record size, then one record per conference.
/// The main conference's news file and bulletin list go at their fixed offsets.
std::string NamesFile(const std::vector<Conference>& conferences, std::int16_t recordSize = 400,
                      const std::string& newsFile = "", const std::string& bulletinList = "");

struct Message {
  std::string To = "ALL";
  std::string Subject = "HELLO";
  std::string MsgNumber = " 0";
  std::string BlockCount{};  // empty: 1 + TextBlocks
  int TextBlocks = 1;
  char Fill = 'x';  // the text blocks' bytes, so messages can be told apart
};
/// A header block for `message`.
std::string MessageHeader(const Message& message);
/// A reply file: the packet header block, then the messages.
std::string ReplyFile(const std::vector<Message>& messages);

}  // namespace orvanex::testing
