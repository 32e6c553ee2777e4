#pragma once

#include "platform/crypto/sha256_facility.h"

namespace corvane::test {

// The real SHA-256, or none at all while `available` is false (an old platform version).
class FakeSha256Facility : public platform::Sha256Facility {
 public:
  std::optional<platform::Sha256Digest> sha256(std::span<const std::uint8_t> bytes) override {
    if (!available) return std::nullopt;
    return platform::linuxSha256Facility().sha256(bytes);
  }

  bool available = true;
};

}  // namespace corvane::test
