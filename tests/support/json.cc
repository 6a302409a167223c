/*
 * Turns a JSON text into a tree of JsonValue and looks up parts of that tree. ParseJson sets up a
 * Parser whose position moves only forward; Value reads one value and calls itself for what is
 * nested inside, leaving the position just past what it took. Bad text and failed lookups both
 * throw std::runtime_error.
 */
#include "support/json.h"

#include <cstdlib>
#include <stdexcept>

namespace orvanex::testing {
namespace {

struct Parser {
  // Held by reference, so the text must outlive the parser.
  const std::string& Text;
  std::size_t At = 0;

  // The offset is where reading stopped, which for a control byte or an unknown escape is one past
  // that byte.
  [[noreturn]] void Fail(const std::string& what) const {
    throw std::runtime_error("not JSON at offset " + std::to_string(At) + ": " + what);
  }
  void SkipBlanks() {
    while (At < Text.size() && (Text[At] == ' ' || Text[At] == '\n' || Text[At] == '\r' ||
                                Text[At] == '\t')) {
      ++At;
    }
  }
  void Expect(char c) {
    SkipBlanks();
    if (At >= Text.size() || Text[At] != c) Fail(std::string("expected ") + c);
    ++At;
  }
  // Moves on only when the whole word matches, so several words can be tried in turn at the same
  // place.
  bool Take(const std::string& word) {
    if (Text.compare(At, word.size(), word) != 0) return false;
    At += word.size();
    return true;
  }
  // Each byte after the first carries six bits: 0xE9 becomes C3 A9, and 0x20AC becomes E2 82 AC.
  // Four hex digits cannot exceed 0xFFFF, so three bytes are enough.
  static void PutUtf8(std::string& out, unsigned code) {
    if (code < 0x80) {
      out += static_cast<char>(code);
    } else if (code < 0x800) {
      out += static_cast<char>(0xC0 | (code >> 6));
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
      out += static_cast<char>(0xE0 | (code >> 12));
      out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    }
  }
  std::string String() {
    Expect('"');
    std::string out;
    for (;;) {
      if (At >= Text.size()) Fail("unterminated string");
      const char c = Text[At++];
      if (c == '"') return out;
      // char may be signed; without the cast, UTF-8 bytes from 0x80 up would be negative and taken
      // for control bytes.
      if (static_cast<unsigned char>(c) < 0x20) Fail("a control byte inside a string");
      if (c != '\\') {
        out += c;
        continue;
      }
      if (At >= Text.size()) Fail("unterminated escape");
      const char e = Text[At++];
      switch (e) {
        case '"': out += '"'; break;
        case '\\': out += '\\'; break;
        case '/': out += '/'; break;
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'u': {
          if (At + 4 > Text.size()) Fail("short \\u escape");
          const std::string hex = Text.substr(At, 4);
          // strtoul would accept a sign or leading blanks and stop quietly at a bad character, so
          // the four digits are checked first.
          if (hex.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) {
            Fail("bad \\u escape");
          }
          At += 4;
          PutUtf8(out, static_cast<unsigned>(std::strtoul(hex.c_str(), nullptr, 16)));
          break;
        }
        default:
          Fail("unknown escape");
      }
    }
  }
  JsonValue Value() {
    SkipBlanks();
    if (At >= Text.size()) Fail("no value");
    JsonValue value;
    const char c = Text[At];
    if (c == '{') {
      value.Type = JsonValue::Kind::Object;
      ++At;
      SkipBlanks();
      // The empty object is settled here because the loop below insists on a member, which also
      // makes it refuse a comma right before the closing brace.
      if (At < Text.size() && Text[At] == '}') {
        ++At;
        return value;
      }
      for (;;) {
        SkipBlanks();
        std::string key = String();
        Expect(':');
        // A repeated key is kept as a further member, and lookup by key finds the first one.
        value.Members.emplace_back(std::move(key), Value());
        SkipBlanks();
        if (At < Text.size() && Text[At] == ',') {
          ++At;
          continue;
        }
        Expect('}');
        return value;
      }
    }
    if (c == '[') {
      value.Type = JsonValue::Kind::Array;
      ++At;
      SkipBlanks();
      if (At < Text.size() && Text[At] == ']') {
        ++At;
        return value;
      }
      for (;;) {
        // After a comma another value must follow, so `[1,]` fails with "no value".
        value.Items.push_back(Value());
        SkipBlanks();
        if (At < Text.size() && Text[At] == ',') {
          ++At;
          continue;
        }
        Expect(']');
        return value;
      }
    }
    if (c == '"') {
      value.Type = JsonValue::Kind::String;
      value.String = String();
      return value;
    }
    // A new JsonValue is already of kind Null.
    if (Take("null")) return value;
    if (Take("true") || Take("false")) {
      value.Type = JsonValue::Kind::Bool;
      // The position is past the word, so four bytes back stands 't' for "true" and 'a' for
      // "false".
      value.Bool = Text[At - 1] == 'e' && Text[At - 4] == 't';  // "true", not "false"
      return value;
    }
    const std::size_t start = At;
    if (At < Text.size() && Text[At] == '-') ++At;
    while (At < Text.size() && ((Text[At] >= '0' && Text[At] <= '9') || Text[At] == '.' ||
                                Text[At] == 'e' || Text[At] == 'E' || Text[At] == '+')) {
      ++At;
    }
    // Catches both a character that cannot begin a value and a minus sign with nothing after it.
    if (At == start || (At == start + 1 && Text[start] == '-')) Fail("no value");
    value.Type = JsonValue::Kind::Number;
    value.Number = std::strtod(Text.substr(start, At - start).c_str(), nullptr);
    return value;
  }
};

}  // namespace

const JsonValue& JsonValue::operator[](const std::string& key) const {
  for (const auto& [name, value] : Members) {
    if (name == key) return value;
  }
  throw std::runtime_error("no member \"" + key + "\"");
}

const JsonValue& JsonValue::operator[](std::size_t i) const {
  if (i >= Items.size()) throw std::runtime_error("no item " + std::to_string(i));
  return Items[i];
}

bool JsonValue::Has(const std::string& key) const {
  for (const auto& member : Members) {
    if (member.first == key) return true;
  }
  return false;
}

JsonValue ParseJson(const std::string& text) {
  Parser parser{text};
  JsonValue value = parser.Value();
  parser.SkipBlanks();
  // Blanks may follow the value but nothing else: `{} x` fails at offset 3.
  if (parser.At != text.size()) parser.Fail("text after the value");
  return value;
}

}  // namespace orvanex::testing
