// The inspect tool's report model: a summary of named values and lists of
// rows, printed as aligned text or as JSON. Every view builds one.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host.h"
#include "user/user_file.h"

namespace orvanex::inspect {

// The tool's exit codes.
constexpr int kDone = 0;
constexpr int kUsageError = 1;
constexpr int kFileError = 2;

/// One value of a report: shown as "Key  value" in text, as "key": value in
/// JSON. A value that is not quoted is JSON as it stands (a number, a list, a
/// boolean, null or an object); null shows as "-" in text.
struct Field {
  std::string Key;
  std::string Value;
  bool Quoted = true;  // a text, not a number, a list or a boolean
};

using Record = std::vector<Field>;

/// A list of rows, shown as a table of columns in text.
struct RowList {
  std::string Name;
  std::vector<Record> Rows;
};

struct Report {
  Record Summary;
  std::vector<RowList> Lists;
  Record Top;  // JSON only: further members of the top-level object
};

/// Prints the report on standard output, its lines ended as the host ends
/// lines.
void PrintReport(const host::Context& cx, const Report& report, bool json);

/// Standard output, its lines ended as the host ends lines.
void Out(const host::Context& cx, std::string_view text);

/// A warning for a person on standard error; the figures are still shown.
void Warn(const host::Context& cx, const std::string& text);

/// A JSON string of `text` (UTF-8): `"` and `\` escaped, and the control
/// bytes and DEL as \u00XX.
std::string Json(std::string_view text);

/// A JSON object of the record's fields.
std::string JsonObject(const Record& record);

/// A text from the board's files (or of our own, which is ASCII): decoded
/// from code page 437.
Field Text(std::string key, std::string_view value);
Field Null(std::string key);
Field Number(std::string key, std::int64_t value);
Field Flag(std::string key, bool value);

/// A date of the board's: in text its MM-DD-YY, the full date and the day
/// number; in JSON "YYYY-MM-DD" (null for no date) and the day number beside it.
void AddDate(Record& record, const std::string& key, std::uint16_t n, bool json);

/// The conferences whose bits are set: "1 2 3" in text, [1, 2, 3] in JSON.
std::string ConferenceList(const BitField& bits, bool json);

/// Says that a file cannot be read, with the system's reason, and gives the
/// exit code for it.
int FileError(const host::Context& cx, const std::string& what, const std::string& name,
              const host::File& file);

/// Today's day number.
std::int32_t TodayNumber(const host::Context& cx);

}  // namespace orvanex::inspect
