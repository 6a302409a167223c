// The board's record files store integers little-endian: the low byte first.
// They are read and written a byte at a time, never by laying a struct over
// the bytes, so that the layout holds on every host.
#pragma once

#include <cstdint>

namespace orvanex {

std::uint16_t GetU16(const unsigned char* bytes);
std::int16_t GetI16(const unsigned char* bytes);
std::int32_t GetI32(const unsigned char* bytes);
void PutU16(unsigned char* bytes, std::uint16_t value);

}  // namespace orvanex
