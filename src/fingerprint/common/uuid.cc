/*
 * Converts UUIDs to and from the 36-character canonical text. Parsing demands hyphens at 8, 13, 18
 * and 23 and hex digits everywhere else: 32 digits packed two per byte, high nibble first. Output
 * writes upper-case digits and inserts each hyphen when the text reaches one of those positions.
 */
#include "fingerprint/common/uuid.h"

namespace corvane::fingerprint {
namespace {

constexpr size_t kTextLength = 36;

bool isHyphenPosition(size_t position) {
  return position == 8 || position == 13 || position == 18 || position == 23;
}

std::optional<std::uint8_t> hexDigit(char character) {
  if (character >= '0' && character <= '9') return static_cast<std::uint8_t>(character - '0');
  if (character >= 'A' && character <= 'F') return static_cast<std::uint8_t>(character - 'A' + 10);
  if (character >= 'a' && character <= 'f') return static_cast<std::uint8_t>(character - 'a' + 10);
  return std::nullopt;
}

}  // namespace

std::optional<Uuid> Uuid::parse(std::string_view text) {
  if (text.size() != kTextLength) return std::nullopt;
  std::array<std::uint8_t, 16> bytes{};
  size_t digits = 0;
  for (size_t position = 0; position < kTextLength; ++position) {
    if (isHyphenPosition(position)) {
      if (text[position] != '-') return std::nullopt;
      continue;
    }
    std::optional<std::uint8_t> digit = hexDigit(text[position]);
    if (!digit) return std::nullopt;
    // Shifts the earlier digit up and ORs in the new one; "3f" gives 0x03 then 0x3F.
    bytes[digits / 2] = static_cast<std::uint8_t>(bytes[digits / 2] << 4 | *digit);
    ++digits;
  }
  return Uuid(bytes);
}

std::string Uuid::text() const {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string text;
  text.reserve(kTextLength);
  for (size_t i = 0; i < bytes_.size(); ++i) {
    // The text reaches 8, 13, 18 and 23 characters just before bytes 5, 7, 9 and 11, so each group
    // boundary gets one hyphen.
    if (isHyphenPosition(text.size())) text.push_back('-');
    text.push_back(kDigits[bytes_[i] >> 4]);
    text.push_back(kDigits[bytes_[i] & 0x0F]);
  }
  return text;
}

}  // namespace corvane::fingerprint
