#include "util/cp437.h"

#include <array>
#include <cstdint>
#include <string_view>

namespace orvanex {
namespace {

// The characters of bytes 128 to 255, in UTF-8, 32 to a line.
constexpr std::string_view kHighHalf =
    "ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜ¢£¥₧ƒ"
    "áíóúñÑªº¿⌐¬½¼¡«»░▒▓│┤╡╢╖╕╣║╗╝╜╛┐"
    "└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀"
    "αßΓπΣσµτΦΘΩδ∞φε∩≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\u00a0";

// Where each byte's character starts in kHighHalf, and where the last ends.
std::array<std::size_t, 129> Starts() {
  std::array<std::size_t, 129> starts{};
  std::size_t at = 0;
  for (std::size_t i = 0; i < 128; ++i) {
    starts[i] = at;
    ++at;  // the lead byte, then its continuation bytes
    while (at < kHighHalf.size() && (static_cast<unsigned char>(kHighHalf[at]) & 0xC0) == 0x80)
      ++at;
  }
  starts[128] = at;
  return starts;
}

}  // namespace

std::string Cp437ToUtf8(std::string_view text) {
  static const std::array<std::size_t, 129> starts = Starts();
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x80) {
      out += c;
    } else {
      const std::size_t i = byte - 0x80u;
      out.append(kHighHalf.substr(starts[i], starts[i + 1] - starts[i]));
    }
  }
  return out;
}

}  // namespace orvanex
