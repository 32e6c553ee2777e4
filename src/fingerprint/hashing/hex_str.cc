/*
 * Renders a digest as lower-case hexadecimal text, the high nibble's digit of each byte first.
 */
#include "fingerprint/hashing/hex_str.h"

namespace corvane::fingerprint {

std::string hexStr(std::span<const std::uint8_t> digest) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  text.reserve(digest.size() * 2);
  for (std::uint8_t byte : digest) {
    // 0xA7 >> 4 is 10, giving 'a', and 0xA7 & 0x0F is 7, giving '7', so that byte becomes "a7".
    text.push_back(kDigits[byte >> 4]);
    text.push_back(kDigits[byte & 0x0F]);
  }
  return text;
}

}  // namespace corvane::fingerprint
