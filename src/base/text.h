#pragma once

#include <string>
#include <string_view>
#include <vector>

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
bool isAscii(std::string_view text);

}  // namespace corvane::text
