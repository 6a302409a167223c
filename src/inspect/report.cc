/*
 * Builds the fields of a report and prints the whole as aligned text or as JSON. The field makers
 * settle a value's kind and turn the board's CP437 into UTF-8, so both printers work on UTF-8 and
 * leave escaping to the moment of output. One report serves both forms: JsonOnly hides a field
 * from the text, and Words replaces a value in the text while JSON keeps the typed one. Both forms
 * are built with "\n" line ends, which Out turns into the host's.
 */
#include "inspect/report.h"

#include <algorithm>
#include <cstdio>

#include "util/cp437.h"
#include "util/dates.h"
#include "util/text.h"

namespace orvanex::inspect {

// Each "\n" is written as the host's line end and the pieces between go out unchanged. "a\nb"
// gives a, a line end and b, with nothing added after the b. Field values have their control bytes
// escaped before they get here, so the line ends met are those of the layout.
void Out(const host::Context& cx, std::string_view text) {
  for (std::size_t start = 0; start < text.size();) {
    const std::size_t end = text.find('\n', start);
    const std::string_view piece =
        text.substr(start, end == std::string_view::npos ? end : end - start);
    std::fwrite(piece.data(), 1, piece.size(), stdout);
    if (end == std::string_view::npos) break;
    const std::string_view lineEnd = host::HostLineEnd(cx);
    std::fwrite(lineEnd.data(), 1, lineEnd.size(), stdout);
    start = end + 1;
  }
}

void Warn(const host::Context& cx, const std::string& text) { host::Say(cx, "warning: " + text); }

namespace {

// A JSON string of `text` (UTF-8): `"` and `\` escaped, and the control
// bytes and DEL as \u00XX.
std::string Json(std::string_view text) {
  std::string out = "\"";
  // The bytes must be unsigned: as signed chars, those from 0x80 up could be negative, pass the
  // test for control bytes and break UTF-8 sequences.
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

// Text output shows the control bytes escaped, as the log does, so that a
// field holding a line end stays on its line; the rest is UTF-8.
std::string Plain(std::string_view text) { return EscapeControlBytes(text); }

// Makes a JSON key by dropping the spaces and raising the letter after each: "may use" becomes
// "mayUse". The first letter stays as it is.
std::string ToKey(std::string_view label) {
  std::string key;
  bool upper = false;
  for (char c : label) {
    if (c == ' ') {
      upper = true;
    } else {
      key += upper ? AsciiUpper(c) : c;
      upper = false;
    }
  }
  return key;
}

Value Of(Value::Kind kind) {
  Value value;
  value.Type = kind;
  return value;
}

Field Make(Name name, Value value) {
  Field field;
  field.Label = std::move(name.Label);
  field.Key = std::move(name.Key);
  field.Data = std::move(value);
  return field;
}

// ---- Text

std::string DateText(std::int64_t n) {
  // The cast loses nothing, as Date stores a 16-bit day number. Day 0 stands for no date and gets
  // no ISO form.
  const auto day = static_cast<std::uint16_t>(n);
  if (day == 0) return DayNumberToDate(day) + " (no date)";
  return DayNumberToDate(day) + " (" + DayNumberToIsoDate(day) + ", day " + std::to_string(n) + ")";
}

// A value as the text output shows it.
std::string TextOf(const Value& value) {
  // Words come before the kind, so they can stand in for any value; JsonOf does not look at them.
  if (value.Words) return Plain(*value.Words);
  switch (value.Type) {
    case Value::Kind::Null:
      return "-";
    case Value::Kind::Text:
      return Plain(value.String);
    case Value::Kind::Number:
      return std::to_string(value.Integer);
    case Value::Kind::Flag:
      return value.Integer != 0 ? "true" : "false";
    case Value::Kind::Date:
      return DateText(value.Integer);
    case Value::Kind::List: {
      std::string text;
      for (const Value& item : value.Items) text += (text.empty() ? "" : " ") + TextOf(item);
      return text;
    }
    case Value::Kind::Record:
      break;  // a record always has its words
  }
  return "";
}

// The fields the text shows.
std::vector<const Field*> TextFields(const Record& record) {
  // The pointers lead into the record, which must outlive the result.
  std::vector<const Field*> shown;
  for (const Field& field : record) {
    if (!field.JsonOnly) shown.push_back(&field);
  }
  return shown;
}

// Columns line up by characters, not bytes.
std::size_t Width(std::string_view text) {
  std::size_t width = 0;
  for (unsigned char c : text) {
    // Skips UTF-8 continuation bytes, those of the form 10xxxxxx. For C3 A9, one accented letter,
    // C3 counts and A9 does not, which gives width 1.
    if ((c & 0xC0) != 0x80) ++width;
  }
  return width;
}

// The cells of one line of a table, each padded to its column's width but the
// last; no spaces at the end.
std::string TableLine(const std::vector<std::string>& cells,
                      const std::vector<std::size_t>& widths) {
  std::string text;
  for (std::size_t i = 0; i < cells.size(); ++i) {
    text += cells[i];
    // Two spaces part the columns: a cell of 2 characters in a column of width 10 gets 10 + 2 - 2
    // = 10 spaces. The sum is unsigned, so a column's width must be no less than its cell's, as
    // TableText sees to.
    if (i + 1 < cells.size()) text += std::string(widths[i] + 2 - Width(cells[i]), ' ');
  }
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text + "\n";
}

// A list as a table: a head of labels from the first row, then a line per
// row; columns as wide as their widest value.
std::string TableText(const RowList& list) {
  // Has to come first, as the head below is taken from the first row.
  if (list.Rows.empty()) return "\n(no " + list.Name + ")\n";
  std::vector<std::string> head;
  // The first row alone gives the labels and the number of columns, so every row must hold the
  // same text fields in the same order. A value that does not apply is therefore added as Null,
  // shown as "-", and not left out.
  for (const Field* field : TextFields(list.Rows.front())) head.push_back(field->Label);
  std::vector<std::vector<std::string>> lines;
  for (const Record& row : list.Rows) {
    std::vector<std::string> cells;
    for (const Field* field : TextFields(row)) cells.push_back(TextOf(field->Data));
    lines.push_back(std::move(cells));
  }
  std::vector<std::size_t> widths;
  // Labels are measured in bytes here, cells in characters, so labels are expected to be ASCII.
  for (const std::string& label : head) widths.push_back(label.size());
  for (const std::vector<std::string>& cells : lines) {
    for (std::size_t i = 0; i < cells.size() && i < widths.size(); ++i) {
      widths[i] = std::max(widths[i], Width(cells[i]));
    }
  }
  std::string text = "\n" + TableLine(head, widths);
  for (const std::vector<std::string>& cells : lines) text += TableLine(cells, widths);
  return text;
}

// The summary: a label, padded to the longest, and the value.
std::string SummaryText(const Record& summary) {
  const std::vector<const Field*> shown = TextFields(summary);
  std::size_t width = 0;
  for (const Field* field : shown) width = std::max(width, field->Label.size());
  std::string text;
  for (const Field* field : shown) {
    // With "packet header" (13) as the longest label, "bytes" gets 13 + 2 - 5 = 10 spaces, so the
    // values start in one column.
    text += field->Label + std::string(width + 2 - field->Label.size(), ' ') + TextOf(field->Data) +
            "\n";
  }
  return text;
}

// ---- JSON

std::string JsonOf(const Value& value);

// The members of an object: "key": value, and a date's day number beside it.
std::string JsonMembers(const Record& record) {
  std::string text;
  for (const Field& field : record) {
    if (!text.empty()) text += ", ";
    text += Json(field.Key) + ": " + JsonOf(field.Data);
    if (field.Data.Type == Value::Kind::Date) {
      // A date under the key "last" also gives "lastDay" with the plain number. Day 0 gives null
      // and 0, so a script can still see what was stored.
      text += ", " + Json(field.Key + "Day") + ": " + std::to_string(field.Data.Integer);
    }
  }
  return text;
}

// Calls JsonMembers for a record, which calls this for each member, so records nest to any depth;
// hence the declaration ahead of both.
std::string JsonOf(const Value& value) {
  switch (value.Type) {
    case Value::Kind::Null:
      return "null";
    case Value::Kind::Text:
      return Json(value.String);
    case Value::Kind::Number:
      return std::to_string(value.Integer);
    case Value::Kind::Flag:
      return value.Integer != 0 ? "true" : "false";
    case Value::Kind::Date:
      return value.Integer == 0
                 ? "null"
                 : Json(DayNumberToIsoDate(static_cast<std::uint16_t>(value.Integer)));
    case Value::Kind::List: {
      std::string text;
      for (const Value& item : value.Items) text += (text.empty() ? "" : ", ") + JsonOf(item);
      return "[" + text + "]";
    }
    case Value::Kind::Record:
      return "{" + JsonMembers(value.Fields) + "}";
  }
  return "null";
}

// A list of rows: one row a line.
std::string JsonRows(const RowList& list) {
  // The list's name is the key as it stands, without ToKey: spaces in it would stay.
  std::string text = Json(list.Name) + ": [";
  for (std::size_t i = 0; i < list.Rows.size(); ++i) {
    text += (i > 0 ? ",\n  {" : "\n  {") + JsonMembers(list.Rows[i]) + "}";
  }
  return text + (list.Rows.empty() ? "]" : "\n]");
}

}  // namespace

Name::Name(const char* label) : Name(std::string(label)) {}
// The key is made from the member Label, as the parameter has been moved from by then. This needs
// Label to be declared before Key in the class.
Name::Name(std::string label) : Label(std::move(label)), Key(ToKey(Label)) {}
Name::Name(std::string label, std::string key) : Label(std::move(label)), Key(std::move(key)) {}

// Top is not shown here; JsonReport alone writes it.
std::string TextReport(const Report& report) {
  std::string text = SummaryText(report.Summary);
  for (const RowList& list : report.Lists) text += TableText(list);
  return text;
}

std::string JsonReport(const Report& report) {
  std::string text = "{\"summary\": {" + JsonMembers(report.Summary) + "}";
  for (const RowList& list : report.Lists) text += ", " + JsonRows(list);
  // Top's members stand beside "summary" and the lists in the outer object, so their keys must
  // differ from those. The test avoids a stray comma when there are none.
  if (!report.Top.empty()) text += ", " + JsonMembers(report.Top);
  return text + "}\n";
}

void PrintReport(const host::Context& cx, const Report& report, bool json) {
  Out(cx, json ? JsonReport(report) : TextReport(report));
}

// For bytes in the board's CP437. Text that is UTF-8 already belongs in Verbatim, or its bytes
// from 0x80 up would be converted a second time.
Field Text(Name name, std::string_view value) {
  return Verbatim(std::move(name), Cp437ToUtf8(value));
}
Field Verbatim(Name name, std::string value) {
  Value text = Of(Value::Kind::Text);
  text.String = std::move(value);
  return Make(std::move(name), std::move(text));
}
Field Null(Name name) { return Make(std::move(name), Value{}); }
Field Number(Name name, std::int64_t value) {
  Value number = Of(Value::Kind::Number);
  number.Integer = value;
  return Make(std::move(name), std::move(number));
}
Field Flag(Name name, bool value) {
  Value flag = Of(Value::Kind::Flag);
  flag.Integer = value ? 1 : 0;
  return Make(std::move(name), std::move(flag));
}
Field Date(Name name, std::uint16_t n) {
  Value date = Of(Value::Kind::Date);
  date.Integer = n;
  return Make(std::move(name), std::move(date));
}

Field List(Name name, std::vector<Value> items) {
  Value list = Of(Value::Kind::List);
  list.Items = std::move(items);
  return Make(std::move(name), std::move(list));
}

// An empty list shows `none` in the text but stays [] in JSON. Unlike InWords, this stores the
// words without converting them, so they are given in UTF-8.
Field Numbers(Name name, const std::vector<std::int64_t>& numbers, std::string none) {
  std::vector<Value> items;
  for (const std::int64_t n : numbers) items.push_back(Number("", n).Data);
  Field field = List(std::move(name), std::move(items));
  if (numbers.empty()) field.Data.Words = std::move(none);
  return field;
}

Field ConferenceList(Name name, const BitField& bits) {
  std::vector<std::int64_t> set;
  // The field's size is in bytes, so two bytes are asked for conferences 0 to 15; with bits 0 and
  // 9 set the text shows "0 9".
  for (std::int64_t k = 0; k < static_cast<std::int64_t>(bits.size()) * 8; ++k) {
    if (TestBit(bits, k)) set.push_back(k);
  }
  return Numbers(std::move(name), set, "(none)");
}

// The words are required because TextOf has no form of its own for a record: without them the cell
// would be empty.
Field Nested(Name name, Record fields, std::string_view words) {
  Value record = Of(Value::Kind::Record);
  record.Fields = std::move(fields);
  return InWords(Make(std::move(name), std::move(record)), words);
}

Field InWords(Field field, std::string_view words) {
  field.Data.Words = Cp437ToUtf8(words);
  return field;
}

Field JsonOnly(Field field) {
  field.JsonOnly = true;
  return field;
}

// The result is kFileError on both paths, so a view can return the call directly.
int FileError(const host::Context& cx, const std::string& what, const std::string& name,
              const host::File& file) {
  // A file that opens but could not be read has been said by its reader.
  if (file.IsOpen()) return kFileError;
  // An error number of 0 means there is no system reason to give, and the message ends after the
  // name.
  const std::string reason = file.Error != 0 ? ": " + host::ErrorText(cx, file.Error) : "";
  host::Say(cx, "cannot read the " + what + " \"" + name + "\"" + reason);
  return kFileError;
}

}  // namespace orvanex::inspect
