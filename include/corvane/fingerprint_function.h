#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "corvane/export.h"

namespace corvane {

// Turns bytes into a fingerprint text. A host may supply its own; it is called on the thread of
// the fingerprinter's operation, and its own thread safety is the host's affair. A text holding
// anything outside ASCII counts as an empty fingerprint.
class CORVANE_EXPORT FingerprintFunction {
 public:
  virtual ~FingerprintFunction() = default;
  virtual std::string fingerprint(std::span<const std::uint8_t> data) = 0;
};

}  // namespace corvane
