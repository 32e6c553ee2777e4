#pragma once

#include <memory>
#include <utility>

#include "corvane/fingerprint_function.h"

namespace corvane {

enum class HalvexVersion { kV1 };

// The function that fingerprints every node: the built-in SHA-256 (lower-case hexadecimal text)
// or one the host supplies.
class FingerprintAlgorithm {
 public:
  static FingerprintAlgorithm sha256() { return FingerprintAlgorithm(nullptr); }
  // A null function counts as sha256.
  static FingerprintAlgorithm custom(std::shared_ptr<FingerprintFunction> function) {
    return FingerprintAlgorithm(std::move(function));
  }

  // The host's function; null for sha256.
  const std::shared_ptr<FingerprintFunction>& customFunction() const { return custom_; }

 private:
  explicit FingerprintAlgorithm(std::shared_ptr<FingerprintFunction> custom)
      : custom_(std::move(custom)) {}

  std::shared_ptr<FingerprintFunction> custom_;
};

// How a fingerprinter works. Only the algorithm changes its results.
struct ConfigurationHVX {
  HalvexVersion version = HalvexVersion::kV1;
  FingerprintAlgorithm algorithm = FingerprintAlgorithm::sha256();
};

}  // namespace corvane
