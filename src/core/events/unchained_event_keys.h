#pragma once

namespace corvane::core {

// The events the SDK tracks under keys of its own that stay out of the previous-event chain.
inline constexpr const char* kScreenViewEvent = "qvt_mmp_screen_view";
inline constexpr const char* kProductListEvent = "qvt_mmp_products";

}  // namespace corvane::core
