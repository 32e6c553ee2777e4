#include "fingerprint/system_control/data_convertible.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "base/text.h"

namespace corvane::fingerprint {

std::string DataConvertible<std::string>::from(std::span<const std::uint8_t> bytes) {
  std::string text(bytes.begin(), bytes.end());
  return text::isAscii(text) ? text : "Undefined";
}

std::int64_t DataConvertible<std::int64_t>::from(std::span<const std::uint8_t> bytes) {
  static_assert(std::endian::native == std::endian::little,
                "a value shorter than 8 bytes is widened as a little-endian number");
  std::int64_t number = 0;
  std::memcpy(&number, bytes.data(), std::min(bytes.size(), sizeof number));
  return number;
}

}  // namespace corvane::fingerprint
