// The inspect tool's report model: a summary of typed fields and lists of
// rows, built once by a view, and two printers: aligned text and JSON. Every
// view builds one.
#pragma once

#include <cstdint>
#include <optional>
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

struct Field;
using Record = std::vector<Field>;

/// A typed value of a report, UTF-8. Text output shows it plainly (null as
/// "-", a list as its items with spaces between), or as its Words when it
/// has them: the text form of a value that JSON gives as data (a null that
/// text explains, a record that text sums up in a sentence).
struct Value {
  enum class Kind { Null, Text, Number, Flag, Date, List, Record };
  Kind Type = Kind::Null;
  std::string String;                // Text
  std::int64_t Integer = 0;          // Number; Flag, 0 or 1; Date, the board's day number
  std::vector<Value> Items;          // List
  Record Fields;                     // Record
  std::optional<std::string> Words;  // text output shows these instead
};

/// One field of a report: "label  value" in text, "key": value in JSON. A
/// date is two members in JSON: "key" and "keyDay".
struct Field {
  std::string Label;
  std::string Key;
  Value Data;
  bool JsonOnly = false;  // a column of data that the text leaves out
};

/// A field's label, and its JSON key: by default the label's words run
/// together ("may use" is "mayUse").
struct Name {
  Name(const char* label);  // NOLINT: a label alone names most fields
  Name(std::string label);  // NOLINT
  Name(std::string label, std::string key);
  std::string Label;
  std::string Key;
};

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

/// The report as aligned text: the summary, then each list as a table.
std::string TextReport(const Report& report);

/// The report as one JSON object: {"summary": {...}, "LIST": [...], TOP...}.
std::string JsonReport(const Report& report);

/// Prints the report on standard output, in JSON or as text, its lines ended
/// as the host ends lines.
void PrintReport(const host::Context& cx, const Report& report, bool json);

/// Standard output, its lines ended as the host ends lines.
void Out(const host::Context& cx, std::string_view text);

/// A warning for a person on standard error; the figures are still shown.
void Warn(const host::Context& cx, const std::string& text);

/// A text from the board's files (or of our own, which is ASCII): decoded
/// from code page 437.
Field Text(Name name, std::string_view value);
/// A text written as it stands, not decoded: a host path.
Field Verbatim(Name name, std::string value);
Field Null(Name name);
Field Number(Name name, std::int64_t value);
Field Flag(Name name, bool value);
/// A date of the board's: in text its MM-DD-YY, the full date and the day
/// number; in JSON "YYYY-MM-DD" (null for no date) and the day number beside it.
Field Date(Name name, std::uint16_t n);
/// Numbers: "1 2 3" in text (`none` for no number), [1, 2, 3] in JSON.
Field Numbers(Name name, const std::vector<std::int64_t>& numbers, std::string none = "");
/// The conferences whose bits are set, "(none)" in text for no conference.
Field ConferenceList(Name name, const BitField& bits);
/// Values: [a, b] in JSON, "a b" in text.
Field List(Name name, std::vector<Value> items);
/// A nested record: an object in JSON, summed up in `words` in text (a
/// record that only JSON shows needs none).
Field Nested(Name name, Record fields, std::string_view words = {});
/// The field, shown in text as `words` (from code page 437) instead.
Field InWords(Field field, std::string_view words);
/// The field, a column of JSON alone.
Field JsonOnly(Field field);

/// Says that a file cannot be read, with the system's reason, and gives the
/// exit code for it.
int FileError(const host::Context& cx, const std::string& what, const std::string& name,
              const host::File& file);

}  // namespace orvanex::inspect
