#pragma once

#include <string_view>
#include <unordered_map>

namespace corvane::core {

// The marketing names of the phone platform's machine identifiers ("iPhone14,5" is "iPhone 13"),
// built at the first call (safely from any thread) and kept for the process lifetime.
const std::unordered_map<std::string_view, std::string_view>& deviceNames();

}  // namespace corvane::core
