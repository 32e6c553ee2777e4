#pragma once

#include <string>
#include <vector>

namespace corvane::text {

// How a control character other than line feed, carriage return and tab is written inside the
// quotes: braced ("\u{1}", with "\0" for NUL) as the platform's list description writes it, or
// with four hexadecimal digits ("\u0001") as a JSON string does.
enum class ControlEscape { braced, fourHexDigits };

// "[" + each item in double quotes, its quotes, backslashes and control characters escaped,
// joined by ", " + "]"; no items give "[]". Everything else stands unchanged.
std::string quotedList(const std::vector<std::string>& items, ControlEscape controlEscape);

}  // namespace corvane::text
