#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "corvane/device_info_item.h"
#include "corvane/export.h"

namespace corvane {

namespace fingerprint {
class FingerprintTreeCalculator;
}

// The device-information tree with a fingerprint on every node. A leaf's fingerprint comes from
// its value alone, an inner node's from its children's fingerprints in order; labels never count.
class CORVANE_EXPORT FingerprintTree {
 public:
  // The node as built, its own children list included.
  const DeviceInfoItem& info() const { return info_; }
  // Present exactly when info()'s children list is present: one tree per child, in order.
  const std::optional<std::vector<FingerprintTree>>& children() const { return children_; }
  // The node's fingerprint text (ASCII; empty when the function's text was not ASCII).
  const std::string& fingerprint() const { return fingerprintData_; }

  // The direct child whose node has the given label; null when there is none.
  const FingerprintTree* child(std::string_view label) const;

 private:
  friend class fingerprint::FingerprintTreeCalculator;

  FingerprintTree(DeviceInfoItem info, std::optional<std::vector<FingerprintTree>> children,
                  std::string fingerprintData)
      : info_(std::move(info)),
        children_(std::move(children)),
        fingerprintData_(std::move(fingerprintData)) {}

  DeviceInfoItem info_;
  std::optional<std::vector<FingerprintTree>> children_;
  std::string fingerprintData_;  // ASCII bytes by construction
};

}  // namespace corvane
