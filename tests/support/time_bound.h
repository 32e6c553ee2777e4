#pragma once

#include <chrono>

namespace corvane::test {

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define CORVANE_TEST_SANITIZED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define CORVANE_TEST_SANITIZED 1
#endif

// A generous bound for work that must take near-linear time: far above what it takes on a loaded
// machine, far below what a quadratic algorithm takes on the same input. Sanitizer builds run
// everything several times slower, the quadratic case included.
#ifdef CORVANE_TEST_SANITIZED
inline constexpr std::chrono::seconds kNearLinearTimeBound{5};
#else
inline constexpr std::chrono::seconds kNearLinearTimeBound{1};
#endif

}  // namespace corvane::test
