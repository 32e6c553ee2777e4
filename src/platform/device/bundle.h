#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "corvane/value.h"

namespace corvane::platform {

// The app's main bundle: its identifier and its information dictionary.
class Bundle {
 public:
  virtual ~Bundle() = default;

  // Absent when the app has no identifier.
  virtual std::optional<std::string> bundleIdentifier() = 0;
  // The information dictionary ("CFBundleShortVersionString" holds the short version); absent
  // when the app has none.
  virtual std::optional<Dictionary> infoDictionary() = 0;
};

// The Linux bundle: what the host declared, otherwise the executable's name and no dictionary.
// Its texts are valid UTF-8, U+FFFD in place of each ill-formed sequence.
Bundle& linuxBundle();

// The Linux bundle's identifier byte for byte, unrepaired: it names the app's data folder and
// seeds its vendor identifier, so that neither moves for an identifier that is not UTF-8. Absent
// when the app has no identifier.
std::optional<std::string> linuxBundleIdentifierBytes();

}  // namespace corvane::platform
