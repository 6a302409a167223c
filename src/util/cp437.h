// Code page 437, the character set of DOS and of the board's files.
#pragma once

#include <string>
#include <string_view>

namespace orvanex {

/// The text decoded from code page 437 to UTF-8. Bytes below 128 are ASCII
/// and stay as they are (control bytes included); every other byte becomes
/// the character code page 437 shows for it.
std::string Cp437ToUtf8(std::string_view text);

}  // namespace orvanex
