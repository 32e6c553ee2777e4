/*
 * UTF-8 helpers built on utf8proc and on a byte-level well-formedness check. wellFormedLengthAt is
 * the core: isValidUtf8 skips ASCII runs and hands every other byte to it, validUtf8 replaces each
 * maximal ill-formed subsequence it reports with U+FFFD, and validUtf8Tree applies that repair to
 * every text and dictionary key of a Value tree. Grapheme splitting, lower-casing and trimming
 * decode one code point at a time with decodeAt, which treats a bad byte as a one-byte character
 * with code point -1.
 */
#include "base/text.h"

#include <utf8proc.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace corvane::text {
namespace {

// One decoded code point: its value (or -1 for an invalid byte) and its length in bytes.
struct Decoded {
  utf8proc_int32_t codePoint;
  size_t length;
};

// utf8proc_iterate gives a negative length for an invalid sequence; reporting one byte then lets
// callers step past it and resume on the next byte.
Decoded decodeAt(std::string_view text, size_t offset) {
  utf8proc_int32_t codePoint = -1;
  const auto* bytes = reinterpret_cast<const utf8proc_uint8_t*>(text.data() + offset);
  utf8proc_ssize_t length =
      utf8proc_iterate(bytes, static_cast<utf8proc_ssize_t>(text.size() - offset), &codePoint);
  if (length <= 0) return {-1, 1};
  return {codePoint, static_cast<size_t>(length)};
}

bool isWhitespaceOrNewline(utf8proc_int32_t codePoint) {
  // Tab, line feed to carriage return and U+0085 are control characters with no space category, so
  // they are tested by value first.
  if (codePoint == '\t' || (codePoint >= 0x0A && codePoint <= 0x0D) || codePoint == 0x85) {
    return true;
  }
  // An undecodable byte counts as no white space, so trimming stops there.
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

constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";

bool isContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// How many bytes from `offset` on are ASCII, eight at a time while eight remain.
size_t asciiRunAt(std::string_view text, size_t offset) {
  constexpr uint64_t kHighBits = 0x8080808080808080;
  size_t end = offset;
  // Eight bytes are loaded at once through memcpy and tested for any high bit; a word with one
  // ends the fast loop, and the byte loop finds the exact position.
  for (uint64_t word; end + sizeof word <= text.size(); end += sizeof word) {
    std::memcpy(&word, text.data() + end, sizeof word);
    if ((word & kHighBits) != 0) break;
  }
  while (end < text.size() && static_cast<unsigned char>(text[end]) < 0x80) ++end;
  return end - offset;
}

}  // namespace

// An ill-formed subsequence is maximal when it holds the lead byte and the continuation bytes that
// could still have begun a well-formed sequence.
ptrdiff_t wellFormedLengthAt(std::string_view text, size_t offset) {
  auto byteAt = [&](size_t index) { return static_cast<unsigned char>(text[index]); };
  unsigned char lead = byteAt(offset);
  if (lead < 0x80) return 1;
  ptrdiff_t length = 0;
  unsigned char secondLow = 0x80;
  unsigned char secondHigh = 0xBF;
  // C0 and C1 could only begin overlong forms of ASCII and F5 up lie past U+10FFFF, so those
  // leads, like a stray continuation byte, give -1 at once.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) secondLow = 0xA0;   // no overlong forms
    if (lead == 0xED) secondHigh = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) secondLow = 0x90;   // no overlong forms
    if (lead == 0xF4) secondHigh = 0x8F;  // nothing above U+10FFFF
  } else {
    return -1;
  }
  for (ptrdiff_t i = 1; i < length; ++i) {
    size_t index = offset + static_cast<size_t>(i);
    unsigned char low = i == 1 ? secondLow : 0x80;
    unsigned char high = i == 1 ? secondHigh : 0xBF;
    // A negative result is minus the length of the maximal ill-formed subsequence: E2 82 41 gives
    // -2, since E2 82 could begin a sequence but 41 cannot continue it; a sequence cut off by the
    // end of the text is reported the same way.
    if (index >= text.size() || byteAt(index) < low || byteAt(index) > high) return -i;
  }
  return length;
}

bool isAscii(std::string_view text) { return asciiRunAt(text, 0) == text.size(); }

bool isValidUtf8(std::string_view text) {
  for (size_t offset = 0; offset < text.size();) {
    offset += asciiRunAt(text, offset);
    if (offset == text.size()) break;
    ptrdiff_t length = wellFormedLengthAt(text, offset);
    if (length < 0) return false;
    offset += static_cast<size_t>(length);
  }
  return true;
}

std::string validUtf8(std::string_view text) {
  std::string result;
  size_t validUpTo = 0;  // the bytes before this offset are copied once a repair is needed
  for (size_t offset = 0; offset < text.size();) {
    ptrdiff_t length = wellFormedLengthAt(text, offset);
    if (length > 0) {
      offset += static_cast<size_t>(length);
      continue;
    }
    // Nothing is allocated while the text stays valid; the first repair reserves room for the
    // whole text and one replacement.
    if (result.empty()) result.reserve(text.size() + kReplacementCharacter.size());
    // For 41 FF 42 the lone FF gives -1, so the result is 41, U+FFFD, 42.
    result.append(text.substr(validUpTo, offset - validUpTo)).append(kReplacementCharacter);
    offset += static_cast<size_t>(-length);
    validUpTo = offset;
  }
  // Every repair moves validUpTo past at least one byte, so zero here means the text needed none.
  if (validUpTo == 0) return std::string(text);
  return result.append(text.substr(validUpTo));
}

// Wrapped in a Value so that one iterative walk serves both overloads.
Dictionary validUtf8Tree(Dictionary dictionary) {
  Value tree(std::move(dictionary));
  tree = validUtf8Tree(std::move(tree));
  return std::move(*tree.dictionary());
}

Value validUtf8Tree(Value value) {
  // Walked with a stack of its own: a host's tree may be deeper than the call stack allows.
  std::vector<Value*> pending{&value};
  while (!pending.empty()) {
    Value* current = pending.back();
    pending.pop_back();
    if (const std::string* text = current->text()) {
      if (!isValidUtf8(*text)) *current = Value(validUtf8(*text));
    } else if (List* list = current->list()) {
      // Children are pushed only after their container's last change, so the pointers stay valid
      // while they wait on the stack.
      for (Value& element : *list) pending.push_back(&element);
    } else if (Dictionary* dictionary = current->dictionary()) {
      bool keysValid = std::all_of(dictionary->begin(), dictionary->end(),
                                   [](const Dictionary::Entry& e) { return isValidUtf8(e.key); });
      // The dictionary is rebuilt, in its own order, only when some key needs repair.
      if (!keysValid) {
        Dictionary repaired;
        for (Dictionary::Entry& entry : *dictionary) {
          repaired.set(validUtf8(entry.key), std::move(entry.value));
        }
        *dictionary = std::move(repaired);
      }
      for (Dictionary::Entry& entry : *dictionary) pending.push_back(&entry.value);
    }
  }
  return value;
}

std::string_view prefixOnCharacterBoundary(std::string_view text, size_t maxBytes) {
  if (text.size() <= maxBytes) return text;
  size_t end = maxBytes;
  // A UTF-8 sequence is at most four bytes: step back over at most three continuation bytes.
  for (int steps = 0; steps < 3 && end > 0 && isContinuationByte(text[end]); ++steps) --end;
  return text.substr(0, end);
}

std::string canonicalDecomposition(std::string_view text) {
  utf8proc_uint8_t* decomposed = nullptr;
  utf8proc_ssize_t length =
      utf8proc_map(reinterpret_cast<const utf8proc_uint8_t*>(text.data()),
                   static_cast<utf8proc_ssize_t>(text.size()), &decomposed,
                   static_cast<utf8proc_option_t>(UTF8PROC_STABLE | UTF8PROC_DECOMPOSE));
  // When utf8proc_map fails, for instance on invalid UTF-8, the text is returned as it stands.
  if (length < 0) return std::string(text);
  std::unique_ptr<utf8proc_uint8_t, decltype(&std::free)> owner(decomposed, &std::free);
  return std::string(reinterpret_cast<const char*>(decomposed), static_cast<size_t>(length));
}

bool canonicallyEqual(std::string_view a, std::string_view b) {
  if (a == b) return true;
  // Two different all-ASCII texts never decompose alike, so decomposition is skipped.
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
    // A break is forced at the start and around any bad byte; otherwise utf8proc decides, its
    // state carrying context such as runs of regional indicators.
    bool breaksHere = offset == 0 || previous < 0 || decoded.codePoint < 0 ||
                      utf8proc_grapheme_break_stateful(previous, decoded.codePoint, &state);
    if (breaksHere && offset > 0) {
      clusters.push_back(text.substr(clusterStart, offset - clusterStart));
      clusterStart = offset;
    }
    // Resetting the state keeps context from before a bad byte out of later decisions.
    if (decoded.codePoint < 0) state = 0;
    previous = decoded.codePoint;
    offset += decoded.length;
  }
  // The last cluster is pushed after the loop; an empty text gives none.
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
    // For " a b\n", begin skips the space and end stops after b, so "a b" is returned.
    if (!isWhitespaceOrNewline(decoded.codePoint)) end = offset;
  }
  return std::string(text.substr(begin, end - begin));
}

}  // namespace corvane::text
