#include "inspect/report.h"

#include <algorithm>
#include <cstdio>

#include "util/cp437.h"
#include "util/dates.h"
#include "util/text.h"

namespace orvanex::inspect {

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

void Warn(const host::Context& cx, const std::string& text) {
  host::PrintDiagnostic(cx, "orvanex-inspect: warning: " + text);
}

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

namespace {

// Text output shows the control bytes escaped, as the log does, so that a
// field holding a line end stays on its line; the rest is UTF-8.
std::string Plain(std::string_view text) { return EscapeControlBytes(text); }

// A value as the text output shows it.
std::string Shown(const Field& field) {
  if (!field.Quoted && field.Value == "null") return "-";
  return Plain(field.Value);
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
      key += upper ? AsciiUpper(c) : c;
      upper = false;
    }
  }
  return key;
}

std::string JsonValue(const Field& field) { return field.Quoted ? Json(field.Value) : field.Value; }

void PrintTable(const host::Context& cx, const RowList& list) {
  Out(cx, "\n");
  if (list.Rows.empty()) {
    Out(cx, "(no " + list.Name + ")\n");
    return;
  }
  // Columns as wide as their widest value.
  std::vector<std::size_t> widths;
  for (const Field& field : list.Rows.front()) widths.push_back(field.Key.size());
  for (const Record& row : list.Rows) {
    for (std::size_t i = 0; i < row.size() && i < widths.size(); ++i) {
      widths[i] = std::max(widths[i], Width(Shown(row[i])));
    }
  }
  const auto line = [&](const std::vector<std::string>& cells) {
    std::string text;
    for (std::size_t i = 0; i < cells.size(); ++i) {
      text += cells[i];
      if (i + 1 < cells.size()) text += std::string(widths[i] + 2 - Width(cells[i]), ' ');
    }
    while (!text.empty() && text.back() == ' ') text.pop_back();
    Out(cx, text + "\n");
  };
  std::vector<std::string> head;
  for (const Field& field : list.Rows.front()) head.push_back(field.Key);
  line(head);
  for (const Record& row : list.Rows) {
    std::vector<std::string> cells;
    for (const Field& field : row) cells.push_back(Shown(field));
    line(cells);
  }
}

}  // namespace

std::string JsonObject(const Record& record) {
  std::string text = "{";
  for (std::size_t i = 0; i < record.size(); ++i) {
    if (i > 0) text += ", ";
    text += Json(ToKey(record[i].Key)) + ": " + JsonValue(record[i]);
  }
  return text + "}";
}

void PrintReport(const host::Context& cx, const Report& report, bool json) {
  if (json) {
    Out(cx, "{\"summary\": " + JsonObject(report.Summary));
    for (const RowList& list : report.Lists) {
      Out(cx, ", " + Json(list.Name) + ": [");
      for (std::size_t i = 0; i < list.Rows.size(); ++i) {
        Out(cx, (i > 0 ? ",\n  " : "\n  ") + JsonObject(list.Rows[i]));
      }
      Out(cx, list.Rows.empty() ? "]" : "\n]");
    }
    for (const Field& field : report.Top) Out(cx, ", " + Json(field.Key) + ": " + JsonValue(field));
    Out(cx, "}\n");
    return;
  }
  std::size_t width = 0;
  for (const Field& field : report.Summary) width = std::max(width, field.Key.size());
  for (const Field& field : report.Summary) {
    Out(cx, field.Key + std::string(width + 2 - field.Key.size(), ' ') + Shown(field) + "\n");
  }
  for (const RowList& list : report.Lists) PrintTable(cx, list);
}

Field Text(std::string key, std::string_view value) {
  return {std::move(key), Cp437ToUtf8(value), true};
}
Field Null(std::string key) { return {std::move(key), "null", false}; }
Field Number(std::string key, std::int64_t value) {
  return {std::move(key), std::to_string(value), false};
}
Field Flag(std::string key, bool value) {
  return {std::move(key), value ? "true" : "false", false};
}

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

std::string ConferenceList(const BitField& bits, bool json) {
  std::string list;
  for (std::int64_t k = 0; k < static_cast<std::int64_t>(bits.size()) * 8; ++k) {
    if (!TestBit(bits, k)) continue;
    if (!list.empty()) list += json ? ", " : " ";
    list += std::to_string(k);
  }
  return json ? "[" + list + "]" : (list.empty() ? "(none)" : list);
}

int FileError(const host::Context& cx, const std::string& what, const std::string& name,
              const host::File& file) {
  // A file that opens but could not be read has been said by its reader.
  if (file.IsOpen()) return kFileError;
  const std::string reason = file.Error != 0 ? ": " + host::ErrorText(cx, file.Error) : "";
  host::PrintDiagnostic(cx,
                        "orvanex-inspect: cannot read the " + what + " \"" + name + "\"" + reason);
  return kFileError;
}

std::int32_t TodayNumber(const host::Context& cx) {
  const host::Date today = host::Today(cx);
  return DayNumberOfDate(today.Year, today.Month, today.Day);
}

}  // namespace orvanex::inspect
