#pragma once

#include <string_view>

namespace corvane::core {

// Tracks a view of the named screen: "qvt_mmp_screen_view" with {"screen_name": screenName}.
// Reported by the host and by the automatic screen tracking alike.
void trackScreenView(std::string_view screenName);

}  // namespace corvane::core
