#pragma once

#include <cstddef>
#include <utility>

#include "corvane/value.h"

namespace corvane::test {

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
