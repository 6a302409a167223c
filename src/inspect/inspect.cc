#include "inspect/inspect.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string_view>

#include "io/read_window.h"
#include "io/text_file.h"
#include "platform/host.h"
#include "reply/reply_scan.h"
#include "settings/door_record.h"
#include "user/conference_table.h"
#include "user/user_file.h"
#include "util/cp437.h"
#include "util/dates.h"
#include "util/text.h"
#include "util/version.h"

namespace orvanex::inspect {
namespace {

constexpr int kDone = 0;
constexpr int kUsageError = 1;
constexpr int kFileError = 2;

constexpr std::string_view kUsage =
    "usage: orvanex-inspect [--json] board [NODE-FOLDER]\n"
    "       orvanex-inspect [--json] users USERS.SYS\n"
    "       orvanex-inspect [--json] conferences NAMES.@@@ [USERS.SYS]\n"
    "       orvanex-inspect [--json] reply FILE.MSG [NODE-FOLDER]\n"
    "       orvanex-inspect [--json] door PCBOARD.SYS\n"
    "       orvanex-inspect --help | --version\n";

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

// Standard output, its lines ended as the host ends lines.
void Out(std::string_view text) {
  for (std::size_t start = 0; start < text.size();) {
    const std::size_t end = text.find('\n', start);
    const std::string_view piece =
        text.substr(start, end == std::string_view::npos ? end : end - start);
    std::fwrite(piece.data(), 1, piece.size(), stdout);
    if (end == std::string_view::npos) break;
    const std::string_view lineEnd = host::HostLineEnd();
    std::fwrite(lineEnd.data(), 1, lineEnd.size(), stdout);
    start = end + 1;
  }
}

// A warning for a person on standard error; the figures are still shown.
void Warn(const std::string& text) { host::PrintDiagnostic("orvanex-inspect: warning: " + text); }

// JSON strings are UTF-8 (the board's text has been decoded from code page
// 437); control bytes and DEL are escaped.
std::string Json(std::string_view text) {
  std::string out = "\"";
  for (unsigned char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20 || c == 0x7F) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
      out += escaped;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

// Text output shows bytes below 32 as "." so a NUL-padded field stays on its
// line; the rest is UTF-8.
std::string Plain(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (static_cast<unsigned char>(c) < 0x20) c = '.';
  }
  return out;
}

// Columns line up by characters, not bytes.
std::size_t Width(std::string_view text) {
  std::size_t width = 0;
  for (unsigned char c : text) {
    if ((c & 0xC0) != 0x80) ++width;
  }
  return width;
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
      widths[i] = std::max(widths[i], Width(Plain(row[i].Value)));
    }
  }
  const auto line = [&](const std::vector<std::string>& cells) {
    std::string text;
    for (std::size_t i = 0; i < cells.size(); ++i) {
      text += cells[i];
      if (i + 1 < cells.size()) text += std::string(widths[i] + 2 - Width(cells[i]), ' ');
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

// A text from the board's files (or of our own, which is ASCII): decoded from
// code page 437.
Field Text(std::string key, std::string_view value) {
  return {std::move(key), Cp437ToUtf8(value), true};
}
Field Null(std::string key) { return {std::move(key), "null", false}; }

// A date of the board's: in text its MM-DD-YY, the full date and the day
// number; in JSON "YYYY-MM-DD" (null for no date) and the day number beside it.
void AddDate(Record& record, const std::string& key, std::uint16_t n, bool json) {
  if (!json) {
    record.push_back(Text(
        key, DayNumberToDate(n) +
                 (n == 0 ? " (no date)"
                         : " (" + DayNumberToIsoDate(n) + ", day " + std::to_string(n) + ")")));
    return;
  }
  record.push_back(n == 0 ? Null(key) : Text(key, DayNumberToIsoDate(n)));
  record.push_back({key + " day", std::to_string(n), false});
}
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
  std::fprintf(stderr, "orvanex-inspect: cannot read the %s \"%s\"%s\n", what.c_str(), name.c_str(),
               reason.c_str());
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

// Warns when the user door file's header does not fit the file: a record
// shorter than the 218 bytes read, or a file too short for its bit fields.
void CheckUserFileHeader(const std::string& name, const UserDoorFile& user) {
  const host::File file = host::OpenForReading(name);
  const std::int64_t size = host::FileSize(file);
  const std::int64_t needed =
      BitFieldsOffset(user) + 3 * static_cast<std::int64_t>(BitFieldSize(user));
  if (UserRecordSize(user) < static_cast<std::int64_t>(users_sys::kHeldRecordSize)) {
    Warn(name + ": its header gives a record size of " + std::to_string(UserRecordSize(user)) +
         ", below the " + std::to_string(users_sys::kHeldRecordSize) + " bytes of a user record");
  }
  if (size >= 0 && size < needed) {
    Warn(name + ": " + std::to_string(size) + " bytes, shorter than the " + std::to_string(needed) +
         " its header calls for");
  }
}

int InspectUsers(const std::string& name, bool json) {
  const auto user = LoadUserDoorFile(name);
  if (!user) return FileError("user door file", name, host::OpenForReading(name));
  CheckUserFileHeader(name, *user);
  Report report;
  Record& r = report.Summary;
  r = {
      Number("record size", UserRecordSize(*user)),
      Number("conference count", ConferenceCount(*user)),
      Number("bit field size", BitFieldSize(*user)),
      Number("bit fields at", BitFieldsOffset(*user)),
      Number("updated flag", UpdatedFlag(*user)),
      Text("caller name", TrimRight(CallerName(*user))),
      Text("city", TrimRight(City(*user))),
      Text("business phone", TrimRight(BusinessPhone(*user))),
      Text("home phone", TrimRight(HomePhone(*user))),
  };
  AddDate(r, "last call date", LastCallDate(*user), json);
  r.push_back(Text("last call time", TrimRight(LastCallTime(*user))));
  r.push_back(Number("user flags", UserFlags(*user)));
  r.push_back(Number("security level", SecurityLevel(*user)));
  AddDate(r, "expiry date", ExpiryDate(*user), json);
  r.insert(r.end(), {
                        Flag("registration expired",
                             StandingOf(*user, TodayNumber(), false).RegistrationExpired),
                        Text("expiry decided", kNoSubscriptionNote),
                        Number("expired security level", ExpiredSecurityLevel(*user)),
                        Number("times on", TimesOn(*user)),
                        Number("page length", PageLength(*user)),
                        Number("last conference", LastConference(*user)),
                        Number("uploads", UploadCount(*user)),
                        Number("downloads", DownloadCount(*user)),
                        Number("bytes downloaded today", DailyDownloadBytes(*user)),
                        Number("total download bytes", TotalDownloadBytes(*user)),
                        Number("total upload bytes", TotalUploadBytes(*user)),
                        {"registered in", ConferenceList(user->RegisteredBits, json), !json},
                        {"expired in", ConferenceList(user->ExpiredBits, json), !json},
                        {"selected", ConferenceList(user->SelectedBits, json), !json},
                    });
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
  report.Summary = {
      Number("record size", recordSize), Number("conferences", count),
      Text("main news file", UpToNul(main.MainNewsFile)),
      Text("main bulletin list", UpToNul(main.MainBulletinList)),
      Text("listed by the door", "unknown without PCBOARD.DAT (orvanex-inspect board shows it)")};
  CallerStanding standing;
  if (user) {
    standing = StandingOf(*user, TodayNumber(), false);
    report.Summary.push_back(Flag("registration expired", standing.RegistrationExpired));
    report.Summary.push_back(Text("expiry decided", std::string(kNoSubscriptionNote)));
    report.Summary.push_back(Number("effective level", standing.EffectiveLevel));
    report.Summary.push_back(Number("user file conferences", ConferenceCount(*user)));
  }
  report.ListName = "conferences";
  io::ReadWindow window = io::MakeReadWindow(names, kNamesReadWindow);
  for (std::int64_t k = 0; k < count; ++k) {
    const ConferenceRecord record =
        ReadConferenceRecord(window, recordSize, k).value_or(ConferenceRecord{});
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

// A node's files, read as packet mode reads them.
struct Node {
  HostConfiguration Config;
  bool HostOpened = false;
  DoorRecord Door;
  UserDoorFile User;
  host::File Names;
  ConferenceTable Table;
  CallerStanding Standing;
};

// Reads the node in `nodeFolder` (the current folder when none), which it
// makes the current folder; none, with the exit code in `code`, when the door
// record or the user file is missing.
std::optional<Node> LoadNode(const std::optional<std::string>& nodeFolder, int& code) {
  code = kDone;
  if (nodeFolder && !host::SetCurrentFolder(*nodeFolder)) {
    std::fprintf(stderr, "orvanex-inspect: cannot change to the node folder \"%s\"\n",
                 nodeFolder->c_str());
    code = kFileError;
    return std::nullopt;
  }
  // The same readers, in the same order, as the door's packet mode.
  Node node;
  io::TextReader reader = io::OpenTextFile(kHostConfigurationFile);
  node.HostOpened = reader.Source.IsOpen();
  node.Config = LoadHostConfiguration(reader);
  const auto door = LoadDoorRecord(kDoorRecordFile);
  if (!door) {
    code = FileError("door record", std::string(kDoorRecordFile),
                     host::OpenForReading(kDoorRecordFile));
    return std::nullopt;
  }
  node.Door = *door;
  const auto user = LoadUserDoorFile("USERS.SYS");
  if (!user) {
    code = FileError("user door file", "USERS.SYS", host::OpenForReading("USERS.SYS"));
    return std::nullopt;
  }
  node.User = *user;
  CheckUserFileHeader("USERS.SYS", node.User);
  node.Names = host::OpenForReading(ConferenceNamesPath(node.Config));
  const std::int32_t today = TodayNumber();
  node.Table = BuildConferenceTable(node.Names, node.Config, node.User, today);
  node.Standing = StandingOf(node.User, today, node.Config.SubscriptionMode);
  return node;
}

int InspectBoard(const std::optional<std::string>& nodeFolder, bool json) {
  int code = kDone;
  const std::optional<Node> loaded = LoadNode(nodeFolder, code);
  if (!loaded) return code;
  const Node& node = *loaded;
  const HostConfiguration& config = node.Config;
  const UserDoorFile& user = node.User;
  const std::vector<std::int64_t> listed = ListedConferences(node.Table, config.HighestConference);
  const std::int64_t recordSize = ConferenceRecordSize(node.Names);

  Report report;
  std::string pcboard = node.HostOpened ? "read" : "does not open: every value is empty";
  if (config.LfWithoutCr) pcboard = "LF line ends without CR: every value reads empty";
  Record& r = report.Summary;
  r = {
      Text("PCBOARD.DAT", pcboard),
      Text("line 31 names file", Resolved(ConferenceNamesPath(config))),
      Text("line 36 welcome", Resolved(config.WelcomeFile)),
      Text("line 47 goodbye", Resolved(config.GoodbyeFile)),
      Flag("line 81 subscription mode", config.SubscriptionMode),
      Number("line 108 highest conference", config.HighestConference),
      Text("line 251 packet name", config.PacketName + " (the reply file is the work folder + " +
                                       config.PacketName + ".MSG)"),
      Text("caller", TrimRight(UpToNul(CallerName(user)))),
      Number("security level", SecurityLevel(user)),
  };
  AddDate(r, "expiry date", ExpiryDate(user), json);
  r.insert(r.end(), {
                        Flag("registration expired", node.Standing.RegistrationExpired),
                        Number("effective level", node.Standing.EffectiveLevel),
                        Number("user file conferences", ConferenceCount(user)),
                        Number("names file records", ConferenceRecordCount(node.Names, recordSize)),
                    });
  std::string accessible;
  for (const std::int64_t k : listed) {
    accessible += (accessible.empty() ? "" : json ? ", " : " ") + std::to_string(k);
  }
  r.push_back({"listed in CONTROL.DAT", json ? "[" + accessible + "]" : accessible, !json});
  report.Top.push_back({"accessible", "[" + accessible + "]", false});

  report.ListName = "conferences";
  const std::int64_t rows = std::max<std::int64_t>(ConferenceRecordCount(node.Names, recordSize),
                                                   config.HighestConference + 1);
  io::ReadWindow window = io::MakeReadWindow(node.Names, kNamesReadWindow);
  for (std::int64_t k = 0; k < rows; ++k) {
    const auto record = ReadConferenceRecord(window, recordSize, k);
    Record row = ConferenceColumns(k, record.value_or(ConferenceRecord{}));
    const AccessFacts facts = FactsOf(user, node.Standing, record.value_or(ConferenceRecord{}), k);
    const bool isListed = std::find(listed.begin(), listed.end(), k) != listed.end();
    std::string why;
    if (k == 0) {
      why = "main conference: always";
    } else if (k > config.HighestConference) {
      why = "above the highest conference (line 108)";
    } else if (k >= static_cast<std::int64_t>(node.Table.Entries.size())) {
      why = "not in the user file's conferences";
    } else if (!record || recordSize <= 0) {
      why = "no record in the names file";
    } else {
      why = AccessReason(facts);
    }
    AddCallerColumns(row, user, k, facts, isListed, std::move(why));
    report.List.push_back(std::move(row));
  }
  PrintReport(report, json);
  return kDone;
}

// Whether reply mode would act on a control message of the node's caller,
// and why not.
std::string WhyNotApplied(const MessageHeader& header, const Node& node) {
  if (header.Request != "ADD" && header.Request != "DROP") return "no ADD or DROP";
  const std::int64_t k = header.Conference;
  if (k < 0 || k >= static_cast<std::int64_t>(node.Table.Entries.size())) {
    return "no such conference in the user file";
  }
  if (!node.Table.Entries[static_cast<std::size_t>(k)].Accessible) {
    return "a conference the caller may not use";
  }
  if (k >= static_cast<std::int64_t>(node.User.SelectedBits.size()) * 8) {
    return "beyond the selection bit field";
  }
  return "";
}

int InspectReply(const std::string& name, const std::optional<std::string>& nodeFolder, bool json) {
  const host::File reply = host::OpenForReading(name);
  if (!reply.IsOpen()) return FileError("reply file", name, reply);
  std::optional<Node> node;
  if (nodeFolder) {
    int code = kDone;
    node = LoadNode(nodeFolder, code);
    if (!node) return code;
  }
  const std::int64_t size = host::FileSize(reply);
  const std::int64_t blocks = size / std::int64_t{qwk_header::kBlockSize};
  if (size % std::int64_t{qwk_header::kBlockSize} != 0) {
    Warn(name + ": " + std::to_string(size) + " bytes, not a whole number of " +
         std::to_string(qwk_header::kBlockSize) + "-byte blocks; the last " +
         std::to_string(size % std::int64_t{qwk_header::kBlockSize}) + " are not read");
  }
  std::string block(qwk_header::kBlockSize, ' ');
  Report report;
  if (blocks >= 1) host::ReadAt(reply, 0, block.data(), block.size());
  report.Summary = {Number("bytes", size), Number("blocks", blocks),
                    Text("packet header", blocks >= 1 ? TrimRight(block.substr(0, 8)) : "")};
  if (size % std::int64_t{qwk_header::kBlockSize} != 0) {
    report.Summary.push_back(Number("ignored bytes", size % std::int64_t{qwk_header::kBlockSize}));
  }
  report.ListName = "messages";
  std::int64_t kept = 0;
  for (std::int64_t current = 2; current <= blocks;) {
    host::ReadAt(reply, (current - 1) * std::int64_t{qwk_header::kBlockSize}, block.data(),
                 block.size());
    const MessageHeader header =
        ReadMessageHeader(reinterpret_cast<const unsigned char*>(block.data()));
    std::string action;
    std::string kind;
    std::int64_t length = header.BlockCount;
    const bool request = header.Request == "ADD" || header.Request == "DROP";
    if (length < 1) {
      kind = "damaged";
      action = "damaged length: kept unchanged with all that follows";
      length = blocks - current + 1;
    } else if (IsControlMessage(header)) {
      kind = "control";
      action = request
                   ? "control: " + header.Request + " conference " +
                         std::to_string(header.Conference) + " if the caller may use it; removed"
                   : "control: no request; removed";
    } else {
      kind = "ordinary";
      action = "kept as message " + std::to_string(++kept);
    }
    if (length > blocks - current + 1) action += " (reaches past the end of the file)";
    Record row = {Number("block", current), Number("conference", header.Conference),
                  Text("to", TrimBoth(block.substr(qwk_header::kToOffset, qwk_header::kToWidth))),
                  Text("subject", TrimBoth(block.substr(qwk_header::kSubjectOffset,
                                                        qwk_header::kSubjectWidth))),
                  Number("blocks", header.BlockCount)};
    if (json) {
      row.push_back(Text("kind", kind));
      row.push_back(kind == "control" && request ? Text("request", header.Request)
                                                 : Null("request"));
    }
    if (node && kind == "control") {
      const std::string why = WhyNotApplied(header, *node);
      row.push_back(Flag("applies", why.empty()));
      row.push_back(why.empty() ? (json ? Null("why not") : Text("why not", "-"))
                                : Text("why not", why));
    } else if (node) {
      row.push_back(Flag("applies", false));
      row.push_back(json ? Null("why not") : Text("why not", "-"));
    }
    row.push_back(Text("action", action));
    report.List.push_back(std::move(row));
    if (length > blocks - current) break;
    current += length;
  }
  PrintReport(report, json);
  return kDone;
}

int InspectDoor(const std::string& name, bool json) {
  const host::File file = host::OpenForReading(name);
  if (!file.IsOpen()) return FileError("door record", name, file);
  const std::int64_t got =
      std::min<std::int64_t>(host::FileSize(file), pcboard_sys::kDoorRecordSize);
  const DoorRecord door = DoorRecordFrom(file);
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
    } else if (arg == "--version") {
      Out("orvanex-inspect (" + std::string(kVersion) + ")\n");
      return kDone;
    } else if (arg.size() > 1 && arg[0] == '-') {
      return Usage("unknown option \"" + arg + "\"");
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
  if (command == "reply" && (operands == 1 || operands == 2)) {
    return InspectReply(words[1], operands == 2 ? std::optional(words[2]) : std::nullopt, json);
  }
  if (command == "door" && operands == 1) return InspectDoor(words[1], json);
  if (command == "board" || command == "users" || command == "conferences" || command == "reply" ||
      command == "door") {
    return Usage("wrong number of files for \"" + command + "\"");
  }
  return Usage("unknown command \"" + command + "\"");
}

}  // namespace orvanex::inspect
