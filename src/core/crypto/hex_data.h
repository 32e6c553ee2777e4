#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace corvane::core {

// Hexadecimal text to bytes, stepped in user-perceived characters: each pair of characters must
// parse as an unsigned 8-bit number in base 16 (two digits of either case, a "+" and one digit,
// or "-0"), or the result is absent. Fewer than two characters give no bytes; a final odd
// character is never examined.
std::optional<std::string> dataFromHexString(std::string_view text);

}  // namespace corvane::core
