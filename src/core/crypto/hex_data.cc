/*
 * Turns hexadecimal text into bytes. The text is split into grapheme clusters, and each pair of
 * clusters goes to parseByte as one string.
 */
#include "core/crypto/hex_data.h"

#include <string_view>
#include <vector>

#include "base/text.h"

namespace corvane::core {
namespace {

std::optional<unsigned> hexDigit(char c) {
  if (c >= '0' && c <= '9') return static_cast<unsigned>(c - '0');
  if (c >= 'a' && c <= 'f') return static_cast<unsigned>(c - 'a' + 10);
  if (c >= 'A' && c <= 'F') return static_cast<unsigned>(c - 'A' + 10);
  return std::nullopt;
}

// The general unsigned parse in base 16: an optional sign, one or more digits, and a minus sign
// only for the value zero.
std::optional<unsigned char> parseByte(std::string_view text) {
  bool negative = !text.empty() && text.front() == '-';
  if (!text.empty() && (text.front() == '+' || negative)) text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  unsigned value = 0;
  for (char c : text) {
    std::optional<unsigned> digit = hexDigit(c);
    if (!digit) return std::nullopt;
    value = value * 16 + *digit;
    // Checked after every digit, so the value never passes 255. For example, "ff" gives 255, while
    // a cluster with a combining mark fails its digit.
    if (value > 0xFF) return std::nullopt;
  }
  // "-0" gives 0; "-1" is absent.
  if (negative && value != 0) return std::nullopt;
  return static_cast<unsigned char>(value);
}

}  // namespace

std::optional<std::string> dataFromHexString(std::string_view text) {
  std::vector<std::string_view> characters = text::graphemeClusters(text);
  std::string bytes;
  // Steps two clusters at a time. With three clusters, only the first pair is parsed.
  for (size_t i = 0; i + 1 < characters.size(); i += 2) {
    std::string pair(characters[i]);
    pair.append(characters[i + 1]);
    std::optional<unsigned char> byte = parseByte(pair);
    if (!byte) return std::nullopt;
    bytes.push_back(static_cast<char>(*byte));
  }
  return bytes;
}

}  // namespace corvane::core
