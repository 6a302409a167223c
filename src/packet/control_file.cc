#include "packet/control_file.h"

#include <algorithm>

#include "io/text_file.h"
#include "platform/host.h"
#include "util/dates.h"
#include "util/paths.h"
#include "util/text.h"

namespace orvanex {
namespace {

// Positions in the carried lines: input lines 1 to 11, then the screens.
constexpr std::size_t kHeadLines = 11;
constexpr std::size_t kScreenLines = 3;
// Line 6's date and time parts: its first 8 characters and its last 8.
constexpr std::size_t kDatePart = 8;
constexpr std::size_t kTimePart = 8;
// A date with a four-digit year, MM-DD-YYYY, and where its year's last two
// digits begin.
constexpr std::size_t kLongDate = 10;
constexpr std::size_t kCenturyDigits = 6;
constexpr std::size_t kYearDigits = 8;

const std::string& InputLine(const std::vector<std::string>& carried, std::size_t number) {
  return carried[number - 1];
}

// A byte count in kilobytes, truncated toward zero.
std::int64_t KValue(std::int32_t bytes) { return bytes / 1024; }

std::string Number(std::int64_t n) { return std::to_string(n); }

// A text field of a record cut at its first NUL, then trimmed.
std::string TrimmedField(std::string_view field) { return TrimRight(UpToNul(field)); }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// MM-DD-YYYY: two digits, "-", two digits, "-", four digits.
bool IsLongDate(std::string_view text) {
  if (text.size() != kLongDate) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const bool dash = i == 2 || i == 5;
    if (dash ? text[i] != '-' : !IsDigit(text[i])) return false;
  }
  return true;
}

// The packet's date, MM-DD-YY, from line 6. The board writes MM-DD-YY,HH:MM:SS
// there, but the QWK documents give MM-DD-YYYY,HH:MM:SS, and mail programs
// write that: its year is cut to the last two digits rather than to the
// century.
std::string PacketDate(std::string_view line6) {
  const std::string_view date = line6.substr(0, line6.find(','));
  if (IsLongDate(date)) {
    return std::string(date.substr(0, kCenturyDigits)) + std::string(date.substr(kYearDigits));
  }
  return std::string(line6.substr(0, kDatePart));
}

}  // namespace

ControlFileDecision DecideControlFile(const host::Context& cx, const ProgramConfiguration& config,
                                      const HostConfiguration& hostConfig, const host::File& names,
                                      const ConferenceTable& table) {
  if (!HasOption(config, 'C')) return {false, "option C not given"};
  const std::string problem = ConferenceNamesProblem(cx, hostConfig, names, table);
  if (!problem.empty()) return {false, "no conference names file: " + problem};
  return {true, "option C given"};
}

std::optional<std::vector<std::string>> ReadControlLines(const host::Context& cx,
                                                         std::string_view controlFilePath) {
  // Lines may end with LF alone, as a mail program on the host writes them.
  io::TextReader reader = io::OpenTextFile(cx, controlFilePath, io::LineEnds::CrOrLf);
  host::ReportCannotOpen(cx, controlFilePath, reader.Source);
  // Only a file that is not there reads as empty lines; one that is there
  // holds lines the door cannot know.
  const host::File& file = reader.Source;
  if (!file.IsOpen() && !file.Path.Empty() && file.Error != 0 &&
      !host::IsAbsence(cx, file.Error)) {
    return std::nullopt;
  }
  std::vector<std::string> lines;
  for (std::size_t i = 0; i < kHeadLines; ++i) lines.push_back(io::ReadLine(reader));
  // Line 11 counts the listed conferences less one; each takes two lines.
  const std::int64_t last = ReadInteger(lines[kHeadLines - 1], " ");
  for (std::int64_t k = 0; k <= last && !io::AtEndOfText(reader); ++k) {
    io::ReadLine(reader);
    io::ReadLine(reader);
  }
  for (std::size_t i = 0; i < kScreenLines; ++i) lines.push_back(io::ReadLine(reader));
  if (!reader.Read) {
    host::ReportCannotRead(cx, controlFilePath, reader.Source, reader.Read.Error);
    return std::nullopt;
  }
  return lines;
}

std::vector<std::string> BuildControlLines(const std::vector<std::string>& carried,
                                           const ProgramConfiguration& config,
                                           const DoorRecord& door, const UserDoorFile& user,
                                           const ConferenceTable& table,
                                           std::int16_t highestConference) {
  std::vector<std::string> lines;
  lines.push_back(InputLine(carried, 1));  // 1: board name
  lines.push_back(config.BoardLocation);   // 2: board location
  lines.push_back(config.BoardPhone);      // 3: board phone
  lines.push_back(InputLine(carried, 4));  // 4: sysop
  // 5: the door's name, then the board ID from the comma on.
  const std::string& registration = InputLine(carried, 5);
  const std::size_t comma = registration.find(',');
  lines.push_back("ORVANEX" +
                  (comma == std::string::npos ? std::string() : registration.substr(comma)));
  lines.push_back(InputLine(carried, 6));    // 6: packet date and time
  lines.push_back(UpToNul(FullName(door)));  // 7: the caller, up to a NUL, blanks kept
  lines.push_back(InputLine(carried, 8));
  lines.push_back(InputLine(carried, 9));
  lines.push_back(InputLine(carried, 10));         // 10: messages in the packet
  lines.push_back(Number(table.AccessibleCount));  // 11: listed conferences less one

  // 12 to T: the conferences the caller may use, conference 0 first. A name
  // ends at its first NUL: the board pads names with NULs, and a NUL in the
  // list throws a reader's conference list out of step.
  for (const std::int64_t k : ListedConferences(table, highestConference)) {
    lines.push_back(Number(k));
    lines.push_back(UpToNul(NameOf(table.Entries[static_cast<std::size_t>(k)])));
  }

  for (std::size_t i = 1; i <= kScreenLines; ++i) {
    lines.push_back(InputLine(carried, kHeadLines + i));  // T+1 to T+3: the screens
  }
  const std::int32_t dailyK = static_cast<std::int32_t>(KValue(DailyDownloadBytes(user)));
  const std::string& packetDate = InputLine(carried, 6);
  lines.push_back("0");                       // T+4
  lines.push_back(Number(PageLength(user)));  // T+5
  // T+6 to T+10, the caller's names, city and phones: each ends at its first
  // NUL, then loses its trailing blanks.
  for (const std::string& field :
       {CallerName(user), FirstName(door), City(user), HomePhone(user), BusinessPhone(user)}) {
    lines.push_back(TrimmedField(field));
  }
  lines.push_back(Number(SecurityLevel(user)));          // T+11
  lines.push_back(DayNumberToDate(ExpiryDate(user)));    // T+12
  lines.push_back(DayNumberToDate(LastCallDate(user)));  // T+13
  lines.push_back(UpToNul(LastCallTime(user)));          // T+14
  // T+15 to T+20: calls, last conference, K and files downloaded, K and files
  // uploaded.
  for (const std::int64_t n : {std::int64_t{TimesOn(user)}, std::int64_t{LastConference(user)},
                               KValue(TotalDownloadBytes(user)), std::int64_t{DownloadCount(user)},
                               KValue(TotalUploadBytes(user)), std::int64_t{UploadCount(user)}}) {
    lines.push_back(Number(n));
  }
  lines.push_back(Number(MinutesAllowed(door)));                         // T+21
  lines.push_back(Number(MinutesLeft(door)));                            // T+22
  lines.push_back(Number(MinutesUsedCount(door)));                       // T+23
  lines.push_back(Number(DownloadKLimit(door)));                         // T+24
  lines.push_back(Number(std::int64_t{DownloadKLimit(door)} - dailyK));  // T+25
  lines.push_back(Number(dailyK));                                       // T+26
  // T+27 and T+28: line 6 holds the packet's date and time, MM-DD-YY,HH:MM:SS.
  lines.push_back(packetDate.size() > kTimePart ? packetDate.substr(packetDate.size() - kTimePart)
                                                : packetDate);  // T+27: the time
  lines.push_back(PacketDate(packetDate));                      // T+28: the date
  lines.push_back("");                                          // T+29
  lines.push_back("0");                                         // T+30
  return lines;
}

ControlFileOutcome WriteControlFile(const host::Context& cx, std::string_view controlFilePath,
                                    const std::optional<std::vector<std::string>>& carried,
                                    const ProgramConfiguration& config, const DoorRecord& door,
                                    const UserDoorFile& user, const ConferenceTable& table,
                                    std::int16_t highestConference) {
  // Its lines would be carried over as empty ones: the board's file is better.
  if (!carried) return ControlFileOutcome::NotRead;

  const std::vector<std::string> lines =
      BuildControlLines(*carried, config, door, user, table, highestConference);
  const std::string tempPath = ChangeExtension(controlFilePath, "$$$");
  io::TextWriter writer = io::CreateTextFile(cx, tempPath);
  for (const std::string& line : lines) io::WriteLine(cx, writer, line);
  // The new file is on the disk before it takes the old one's place, so that
  // a power loss leaves one or the other whole. Nothing of the run stays
  // behind when it cannot.
  if (!io::SyncAndCloseTextFile(cx, writer)) {
    host::ReportCannotWrite(cx, tempPath, writer.FailureReason());
    (void)host::DeleteFile(cx, tempPath);  // best effort: the failure is said already
    return ControlFileOutcome::NotWritten;
  }
  if (const host::Status renamed = host::ReplaceFile(cx, tempPath, controlFilePath); !renamed) {
    host::ReportCannotWrite(cx, controlFilePath, host::ErrorText(cx, renamed.Error));
    (void)host::DeleteFile(cx, tempPath);  // best effort: the failure is said already
    return ControlFileOutcome::NotWritten;
  }
  if (const host::Status synced = host::SyncFolderOf(cx, controlFilePath); !synced) {
    host::ReportCannotWrite(cx, controlFilePath, host::ErrorText(cx, synced.Error));
  }
  return ControlFileOutcome::Rewritten;
}

}  // namespace orvanex
