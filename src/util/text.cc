/*
 * Handles case, padding, fixed-width fields and numbers byte by byte. Scan parses for both
 * ReadInteger and ReadInteger16: it keeps a saturating magnitude for the first and a wrapping
 * 16-bit one for the second, since the two differ on large numbers. Comparison goes through
 * AsciiUpper and trimming through IsPad, so each rule stands in one place.
 */
#include "util/text.h"

#include <algorithm>
#include <limits>

namespace orvanex {
namespace {

bool IsPad(char c) { return c == ' ' || c == '\0'; }

// The largest magnitude a 64-bit signed number holds: 2^63, of its most
// negative value.
constexpr std::uint64_t kMagnitudeCap =
    static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) + 1;

struct Scanned {
  bool Negative = false;
  std::uint64_t Magnitude = 0;  // the digits' value, or kMagnitudeCap when it is larger
  std::uint16_t Low16 = 0;      // the magnitude's low 16 bits, exact
};

// Bytes of skip are passed over only before the sign: "- 5" reads as 0.
Scanned Scan(std::string_view text, std::string_view skip) {
  Scanned result;
  std::size_t i = 0;
  while (i < text.size() && skip.find(text[i]) != std::string_view::npos) ++i;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    result.Negative = text[i] == '-';
    ++i;
  }
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    const unsigned digit = static_cast<unsigned>(text[i] - '0');
    // Magnitude * 10 + digit > kMagnitudeCap, asked without overflowing.
    if (result.Magnitude > (kMagnitudeCap - digit) / 10) {
      // Once capped it stays capped, as the test above holds again for each further digit.
      result.Magnitude = kMagnitudeCap;
    } else {
      result.Magnitude = result.Magnitude * 10 + digit;
    }
    // Kept apart because a capped Magnitude has lost its low bits. Wrapping at each digit equals
    // cutting the whole number: 70000 gives 4464.
    result.Low16 = static_cast<std::uint16_t>(result.Low16 * 10u + digit);
  }
  return result;
}

}  // namespace

char AsciiUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

std::string UpperCase(std::string_view text) {
  std::string result(text);
  for (char& c : result) c = AsciiUpper(c);
  return result;
}

bool EqualIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (AsciiUpper(a[i]) != AsciiUpper(b[i])) return false;
  }
  return true;
}

std::string TrimRight(std::string_view text) {
  std::size_t end = text.size();
  while (end > 0 && IsPad(text[end - 1])) --end;
  return std::string(text.substr(0, end));
}

std::string TrimBoth(std::string_view text) {
  std::size_t start = 0;
  while (start < text.size() && IsPad(text[start])) ++start;
  return TrimRight(text.substr(start));
}

// Without a NUL, find gives npos and substr takes the whole text.
std::string UpToNul(std::string_view text) { return std::string(text.substr(0, text.find('\0'))); }

// The view points into the record and must not outlive it; offset + width must lie within its
// bytes.
std::string_view FixedField(const unsigned char* record, std::size_t offset, std::size_t width) {
  return std::string_view(reinterpret_cast<const char*>(record) + offset, width);
}

void PutFixedField(char* field, std::size_t width, std::string_view text) {
  // A text that fills the width leaves no NUL at the end, so the field must be read by its width.
  const std::size_t taken = std::min(width, text.size());
  std::copy_n(text.begin(), taken, field);
  std::fill_n(field + taken, width - taken, '\0');
}

std::int64_t ReadInteger(std::string_view text, std::string_view skip) {
  const Scanned scanned = Scan(text, skip);
  if (scanned.Negative) {
    // 2^63 has no positive signed form, so the minimum is returned directly, not by negation.
    if (scanned.Magnitude == kMagnitudeCap) return std::numeric_limits<std::int64_t>::min();
    return -static_cast<std::int64_t>(scanned.Magnitude);
  }
  if (scanned.Magnitude == kMagnitudeCap) return std::numeric_limits<std::int64_t>::max();
  return static_cast<std::int64_t>(scanned.Magnitude);
}

std::int16_t ReadInteger16(std::string_view text, std::string_view skip) {
  const Scanned scanned = Scan(text, skip);
  // Negated modulo 65536: "-40000" gives 25536.
  const std::uint16_t bits =
      scanned.Negative ? static_cast<std::uint16_t>(0u - scanned.Low16) : scanned.Low16;
  return static_cast<std::int16_t>(bits);
}

std::string EscapeControlBytes(std::string_view text) {
  constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    // Where plain char is signed, bytes from 128 on would be negative and count as control bytes
    // below.
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte != 0x7F) {
      out += c;
      continue;
    }
    out += "\\x";
    out += kHex[byte >> 4];
    out += kHex[byte & 0x0F];
  }
  return out;
}

std::string PrintedNumber(std::int64_t n) {
  // Made unsigned before the negation, because the lowest 64-bit value has no signed opposite.
  if (n < 0) return "-" + std::to_string(-static_cast<std::uint64_t>(n)) + " ";
  return " " + std::to_string(n) + " ";
}

}  // namespace orvanex
