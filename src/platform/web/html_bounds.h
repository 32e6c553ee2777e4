#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace corvane::platform::web {

// The HTML parser runs on the main queue, and the cost of each start tag grows with the square
// of its attributes (the parser compares each with every earlier one). So a page is parsed only
// within these bounds, at which it holds the queue a few tens of milliseconds: its size, and the
// sum over its start tags of the square of each one's attribute count (one tag of 1,000
// attributes, or a hundred of 100). An ad's page is far below both.
inline constexpr size_t kMaxHtmlBytes = 256 * 1024;
inline constexpr size_t kMaxAttributeWork = 1'000'000;

// Why the page is beyond the bounds, or nothing when it is within them. One pass over the text:
// it counts the attributes of each start tag as the parser will see them, skipping comments and
// the raw text of scripts and style sheets.
std::optional<std::string> beyondParseBounds(std::string_view html);

}  // namespace corvane::platform::web
