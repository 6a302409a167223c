/*
 * Checks that integers of 16 and 32 bits are read from and written to bytes with the low byte
 * first.
 */
#include "util/little_endian.h"

#include <gtest/gtest.h>

namespace orvanex {
namespace {

TEST(LittleEndian, TheLowByteComesFirst) {
  const unsigned char bytes[] = {0x34, 0x12, 0xFE, 0xFF, 0x78, 0x56, 0x34, 0x12, 0x00, 0x80};
  EXPECT_EQ(GetU16(bytes), 0x1234);
  EXPECT_EQ(GetI16(bytes + 2), -2);
  EXPECT_EQ(GetU16(bytes + 2), 0xFFFE);
  EXPECT_EQ(GetI32(bytes + 4), 0x12345678);
  // The bytes 00 80 make 0x8000, the sign bit alone, hence the lowest signed value.
  EXPECT_EQ(GetI16(bytes + 8), -32768);
  const unsigned char negative[] = {0xFF, 0xFF, 0xFF, 0xFF};
  EXPECT_EQ(GetI32(negative), -1);

  unsigned char out[2] = {0, 0};
  PutU16(out, 0xABCD);
  EXPECT_EQ(out[0], 0xCD);
  EXPECT_EQ(out[1], 0xAB);
  EXPECT_EQ(GetU16(out), 0xABCD);
}

}  // namespace
}  // namespace orvanex
