#pragma once

#include <cstddef>
#include <utility>

#include "corvane/value.h"
#include "support/time_bound.h"

namespace corvane::test {

// A depth at which walking a value recursively overflows a thread's 8 MB stack in this build;
// frames of a sanitizer build are several times larger.
#ifdef CORVANE_TEST_SANITIZED
inline constexpr size_t kStackExhaustingDepth = 20'000;
#else
inline constexpr size_t kStackExhaustingDepth = 100'000;
#endif

// `leaf` inside `depth` lists, or `depth` dictionaries each holding the next under "k"; built
// without copying, so it may be nested far deeper than a recursive walk would survive.
inline Value nestedValue(size_t depth, bool dictionaries, Value leaf = Value(1)) {
  Value value = std::move(leaf);
  for (size_t i = 0; i < depth; ++i) {
    if (dictionaries) {
      Dictionary outer;
      outer.set("k", std::move(value));
      value = Value(std::move(outer));
    } else {
      List outer;
      outer.push_back(std::move(value));
      value = Value(std::move(outer));
    }
  }
  return value;
}

}  // namespace corvane::test
