#pragma once

#include <string>
#include <type_traits>

#include "base/result.h"
#include "fingerprint/fingerprints/device_info_tree_provider.h"

namespace corvane::fingerprint {

// A system value as a leaf's text: a text as read, a number in decimal, "Undefined" when the
// read failed (the error itself is dropped).
template <class T>
std::string leafText(const Result<T>& value) {
  if (!value) return std::string(kUndefined);
  if constexpr (std::is_same_v<T, std::string>) {
    return value.value();
  } else {
    return std::to_string(value.value());
  }
}

}  // namespace corvane::fingerprint
