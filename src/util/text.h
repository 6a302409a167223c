// Small operations on byte text: the board's texts are bytes, with no locale.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace orvanex {

/// The letter a to z upper-cased; every other byte as it is.
char AsciiUpper(char c);

/// Upper-cases the letters a to z; no other byte changes.
std::string UpperCase(std::string_view text);

/// True when the two texts are equal once their letters a to z are
/// upper-cased (the way DOS compares names).
bool EqualIgnoringAsciiCase(std::string_view a, std::string_view b);

/// Drops blanks and NUL bytes from the end of a fixed-width text field.
std::string TrimRight(std::string_view text);

/// Drops blanks and NUL bytes from both ends.
std::string TrimBoth(std::string_view text);

/// The text up to its first NUL byte.
std::string UpToNul(std::string_view text);

/// The fixed-width text field of `width` bytes at `offset` of a record's
/// bytes, all of them (padding included), as the record holds it.
std::string_view FixedField(const unsigned char* record, std::size_t offset, std::size_t width);

/// Writes `text` into the fixed-width field of `width` bytes at `field`: cut
/// to the width, the rest NUL-filled.
void PutFixedField(char* field, std::size_t width, std::string_view text);

/// Reads the number a text starts with: the bytes of `skip` at its start are
/// passed over, then an optional "+" or "-", then the decimal digits up to the
/// first byte that is not one. No digits give 0. The value saturates at the
/// limits of 64 bits.
std::int64_t ReadInteger(std::string_view text, std::string_view skip);

/// The same number cut to its low 16 bits, taken as signed, as a 16-bit
/// integer field of the board holds it.
std::int16_t ReadInteger16(std::string_view text, std::string_view skip);

/// The text with each control byte (below 32, and DEL) written as "\xHH" in
/// lower-case hex, so that a name with a line end in it stays on its line;
/// every other byte, the backslash too, as it is.
std::string EscapeControlBytes(std::string_view text);

/// A number as the console and the report file print it: a blank in the sign
/// position (or "-"), the digits, one trailing blank.
std::string PrintedNumber(std::int64_t n);

}  // namespace orvanex
