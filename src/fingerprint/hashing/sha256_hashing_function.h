#pragma once

#include "corvane/fingerprint_function.h"

namespace corvane::fingerprint {

// The built-in fingerprint function: the SHA-256 digest as 64 lower-case hexadecimal digits, or
// "not_support" for any input on a platform without SHA-256.
class SHA256HashingFunction final : public FingerprintFunction {
 public:
  std::string fingerprint(std::span<const std::uint8_t> data) override;
};

}  // namespace corvane::fingerprint
