#include "inspect/inspect.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string_view>

#include "platform/host.h"
#include "platform/read_window.h"
#include "platform/text_file.h"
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
    "usage: orvanex-inspect [--json] board [NODE-FOLDER]\n"
    "       orvanex-inspect [--json] users USERS.SYS\n"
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
  Record Top;  // JSON only: further members of the top-level object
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
    for (const Field& field : report.Top) {
      Out(", " + Json(field.Key) + ": " + (field.Quoted ? Json(field.Value) : field.Value));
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

int FileError(const std::string& what, const std::string& name, const host::File& file) {
  const std::string reason = file.Error != 0 ? ": " + host::ErrorText(file.Error) : "";
  std::fprintf(stderr, "orvanex-inspect: cannot read the %s \"%s\"%s\n", what.c_str(),
               name.c_str(), reason.c_str());
  return kFileError;
}

std::int32_t TodayNumber() {
  const host::Date today = host::Today();
  return DayNumberOfDate(today.Year, today.Month, today.Day);
}

// Without PCBOARD.DAT the board's subscription mode is unknown: the door reads
// a missing line 81 as off.
constexpr std::string_view kNoSubscriptionNote =
    "without PCBOARD.DAT: as a board without subscription mode";

int InspectUsers(const std::string& name, bool json) {
  const auto user = LoadUserDoorFile(name);
  if (!user) return FileError("user door file", name, host::OpenForReading(name));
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
      Flag("registration expired", StandingOf(*user, TodayNumber(), false).RegistrationExpired),
      Text("expiry decided", std::string(kNoSubscriptionNote)),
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

// The columns of one conference the caller's rule is shown for.
void AddCallerColumns(Record& row, const UserDoorFile& user, std::int64_t k,
                      const AccessFacts& facts, bool mayUse, std::string why) {
  row.push_back(Flag("registered", facts.Registered));
  row.push_back(Flag("expired", facts.Expired));
  row.push_back(Flag("selected", TestBit(user.SelectedBits, k)));
  row.push_back(Flag("may use", mayUse));
  row.push_back(Text("why", std::move(why)));
}

Record ConferenceColumns(std::int64_t k, const ConferenceRecord& record) {
  return {Number("number", k), Text("name", TrimRight(UpToNul(record.Name))),
          Flag("public", record.Public), Number("level", record.RequiredLevel)};
}

int InspectConferences(const std::string& namesName, const std::optional<std::string>& userName,
                       bool json) {
  const host::File names = host::OpenForReading(namesName);
  if (!names.IsOpen()) return FileError("conference names file", namesName, names);
  std::optional<UserDoorFile> user;
  if (userName) {
    user = LoadUserDoorFile(*userName);
    if (!user) return FileError("user door file", *userName, host::OpenForReading(*userName));
  }
  const std::int64_t recordSize = ConferenceRecordSize(names);
  const std::int64_t count = ConferenceRecordCount(names, recordSize);
  // The main conference's two names, as the door reads them.
  HostConfiguration config;
  const ConferenceTable main = BuildConferenceTable(names, config, UserDoorFile{}, 0);

  Report report;
  report.Summary = {Number("record size", recordSize), Number("conferences", count),
                    Text("main news file", UpToNul(main.MainNewsFile)),
                    Text("main bulletin list", UpToNul(main.MainBulletinList)),
                    Text("listed by the door",
                         "unknown without PCBOARD.DAT (orvanex-inspect board shows it)")};
  CallerStanding standing;
  if (user) {
    standing = StandingOf(*user, TodayNumber(), false);
    report.Summary.push_back(Flag("registration expired", standing.RegistrationExpired));
    report.Summary.push_back(Text("expiry decided", std::string(kNoSubscriptionNote)));
    report.Summary.push_back(Number("effective level", standing.EffectiveLevel));
    report.Summary.push_back(Number("user file conferences", ConferenceCount(*user)));
  }
  report.ListName = "conferences";
  host::ReadWindow window = host::MakeReadWindow(names, 256 * 1024);
  for (std::int64_t k = 0; k < count; ++k) {
    const ConferenceRecord record = ReadConferenceRecord(window, recordSize, k).value_or(
        ConferenceRecord{});
    Record row = ConferenceColumns(k, record);
    if (user) {
      const AccessFacts facts = FactsOf(*user, standing, record, k);
      bool mayUse = MayUseConference(facts);
      std::string why = AccessReason(facts);
      if (k == 0) {
        mayUse = true;
        why = "main conference: always";
      } else if (k >= ConferenceCount(*user)) {
        mayUse = false;
        why = "not in the user file's conferences";
      }
      AddCallerColumns(row, *user, k, facts, mayUse, std::move(why));
    }
    report.List.push_back(std::move(row));
  }
  PrintReport(report, json);
  return kDone;
}

// A name of PCBOARD.DAT as the door resolves it: the host path, and whether
// it opens.
std::string Resolved(std::string_view dosName) {
  if (dosName.empty()) return "(no name)";
  const host::File file = host::OpenForReading(dosName);
  if (file.HostPath.empty()) return std::string(dosName) + " (refers to no file: drive not mapped)";
  return std::string(dosName) + " -> " + file.HostPath +
         (file.IsOpen() ? " (opens)" : " (does not open: " + host::ErrorText(file.Error) + ")");
}

int InspectBoard(const std::optional<std::string>& nodeFolder, bool json) {
  if (nodeFolder && !host::SetCurrentFolder(*nodeFolder)) {
    std::fprintf(stderr, "orvanex-inspect: cannot change to the node folder \"%s\"\n",
                 nodeFolder->c_str());
    return kFileError;
  }
  // The same readers, in the same order, as the door's packet mode.
  host::TextReader reader = host::OpenTextFile(kHostConfigurationFile);
  const bool hostOpened = reader.Source.IsOpen();
  const HostConfiguration config = LoadHostConfiguration(reader);
  const auto door = LoadDoorRecord(kDoorRecordFile);
  if (!door) {
    return FileError("door record", std::string(kDoorRecordFile),
                     host::OpenForReading(kDoorRecordFile));
  }
  const auto user = LoadUserDoorFile("USERS.SYS");
  if (!user) return FileError("user door file", "USERS.SYS", host::OpenForReading("USERS.SYS"));
  const std::string namesFile = ConferenceNamesPath(config);
  const host::File names = host::OpenForReading(namesFile);
  const std::int32_t today = TodayNumber();
  const ConferenceTable table = BuildConferenceTable(names, config, *user, today);
  const std::vector<std::int64_t> listed = ListedConferences(table, config.HighestConference);
  const CallerStanding standing = StandingOf(*user, today, config.SubscriptionMode);

  Report report;
  std::string pcboard = hostOpened ? "read" : "does not open: every value is empty";
  if (config.LfWithoutCr) pcboard = "LF line ends without CR: every value reads empty";
  report.Summary = {
      Text("PCBOARD.DAT", pcboard),
      Text("line 31 names file", Resolved(namesFile)),
      Text("line 36 welcome", Resolved(config.WelcomeFile)),
      Text("line 47 goodbye", Resolved(config.GoodbyeFile)),
      Flag("line 81 subscription mode", config.SubscriptionMode),
      Number("line 108 highest conference", config.HighestConference),
      Text("line 251 packet name",
           config.PacketName + " (the reply file is the work folder + " + config.PacketName +
               ".MSG)"),
      Text("caller", TrimRight(UpToNul(TextField(*user, kCallerNameOffset, kCallerNameWidth)))),
      Number("security level", I16Field(*user, kSecurityLevelOffset)),
      Text("expiry date", DayNumberToDate(U16Field(*user, kExpiryDateOffset))),
      Flag("registration expired", standing.RegistrationExpired),
      Number("effective level", standing.EffectiveLevel),
      Number("user file conferences", ConferenceCount(*user)),
      Number("names file records", ConferenceRecordCount(names, ConferenceRecordSize(names))),
  };
  std::string accessible;
  for (const std::int64_t k : listed) {
    accessible += (accessible.empty() ? "" : json ? ", " : " ") + std::to_string(k);
  }
  report.Summary.push_back({"listed in CONTROL.DAT", json ? "[" + accessible + "]" : accessible,
                            !json});
  report.Top.push_back({"accessible", "[" + accessible + "]", false});

  report.ListName = "conferences";
  const std::int64_t recordSize = ConferenceRecordSize(names);
  const std::int64_t rows =
      std::max<std::int64_t>(ConferenceRecordCount(names, recordSize), config.HighestConference + 1);
  host::ReadWindow window = host::MakeReadWindow(names, 256 * 1024);
  for (std::int64_t k = 0; k < rows; ++k) {
    const auto record = ReadConferenceRecord(window, recordSize, k);
    Record row = ConferenceColumns(k, record.value_or(ConferenceRecord{}));
    const AccessFacts facts = FactsOf(*user, standing, record.value_or(ConferenceRecord{}), k);
    const bool isListed = std::find(listed.begin(), listed.end(), k) != listed.end();
    std::string why;
    if (k == 0) {
      why = "main conference: always";
    } else if (k > config.HighestConference) {
      why = "above the highest conference (line 108)";
    } else if (k >= static_cast<std::int64_t>(table.Entries.size())) {
      why = "not in the user file's conferences";
    } else if (!record || recordSize <= 0) {
      why = "no record in the names file";
    } else {
      why = AccessReason(facts);
    }
    AddCallerColumns(row, *user, k, facts, isListed, std::move(why));
    report.List.push_back(std::move(row));
  }
  PrintReport(report, json);
  return kDone;
}

int InspectReply(const std::string& name, bool json) {
  const host::File reply = host::OpenForReading(name);
  if (!reply.IsOpen()) return FileError("reply file", name, reply);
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
  if (!file.IsOpen()) return FileError("door record", name, file);
  const std::int64_t got = std::min<std::int64_t>(host::FileSize(file), kDoorRecordSize);
  const DoorRecord door = LoadDoorRecord(name).value_or(DoorRecord{});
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
  if (command == "board" && operands <= 1) {
    return InspectBoard(operands == 1 ? std::optional(words[1]) : std::nullopt, json);
  }
  if (command == "reply" && operands == 1) return InspectReply(words[1], json);
  if (command == "door" && operands == 1) return InspectDoor(words[1], json);
  if (command == "board" || command == "users" || command == "conferences" ||
      command == "reply" || command == "door") {
    return Usage("wrong number of files for \"" + command + "\"");
  }
  return Usage("unknown command \"" + command + "\"");
}

}  // namespace orvanex::inspect
