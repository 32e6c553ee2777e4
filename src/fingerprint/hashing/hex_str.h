#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace corvane::fingerprint {

// A digest as lower-case hexadecimal text, two digits per byte in digest order.
std::string hexStr(std::span<const std::uint8_t> digest);

}  // namespace corvane::fingerprint
