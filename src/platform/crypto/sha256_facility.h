#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>

namespace corvane::platform {

using Sha256Digest = std::array<std::uint8_t, 32>;

// The platform's SHA-256 facility, which older platform versions lack.
class Sha256Facility {
 public:
  virtual ~Sha256Facility() = default;

  // The SHA-256 digest of the bytes; absent when the platform offers no SHA-256.
  virtual std::optional<Sha256Digest> sha256(std::span<const std::uint8_t> bytes) = 0;
};

// The Linux facility, always present (OpenSSL).
Sha256Facility& linuxSha256Facility();

}  // namespace corvane::platform
