#pragma once

#include <optional>
#include <string_view>

#include "corvane/export.h"

namespace corvane {

// The device interfaces whose address can be read.
enum class Network {
  wifi,      // "en0"
  cellular,  // "pdp_ip0"
};

// The interface name the case stands for.
CORVANE_EXPORT std::string_view rawValue(Network network);

// The case whose raw value is exactly the text (letter case counts); absent for any other text.
CORVANE_EXPORT std::optional<Network> networkFromRawValue(std::string_view rawValue);

}  // namespace corvane
