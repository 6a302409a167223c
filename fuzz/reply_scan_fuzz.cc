// The reply scan over one uploaded reply file. The first bytes of the input
// choose the conference access table and the selection bit field; the rest is
// the reply file.
//
// Checked beyond "no crash": with a control message, the temporary reply file
// holds the packet header and every ordinary message of the upload, byte for
// byte but for the logical number, then the bytes after the last whole block;
// without one, nothing is written; no bit of
// a conference the caller may not use changes; no read is taken for failed.

#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "reply/reply_scan.h"
#include "support/conference_tables.h"

using namespace orvanex;

namespace {

std::string Trimmed(const std::string& text) {
  std::size_t start = 0;
  std::size_t end = text.size();
  while (start < end && (text[start] == ' ' || text[start] == '\0')) ++start;
  while (end > start && (text[end - 1] == ' ' || text[end - 1] == '\0')) --end;
  std::string result = text.substr(start, end - start);
  for (char& c : result) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  }
  return result;
}

long long Number(const std::string& text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\0')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  long long value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
    value = value * 10 + (text[i] - '0');
  return negative ? -value : value;
}

// What the temporary reply file should hold: block 1, then each ordinary
// message (its blocks that exist), its logical number set; a damaged length
// keeps everything from there on as it is.
std::string Expected(const std::string& reply) {
  const long long blocks = static_cast<long long>(reply.size() / 128);
  if (blocks == 0) return "";
  std::string out = reply.substr(0, 128);
  unsigned kept = 0;
  for (long long at = 2; at <= blocks;) {
    const std::string header = reply.substr(static_cast<std::size_t>(at - 1) * 128, 128);
    const long long length = Number(header.substr(116, 6));
    if (length < 1) {
      out += reply.substr(static_cast<std::size_t>(at - 1) * 128,
                          static_cast<std::size_t>(blocks - at + 1) * 128);
      break;
    }
    const long long last = std::min(blocks, at + length - 1);
    const std::string to = Trimmed(header.substr(21, 25));
    if (to != "ORVANEX" && to != "PCBOARD") {
      ++kept;
      std::string message = reply.substr(static_cast<std::size_t>(at - 1) * 128,
                                         static_cast<std::size_t>(last - at + 1) * 128);
      message[125] = static_cast<char>(kept & 0xFF);
      message[126] = static_cast<char>((kept >> 8) & 0xFF);
      out += message;
    }
    at = last + 1;
  }
  // The bytes after the last whole block end the copy, unchanged.
  return out + reply.substr(static_cast<std::size_t>(blocks) * 128);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::MemoryRun cx;
  if (size < 3) return 0;
  // Byte 0: the table's size; byte 1: which conferences may be used; byte 2:
  // the bit field's size and its bits.
  ConferenceTable table;
  table.Entries.resize(1 + data[0] % 24);
  for (std::size_t k = 0; k < table.Entries.size(); ++k)
    table.Entries[k].Access = testing::DecidedAccess((data[1] >> (k % 8)) & 1);
  BitField bits(data[2] % 4, static_cast<unsigned char>(data[2]));
  const BitField before = bits;
  const std::string reply(reinterpret_cast<const char*>(data) + 3, size - 3);

  cx.Put("WORK/F.MSG", reply);
  const ReplyScanResult result = ScanReplyFile(cx, "WORK\\", "F", table, bits);
  // Whatever its bytes, a file that reads is no read fault.
  if (!result.Read) fuzz::Broken("a readable reply file taken for a failed read");
  const std::string temp = cx.Get("WORK/F.!!!");
  const bool tempExists = cx.Exists("WORK/F.!!!");

  if (result.ChangesMade) {
    if (!result.CopyComplete) fuzz::Broken("the copy of an intact file is incomplete");
    if (temp != Expected(reply)) fuzz::Broken("ordinary messages not kept whole");
  } else if (tempExists || cx.Exists("ORVANEX.TXT") || cx.Exists("ORVANEX.$$$")) {
    fuzz::Broken("a reply without control messages was written");
  }
  if (cx.Get("WORK/F.MSG") != reply) fuzz::Broken("the upload changed during the scan");
  if (bits.size() != before.size()) fuzz::Broken("the selection changed size");
  for (std::size_t k = 0; k < bits.size() * 8; ++k) {
    const bool changed = ((bits[k / 8] ^ before[k / 8]) >> (k % 8)) & 1;
    if (changed && (k >= table.Entries.size() || !table.Entries[k].Access.MayUse())) {
      fuzz::Broken("a conference the caller may not use changed");
    }
  }
  return 0;
}
