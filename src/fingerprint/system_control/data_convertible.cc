/*
 * Turns the raw bytes of a system value into text or into a signed 64-bit number.
 */
#include "fingerprint/system_control/data_convertible.h"

#include <algorithm>
#include <array>
#include <bit>

#include "base/text.h"

namespace corvane::fingerprint {

std::string DataConvertible<std::string>::from(std::span<const std::uint8_t> bytes) {
  // Every byte is copied, a trailing NUL included, so the text's length is the byte count.
  std::string text(bytes.begin(), bytes.end());
  return text::isAscii(text) ? text : "Undefined";
}

std::int64_t DataConvertible<std::int64_t>::from(std::span<const std::uint8_t> bytes) {
  static_assert(std::endian::native == std::endian::little,
                "a value shorter than 8 bytes is widened as a little-endian number");
  // Zero-filled first, so a short input is widened: bytes {0x10, 0x27} become 0x2710, which is
  // 10000; bytes past the eighth are ignored.
  std::array<std::uint8_t, sizeof(std::int64_t)> raw{};
  std::copy_n(bytes.begin(), std::min(bytes.size(), raw.size()), raw.begin());
  return std::bit_cast<std::int64_t>(raw);
}

}  // namespace corvane::fingerprint
