#include "base/text.h"

#include <utf8proc.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace corvane::text {
namespace {

// One decoded code point: its value (or -1 for an invalid byte) and its length in bytes.
struct Decoded {
  utf8proc_int32_t codePoint;
  size_t length;
};

Decoded decodeAt(std::string_view text, size_t offset) {
  utf8proc_int32_t codePoint = -1;
  const auto* bytes = reinterpret_cast<const utf8proc_uint8_t*>(text.data() + offset);
  utf8proc_ssize_t length =
      utf8proc_iterate(bytes, static_cast<utf8proc_ssize_t>(text.size() - offset), &codePoint);
  if (length <= 0) return {-1, 1};
  return {codePoint, static_cast<size_t>(length)};
}

bool isWhitespaceOrNewline(utf8proc_int32_t codePoint) {
  if (codePoint == '\t' || (codePoint >= 0x0A && codePoint <= 0x0D) || codePoint == 0x85) {
    return true;
  }
  if (codePoint < 0) return false;
  switch (utf8proc_category(codePoint)) {
    case UTF8PROC_CATEGORY_ZS:
    case UTF8PROC_CATEGORY_ZL:
    case UTF8PROC_CATEGORY_ZP:
      return true;
    default:
      return false;
  }
}

}  // namespace

bool isAscii(std::string_view text) {
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

bool isValidUtf8(std::string_view text) {
  for (size_t offset = 0; offset < text.size();) {
    if (static_cast<unsigned char>(text[offset]) < 0x80) {
      ++offset;
      continue;
    }
    Decoded decoded = decodeAt(text, offset);
    if (decoded.codePoint < 0) return false;
    offset += decoded.length;
  }
  return true;
}

std::string canonicalDecomposition(std::string_view text) {
  utf8proc_uint8_t* decomposed = nullptr;
  utf8proc_ssize_t length =
      utf8proc_map(reinterpret_cast<const utf8proc_uint8_t*>(text.data()),
                   static_cast<utf8proc_ssize_t>(text.size()), &decomposed,
                   static_cast<utf8proc_option_t>(UTF8PROC_STABLE | UTF8PROC_DECOMPOSE));
  if (length < 0) return std::string(text);
  std::unique_ptr<utf8proc_uint8_t, decltype(&std::free)> owner(decomposed, &std::free);
  return std::string(reinterpret_cast<const char*>(decomposed), static_cast<size_t>(length));
}

bool canonicallyEqual(std::string_view a, std::string_view b) {
  if (a == b) return true;
  if (isAscii(a) && isAscii(b)) return false;
  return canonicalDecomposition(a) == canonicalDecomposition(b);
}

std::vector<std::string_view> graphemeClusters(std::string_view text) {
  std::vector<std::string_view> clusters;
  utf8proc_int32_t state = 0;
  utf8proc_int32_t previous = -1;
  size_t clusterStart = 0;
  for (size_t offset = 0; offset < text.size();) {
    Decoded decoded = decodeAt(text, offset);
    bool breaksHere = offset == 0 || previous < 0 || decoded.codePoint < 0 ||
                      utf8proc_grapheme_break_stateful(previous, decoded.codePoint, &state);
    if (breaksHere && offset > 0) {
      clusters.push_back(text.substr(clusterStart, offset - clusterStart));
      clusterStart = offset;
    }
    if (decoded.codePoint < 0) state = 0;
    previous = decoded.codePoint;
    offset += decoded.length;
  }
  if (!text.empty()) clusters.push_back(text.substr(clusterStart));
  return clusters;
}

std::string lowercased(std::string_view text) {
  std::string result;
  result.reserve(text.size());
  for (size_t offset = 0; offset < text.size();) {
    Decoded decoded = decodeAt(text, offset);
    if (decoded.codePoint < 0) {
      result.push_back(text[offset]);
    } else {
      utf8proc_uint8_t encoded[4];
      utf8proc_ssize_t length = utf8proc_encode_char(utf8proc_tolower(decoded.codePoint), encoded);
      result.append(reinterpret_cast<const char*>(encoded), static_cast<size_t>(length));
    }
    offset += decoded.length;
  }
  return result;
}

std::string trimmingWhitespaceAndNewlines(std::string_view text) {
  size_t begin = 0;
  while (begin < text.size()) {
    Decoded decoded = decodeAt(text, begin);
    if (!isWhitespaceOrNewline(decoded.codePoint)) break;
    begin += decoded.length;
  }
  // Scan forward remembering where the last character that is not trimmed ends, so that
  // multi-byte sequences are never split.
  size_t end = begin;
  for (size_t offset = begin; offset < text.size();) {
    Decoded decoded = decodeAt(text, offset);
    offset += decoded.length;
    if (!isWhitespaceOrNewline(decoded.codePoint)) end = offset;
  }
  return std::string(text.substr(begin, end - begin));
}

}  // namespace corvane::text
