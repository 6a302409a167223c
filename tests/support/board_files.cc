/*
 * Builds the board's files as byte strings in memory, so that tests can feed them to the readers.
 * Most builders first make a buffer of the final size, then write fields into it at fixed offsets
 * through the small Put helpers, which do not check bounds for their callers. Where a filler
 * pattern is laid down first, it has to come before the fields. No state is kept between calls,
 * but UsersSys and SelectedBitsOffset compute the same layout and must change together.
 */
#include "support/board_files.h"

#include <algorithm>

namespace orvanex::testing {

std::string CrLf(const std::vector<std::string>& lines) {
  std::string text;
  for (const auto& line : lines) text += line + "\r\n";
  return text;
}

// Going through the unsigned type keeps the bit pattern of negative values: -25 is 0xFFE7 and is
// stored as E7 FF. Both bytes must already exist, as indexing does not lengthen the string.
void PutI16(std::string& bytes, std::size_t offset, std::int16_t value) {
  const auto bits = static_cast<std::uint16_t>(value);
  bytes[offset] = static_cast<char>(bits & 0xFF);
  bytes[offset + 1] = static_cast<char>(bits >> 8);
}

void PutI32(std::string& bytes, std::size_t offset, std::int32_t value) {
  const auto bits = static_cast<std::uint32_t>(value);
  for (int i = 0; i < 4; ++i)
    bytes[offset + static_cast<std::size_t>(i)] = static_cast<char>((bits >> (8 * i)) & 0xFF);
}

// Replaces as many bytes as the text has, so the length stays the same as long as the text fits.
// Text running past the end would lengthen the string.
void PutText(std::string& bytes, std::size_t offset, const std::string& text) {
  bytes.replace(offset, text.size(), text);
}

namespace {

// A text field of `width` bytes, blank-padded.
void PutField(std::string& bytes, std::size_t offset, std::size_t width, const std::string& text) {
  // Longer text is cut to the width, so it cannot spill into the next field; "JOHN" in 15 bytes
  // gets 11 blanks.
  std::string field = text.substr(0, width);
  field.resize(width, ' ');
  PutText(bytes, offset, field);
}

// Conference k is bit k % 8 of byte k / 8, lowest bit first: 10 sets the value 4 in byte 1.
// Numbers must stay below 8 times the field's size, or the bit lands beyond the field.
void SetBits(std::string& bytes, std::size_t offset, const std::vector<int>& conferences) {
  for (int k : conferences) {
    bytes[offset + static_cast<std::size_t>(k / 8)] =
        static_cast<char>(bytes[offset + static_cast<std::size_t>(k / 8)] | (1 << (k % 8)));
  }
}

}  // namespace

std::string PcboardDat(const std::map<int, std::string>& lines) {
  std::vector<std::string> all;
  // Keys outside 1 to 251 are never looked up and so have no effect.
  for (int number = 1; number <= 251; ++number) {
    auto found = lines.find(number);
    all.push_back(found != lines.end() ? found->second : "-");
  }
  return CrLf(all);
}

std::string PcboardSys(const DoorFields& fields) {
  std::string bytes(144, '\0');
  // Letters as filler make a field read from a wrong offset show up as text instead of zeros.
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>('A' + i % 26);
  PutField(bytes, 25, 15, fields.FirstName);
  PutI16(bytes, 54, fields.MinutesUsed);
  PutI16(bytes, 61, fields.MinutesAllowed);
  PutI16(bytes, 63, fields.DownloadKLimit);
  PutField(bytes, 84, 25, fields.FullName);
  return bytes;
}

// With the default fields this is 40 + 218 + 4 * 40 + 2 * 5 = 428.
std::size_t SelectedBitsOffset(const UserFields& fields) {
  return 40 + static_cast<std::size_t>(fields.RecordSize) + 4u * fields.ConferenceCount +
         2u * fields.BitFieldSize;
}

std::string UsersSys(const UserFields& fields) {
  const std::size_t bitsAt =
      40 + static_cast<std::size_t>(fields.RecordSize) + 4u * fields.ConferenceCount;
  std::string bytes(bitsAt + 3u * fields.BitFieldSize + fields.Trailer, '\0');
  // The filler runs from 0x80 to 0xBC, so it is neither zero nor ASCII, and neighbouring bytes
  // differ.
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(0x80 + (i * 7) % 61);
  // The fixed fields below reach up to offset 236, so RecordSize must be at least 196 to keep them
  // clear of the conference data.
  PutI16(bytes, 6, fields.RecordSize);
  PutI16(bytes, 8, static_cast<std::int16_t>(fields.ConferenceCount));
  PutI16(bytes, 12, static_cast<std::int16_t>(fields.BitFieldSize));
  bytes[39] = 0;
  PutField(bytes, 40, 26, fields.CallerName);
  PutField(bytes, 66, 25, fields.City);
  PutField(bytes, 104, 14, fields.BusinessPhone);
  PutField(bytes, 118, 14, fields.HomePhone);
  PutI16(bytes, 132, static_cast<std::int16_t>(fields.LastCallDate));
  PutField(bytes, 134, 6, fields.LastCallTime);
  bytes[142] = static_cast<char>(fields.UserFlags);
  PutI16(bytes, 145, fields.SecurityLevel);
  PutI16(bytes, 147, static_cast<std::int16_t>(fields.TimesOn));
  bytes[149] = static_cast<char>(fields.PageLength);
  PutI16(bytes, 150, static_cast<std::int16_t>(fields.UploadCount));
  PutI16(bytes, 152, static_cast<std::int16_t>(fields.DownloadCount));
  PutI32(bytes, 154, fields.DailyDownloadBytes);
  PutI16(bytes, 222, static_cast<std::int16_t>(fields.ExpiryDate));
  PutI16(bytes, 224, fields.ExpiredSecurityLevel);
  PutI16(bytes, 226, static_cast<std::int16_t>(fields.LastConference));
  PutI32(bytes, 228, fields.TotalDownloadBytes);
  PutI32(bytes, 232, fields.TotalUploadBytes);
  const std::size_t size = fields.BitFieldSize;
  // The filler must go from the three bit fields before bits are set, or it would read as
  // conferences already marked.
  std::fill(bytes.begin() + static_cast<std::ptrdiff_t>(bitsAt),
            bytes.begin() + static_cast<std::ptrdiff_t>(bitsAt + 3 * size), '\0');
  SetBits(bytes, bitsAt, fields.Registered);
  SetBits(bytes, bitsAt + size, fields.Expired);
  SetBits(bytes, bitsAt + 2 * size, fields.Selected);
  return bytes;
}

std::string NamesFile(const std::vector<Conference>& conferences, std::int16_t recordSize,
                      const std::string& newsFile, const std::string& bulletinList) {
  const std::size_t size = static_cast<std::size_t>(recordSize);
  std::string bytes(2 + size * conferences.size(), '\0');
  PutI16(bytes, 0, recordSize);
  for (std::size_t k = 0; k < conferences.size(); ++k) {
    const std::size_t at = 2 + k * size;
    PutField(bytes, at, 14, conferences[k].Name);
    bytes[at + 14] = conferences[k].Public ? 1 : 0;
    PutI16(bytes, at + 20, conferences[k].Level);
  }
  // The bulletin list may reach 360 + 33 = 393 bytes, more than a short conference list provides.
  // With records of 391 bytes or more, both names stay inside the first record.
  if (bytes.size() < 393) bytes.resize(393, '\0');
  PutText(bytes, 125, newsFile.substr(0, 32));
  PutText(bytes, 360, bulletinList.substr(0, 33));
  return bytes;
}

std::string MessageHeader(const Message& message) {
  std::string block(128, ' ');
  PutField(block, 1, 7, message.MsgNumber);
  PutText(block, 8, "12-22-2616:49");
  PutField(block, 21, 25, message.To);
  PutField(block, 46, 25, "JOHN Q PUBLIC");
  PutField(block, 71, 25, message.Subject);
  // The count includes the header block itself, so one text block gives "2". A BlockCount set by
  // the test is written as it stands, even if it disagrees with the blocks that follow.
  const std::string count =
      message.BlockCount.empty() ? std::to_string(1 + message.TextBlocks) : message.BlockCount;
  PutField(block, 116, 6, count);
  block[122] = static_cast<char>(0xE1);
  return block;
}

std::string ReplyFile(const std::vector<Message>& messages) {
  std::string bytes(128, ' ');
  PutText(bytes, 0, "MYBBS");
  for (const Message& message : messages) {
    bytes += MessageHeader(message);
    // The length follows TextBlocks, not the count in the header. Two default messages make 128 +
    // 2 * 256 = 640 bytes.
    bytes += std::string(128 * static_cast<std::size_t>(message.TextBlocks), message.Fill);
  }
  return bytes;
}

}  // namespace orvanex::testing
