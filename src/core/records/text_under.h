#pragma once

#include <string>
#include <string_view>

#include "corvane/value.h"

namespace corvane::core {

// The text under the key; the empty text when the key is missing or holds anything but a text.
// The host-facing records read themselves back from dictionaries this way.
std::string textUnder(const Dictionary& data, std::string_view key);

}  // namespace corvane::core
