/*
 * Builds and splits integers with shifts; the signed readers assemble the unsigned value first. No
 * length is passed, so the caller must have 2 or 4 bytes at the pointer.
 */
#include "util/little_endian.h"

namespace orvanex {

std::uint16_t GetU16(const unsigned char* bytes) {
  return static_cast<std::uint16_t>(bytes[0] | (bytes[1] << 8));
}

// Bytes FE FF assemble to 0xFFFE, which is -2 here.
std::int16_t GetI16(const unsigned char* bytes) { return static_cast<std::int16_t>(GetU16(bytes)); }

std::int32_t GetI32(const unsigned char* bytes) {
  const std::uint32_t value =
      static_cast<std::uint32_t>(bytes[0]) | (static_cast<std::uint32_t>(bytes[1]) << 8) |
      (static_cast<std::uint32_t>(bytes[2]) << 16) | (static_cast<std::uint32_t>(bytes[3]) << 24);
  return static_cast<std::int32_t>(value);
}

void PutU16(unsigned char* bytes, std::uint16_t value) {
  bytes[0] = static_cast<unsigned char>(value & 0xFF);
  bytes[1] = static_cast<unsigned char>(value >> 8);
}

}  // namespace orvanex
