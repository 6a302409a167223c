#include "util/cp437.h"

#include <gtest/gtest.h>

namespace orvanex {
namespace {

TEST(Cp437, DecodesEveryByteToOneCharacter) {
  const std::pair<std::string, std::string> cases[] = {
      {"ABC \x01\x7f", "ABC \x01\x7f"},          // ASCII and control bytes stay
      {"\x80", "\xc3\x87"},                      // Ç
      {"J\x9aRGEN", "J\xc3\x9cRGEN"},            // Ü
      {"\xb0\xdb", "\xe2\x96\x91\xe2\x96\x88"},  // ░ █
      {"\xe3", "\xcf\x80"},                      // π, the QWK line end
      {"\xff", "\xc2\xa0"},                      // no-break space
  };
  for (const auto& [bytes, utf8] : cases) EXPECT_EQ(Cp437ToUtf8(bytes), utf8) << bytes;
  // Every byte from 128 on gives one whole UTF-8 character of 2 or 3 bytes.
  for (int byte = 0x80; byte <= 0xFF; ++byte) {
    const std::string character = Cp437ToUtf8(std::string(1, static_cast<char>(byte)));
    ASSERT_GE(character.size(), 2u) << byte;
    ASSERT_LE(character.size(), 3u) << byte;
    const auto lead = static_cast<unsigned char>(character[0]);
    EXPECT_EQ(character.size(), lead >= 0xE0 ? 3u : 2u) << byte;
  }
}

}  // namespace
}  // namespace orvanex
