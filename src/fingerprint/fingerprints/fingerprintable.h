#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "corvane/device_info_item.h"
#include "corvane/fingerprint_function.h"

namespace corvane::fingerprint {

// The text's bytes when every character is ASCII (a NUL included); empty otherwise.
std::string asciiBytes(std::string_view text);

inline std::span<const std::uint8_t> bytesOf(std::string_view bytes) {
  return {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()};
}

// What an item without children is fingerprinted from: the ASCII bytes of an info text, nothing
// for a category.
std::string fingerprintInput(const DeviceInfoItem& item);

// The function applied to the item's fingerprint input.
std::string fingerprint(const DeviceInfoItem& item, FingerprintFunction& function);

}  // namespace corvane::fingerprint
