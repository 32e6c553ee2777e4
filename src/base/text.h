#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "corvane/value.h"

// Unicode text operations on UTF-8 strings. Texts that are not valid UTF-8 are handled byte by
// byte (each invalid byte stands alone) so that no input makes these functions fail.
namespace corvane::text {

// True when both texts are canonically equivalent: equal after canonical decomposition, so a
// precomposed é equals e followed by U+0301. Letter case counts.
bool canonicallyEqual(std::string_view a, std::string_view b);

// The canonical decomposition of the text: two texts are canonically equal exactly when their
// decompositions are equal bytes. An ASCII text is its own decomposition.
std::string canonicalDecomposition(std::string_view text);

// The text split into user-perceived characters (extended grapheme clusters).
std::vector<std::string_view> graphemeClusters(std::string_view text);

// The text with every letter mapped to lower case.
std::string lowercased(std::string_view text);

// The text without leading and trailing white space and line breaks: the characters of general
// category Z, tab, U+000A to U+000D and U+0085.
std::string trimmingWhitespaceAndNewlines(std::string_view text);

bool isValidUtf8(std::string_view text);
// The length of the well-formed UTF-8 sequence at the offset (no overlong forms, no surrogates,
// nothing past U+10FFFF), or, when there is none, the negated length of its maximal ill-formed
// subsequence (at least one byte).
ptrdiff_t wellFormedLengthAt(std::string_view text, size_t offset);
bool isAscii(std::string_view text);

// The text as valid UTF-8: each maximal ill-formed subsequence becomes one U+FFFD, as a platform
// string decoded from the bytes would hold. Texts a host hands the SDK pass through here where
// they enter, so nothing stored or sent later fails to encode.
std::string validUtf8(std::string_view text);
// The same for every text in the tree, dictionary keys included. A dictionary in which two keys
// become one text keeps the first key's place and the later value, as setting both would.
Value validUtf8Tree(Value value);
Dictionary validUtf8Tree(Dictionary dictionary);

// The longest start of the text of at most maxBytes bytes that does not end inside a UTF-8
// sequence, so a cut keeps the text valid.
std::string_view prefixOnCharacterBoundary(std::string_view text, size_t maxBytes);

}  // namespace corvane::text
