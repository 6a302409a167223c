#include "inspect/inspect.h"

#include <cstdio>
#include <optional>
#include <string_view>

#include "platform/host.h"
#include "reply/reply_scan.h"
#include "run/door_record.h"
#include "user/conference_table.h"
#include "user/user_file.h"
#include "util/dates.h"
#include "util/text.h"

namespace orvanex::inspect {
namespace {

constexpr int kDone = 0;
constexpr int kUsageError = 1;
constexpr int kFileError = 2;

constexpr std::string_view kUsage =
    "usage: orvanex-inspect [--json] users USERS.SYS\n"
    "       orvanex-inspect [--json] conferences NAMES.@@@ [USERS.SYS]\n"
    "       orvanex-inspect [--json] reply FILE.MSG\n"
    "       orvanex-inspect [--json] door PCBOARD.SYS\n";

// One value of a report: shown as "Key  value" in text, as "key": value in JSON.
struct Field {
  std::string Key;
  std::string Value;
  bool Quoted = true;  // a text, not a number, a list or a boolean
};

using Record = std::vector<Field>;

struct Report {
  Record Summary;
  std::string ListName;  // empty: no list
  std::vector<Record> List;
};

void Out(std::string_view text) { std::fwrite(text.data(), 1, text.size(), stdout); }

// JSON strings are UTF-8; the board's bytes above 127 are shown as the code
// points of the same number.
std::string Json(std::string_view text) {
  std::string out = "\"";
  for (unsigned char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20 || c >= 0x7F) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
      out += escaped;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

// Text output shows bytes below 32 as "." so a NUL-padded field stays on its line.
std::string Plain(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (static_cast<unsigned char>(c) < 0x20) c = '.';
  }
  return out;
}

std::string ToKey(std::string_view label) {
  std::string key;
  bool upper = false;
  for (char c : label) {
    if (c == ' ') {
      upper = true;
    } else {
      key += upper ? static_cast<char>(UpperCase(std::string(1, c))[0]) : c;
      upper = false;
    }
  }
  return key;
}

void PrintJsonRecord(const Record& record) {
  Out("{");
  for (std::size_t i = 0; i < record.size(); ++i) {
    if (i > 0) Out(", ");
    Out(Json(ToKey(record[i].Key)) + ": " +
        (record[i].Quoted ? Json(record[i].Value) : record[i].Value));
  }
  Out("}");
}

void PrintReport(const Report& report, bool json) {
  if (json) {
    Out("{\"summary\": ");
    PrintJsonRecord(report.Summary);
    if (!report.ListName.empty()) {
      Out(", " + Json(report.ListName) + ": [");
      for (std::size_t i = 0; i < report.List.size(); ++i) {
        Out(i > 0 ? ",\n  " : "\n  ");
        PrintJsonRecord(report.List[i]);
      }
      Out(report.List.empty() ? "]" : "\n]");
    }
    Out("}\n");
    return;
  }
  std::size_t width = 0;
  for (const Field& field : report.Summary) width = std::max(width, field.Key.size());
  for (const Field& field : report.Summary) {
    Out(field.Key + std::string(width + 2 - field.Key.size(), ' ') + Plain(field.Value) + "\n");
  }
  if (report.ListName.empty()) return;
  Out("\n");
  if (report.List.empty()) {
    Out("(no " + report.ListName + ")\n");
    return;
  }
  // Columns as wide as their widest value.
  std::vector<std::size_t> widths;
  for (const Field& field : report.List.front()) widths.push_back(field.Key.size());
  for (const Record& row : report.List) {
    for (std::size_t i = 0; i < row.size() && i < widths.size(); ++i) {
      widths[i] = std::max(widths[i], Plain(row[i].Value).size());
    }
  }
  const auto line = [&](const std::vector<std::string>& cells) {
    std::string text;
    for (std::size_t i = 0; i < cells.size(); ++i) {
      text += cells[i];
      if (i + 1 < cells.size()) text += std::string(widths[i] + 2 - cells[i].size(), ' ');
    }
    while (!text.empty() && text.back() == ' ') text.pop_back();
    Out(text + "\n");
  };
  std::vector<std::string> head;
  for (const Field& field : report.List.front()) head.push_back(field.Key);
  line(head);
  for (const Record& row : report.List) {
    std::vector<std::string> cells;
    for (const Field& field : row) cells.push_back(Plain(field.Value));
    line(cells);
  }
}

Field Text(std::string key, std::string value) { return {std::move(key), std::move(value), true}; }
Field Number(std::string key, std::int64_t value) {
  return {std::move(key), std::to_string(value), false};
}
Field Flag(std::string key, bool value) {
  return {std::move(key), value ? "true" : "false", false};
}

std::string ConferenceList(const BitField& bits, bool json) {
  std::string list;
  for (std::int64_t k = 0; k < static_cast<std::int64_t>(bits.size()) * 8; ++k) {
    if (!TestBit(bits, k)) continue;
    if (!list.empty()) list += json ? ", " : " ";
    list += std::to_string(k);
  }
  return json ? "[" + list + "]" : (list.empty() ? "(none)" : list);
}

int FileError(const std::string& what, const std::string& name) {
  std::fprintf(stderr, "orvanex-inspect: cannot read the %s \"%s\"\n", what.c_str(), name.c_str());
  return kFileError;
}

std::int32_t TodayNumber() {
  const host::Date today = host::Today();
  return DayNumberOfDate(today.Year, today.Month, today.Day);
}

int InspectUsers(const std::string& name, bool json) {
  const auto user = LoadUserDoorFile(name);
  if (!user) return FileError("user door file", name);
  const auto date = [&](std::size_t offset) {
    const std::uint16_t n = U16Field(*user, offset);
    return DayNumberToDate(n) + " (day " + std::to_string(n) + ")";
  };
  Report report;
  report.Summary = {
      Number("record size", UserRecordSize(*user)),
      Number("conference count", ConferenceCount(*user)),
      Number("bit field size", BitFieldSize(*user)),
      Number("bit fields at", BitFieldsOffset(*user)),
      Number("updated flag", ByteField(*user, kUpdatedFlagOffset)),
      Text("caller name", TrimRight(TextField(*user, kCallerNameOffset, kCallerNameWidth))),
      Text("city", TrimRight(TextField(*user, kCityOffset, kCityWidth))),
      Text("business phone", TrimRight(TextField(*user, kBusinessPhoneOffset, kPhoneWidth))),
      Text("home phone", TrimRight(TextField(*user, kHomePhoneOffset, kPhoneWidth))),
      Text("last call date", date(kLastCallDateOffset)),
      Text("last call time", TrimRight(TextField(*user, kLastCallTimeOffset, kLastCallTimeWidth))),
      Number("user flags", ByteField(*user, kUserFlagsOffset)),
      Number("security level", I16Field(*user, kSecurityLevelOffset)),
      Text("expiry date", date(kExpiryDateOffset)),
      Flag("registration expired",
           RegistrationHasExpired(TodayNumber(), U16Field(*user, kExpiryDateOffset))),
      Number("expired security level", I16Field(*user, kExpiredSecurityLevelOffset)),
      Number("times on", I16Field(*user, kTimesOnOffset)),
      Number("page length", ByteField(*user, kPageLengthOffset)),
      Number("last conference", I16Field(*user, kLastConferenceOffset)),
      Number("uploads", I16Field(*user, kUploadCountOffset)),
      Number("downloads", I16Field(*user, kDownloadCountOffset)),
      Number("bytes downloaded today", I32Field(*user, kDailyDownloadBytesOffset)),
      Number("total download bytes", I32Field(*user, kTotalDownloadBytesOffset)),
      Number("total upload bytes", I32Field(*user, kTotalUploadBytesOffset)),
      {"registered in", ConferenceList(user->RegisteredBits, json), !json},
      {"expired in", ConferenceList(user->ExpiredBits, json), !json},
      {"selected", ConferenceList(user->SelectedBits, json), !json},
  };
  PrintReport(report, json);
  return kDone;
}

// Which row of the access rule decides a conference.
std::string AccessReason(const AccessFacts& facts) {
  const bool open = facts.Public && facts.RequiredLevel <= facts.EffectiveLevel;
  if (facts.Expired && !facts.Registered) return "barred: expired bit without registration";
  if (facts.Registered && facts.Expired) return "member: registered, kept after expiry";
  if (facts.Registered && !facts.RegistrationExpired) return "member: registered";
  const std::string lapsed = facts.Registered ? "registration expired; " : "";
  if (open) return lapsed + "open: public at level " + std::to_string(facts.RequiredLevel);
  if (!facts.Public) return lapsed + "closed: not public";
  return lapsed + "closed: needs level " + std::to_string(facts.RequiredLevel) + ", caller has " +
         std::to_string(facts.EffectiveLevel);
}

int InspectConferences(const std::string& namesName, const std::optional<std::string>& userName,
                       bool json) {
  const host::File names = host::OpenForReading(namesName);
  if (!names.IsOpen()) return FileError("conference names file", namesName);
  std::optional<UserDoorFile> user;
  if (userName) {
    user = LoadUserDoorFile(*userName);
    if (!user) return FileError("user door file", *userName);
  }
  unsigned char sizeBytes[2] = {0, 0};
  host::ReadAt(names, 0, sizeBytes, 2);
  const std::int64_t recordSize = GetI16(sizeBytes);
  const std::int64_t fileSize = host::FileSize(names);
  const std::int64_t count = recordSize > 0 && fileSize > 2 ? (fileSize - 2) / recordSize : 0;
  std::string news(kMainNewsFileWidth, '\0');
  std::string bulletins(kMainBulletinListWidth, '\0');
  host::ReadAt(names, kMainNewsFileOffset, news.data(), news.size());
  host::ReadAt(names, kMainBulletinListOffset, bulletins.data(), bulletins.size());

  Report report;
  report.Summary = {Number("record size", recordSize), Number("conferences", count),
                    Text("main news file", UpToNul(news)),
                    Text("main bulletin list", UpToNul(bulletins))};
  AccessFacts base;
  if (user) {
    base.RegistrationExpired =
        RegistrationHasExpired(TodayNumber(), U16Field(*user, kExpiryDateOffset));
    base.EffectiveLevel = base.RegistrationExpired ? I16Field(*user, kExpiredSecurityLevelOffset)
                                                   : I16Field(*user, kSecurityLevelOffset);
    report.Summary.push_back(Flag("registration expired", base.RegistrationExpired));
    report.Summary.push_back(Number("effective level", base.EffectiveLevel));
    report.Summary.push_back(Number("user file conferences", ConferenceCount(*user)));
  }
  report.ListName = "conferences";
  for (std::int64_t k = 0; k < count; ++k) {
    unsigned char prefix[kConfPrefixSize] = {};
    host::ReadAt(names, 2 + k * recordSize, prefix, sizeof prefix);
    AccessFacts facts = base;
    facts.Public = prefix[kPublicFlagOffset] != 0;
    facts.RequiredLevel = GetI16(prefix + kRequiredLevelOffset);
    Record row = {Number("number", k),
                  Text("name", TrimRight(std::string_view(reinterpret_cast<const char*>(prefix),
                                                          kConfNameWidth))),
                  Flag("public", facts.Public), Number("level", facts.RequiredLevel)};
    if (user) {
      facts.Registered = TestBit(user->RegisteredBits, k);
      facts.Expired = TestBit(user->ExpiredBits, k);
      bool accessible = MayUseConference(facts);
      std::string reason = AccessReason(facts);
      if (k == 0) {
        accessible = true;
        reason = "main conference: always";
      } else if (k >= ConferenceCount(*user)) {
        accessible = false;
        reason = "not in the user file's conferences";
      }
      row.push_back(Flag("registered", facts.Registered));
      row.push_back(Flag("expired", facts.Expired));
      row.push_back(Flag("selected", TestBit(user->SelectedBits, k)));
      row.push_back(Flag("may use", accessible));
      row.push_back(Text("why", reason));
    }
    report.List.push_back(std::move(row));
  }
  PrintReport(report, json);
  return kDone;
}

int InspectReply(const std::string& name, bool json) {
  const host::File reply = host::OpenForReading(name);
  if (!reply.IsOpen()) return FileError("reply file", name);
  const std::int64_t size = host::FileSize(reply);
  const std::int64_t blocks = size / std::int64_t{kBlockSize};
  std::string block(kBlockSize, ' ');
  Report report;
  if (blocks >= 1) host::ReadAt(reply, 0, block.data(), block.size());
  report.Summary = {Number("bytes", size), Number("blocks", blocks),
                    Text("packet header", blocks >= 1 ? TrimRight(block.substr(0, 8)) : "")};
  if (size % std::int64_t{kBlockSize} != 0) {
    report.Summary.push_back(Number("ignored bytes", size % std::int64_t{kBlockSize}));
  }
  report.ListName = "messages";
  std::int64_t kept = 0;
  for (std::int64_t current = 2; current <= blocks;) {
    host::ReadAt(reply, (current - 1) * std::int64_t{kBlockSize}, block.data(), block.size());
    const MessageHeader header =
        ReadMessageHeader(reinterpret_cast<const unsigned char*>(block.data()));
    std::string action;
    std::int64_t length = header.BlockCount;
    if (length < 1) {
      action = "damaged length: kept unchanged with all that follows";
      length = blocks - current + 1;
    } else if (IsControlMessage(header)) {
      if (header.Request == "ADD" || header.Request == "DROP") {
        action = "control: " + header.Request + " conference " + std::to_string(header.Conference) +
                 " if the caller may use it; removed";
      } else {
        action = "control: no request; removed";
      }
    } else {
      action = "kept as message " + std::to_string(++kept);
    }
    if (length > blocks - current + 1) action += " (reaches past the end of the file)";
    report.List.push_back({Number("block", current), Number("conference", header.Conference),
                           Text("to", TrimBoth(block.substr(kToOffset, kToWidth))),
                           Text("subject", TrimBoth(block.substr(kSubjectOffset, kSubjectWidth))),
                           Number("blocks", header.BlockCount), Text("action", action)});
    if (length > blocks - current) break;
    current += length;
  }
  PrintReport(report, json);
  return kDone;
}

int InspectDoor(const std::string& name, bool json) {
  const host::File file = host::OpenForReading(name);
  if (!file.IsOpen()) return FileError("door record", name);
  DoorRecord door;
  const std::int64_t got = host::ReadAt(file, 0, door.Bytes.data(), door.Bytes.size());
  Report report;
  report.Summary = {Number("bytes read", got < 0 ? 0 : got),
                    Text("first name", TrimRight(FirstName(door))),
                    Text("full name", TrimRight(FullName(door))),
                    Number("minutes allowed", MinutesAllowed(door)),
                    Number("minutes used", -std::int64_t{MinutesUsed(door)}),
                    Number("minutes left", std::int64_t{MinutesAllowed(door)} + MinutesUsed(door)),
                    Number("download limit K", DownloadKLimit(door))};
  PrintReport(report, json);
  return kDone;
}

int Usage(const std::string& problem) {
  if (!problem.empty()) std::fprintf(stderr, "orvanex-inspect: %s\n", problem.c_str());
  std::fwrite(kUsage.data(), 1, kUsage.size(), stderr);
  return kUsageError;
}

}  // namespace

int RunInspect(const std::vector<std::string>& args) {
  bool json = false;
  std::vector<std::string> words;
  for (const std::string& arg : args) {
    if (arg == "--json") {
      json = true;
    } else if (arg == "-h" || arg == "--help") {
      Out(kUsage);
      return kDone;
    } else {
      words.push_back(arg);
    }
  }
  if (words.empty()) return Usage("");
  const std::string& command = words[0];
  const std::size_t operands = words.size() - 1;
  if (command == "users" && operands == 1) return InspectUsers(words[1], json);
  if (command == "conferences" && (operands == 1 || operands == 2)) {
    return InspectConferences(words[1], operands == 2 ? std::optional(words[2]) : std::nullopt,
                              json);
  }
  if (command == "reply" && operands == 1) return InspectReply(words[1], json);
  if (command == "door" && operands == 1) return InspectDoor(words[1], json);
  if (command == "users" || command == "conferences" || command == "reply" || command == "door") {
    return Usage("wrong number of files for \"" + command + "\"");
  }
  return Usage("unknown command \"" + command + "\"");
}

}  // namespace orvanex::inspect
