#pragma once

#include <memory>
#include <vector>

#include "fingerprint/fingerprints/device_info_tree_provider.h"

namespace corvane::fingerprint {

// The whole device-information tree: the root "Device Fingerprint" with the section of each
// provider, in provider order.
class CompoundTreeBuilder final : public DeviceInfoTreeProvider {
 public:
  // The three default providers (hardware, operating system, identifiers) on the platform's
  // current device, which is taken now and held for the builder's life.
  CompoundTreeBuilder();
  explicit CompoundTreeBuilder(std::vector<std::unique_ptr<const DeviceInfoTreeProvider>> providers)
      : treeProviders_(std::move(providers)) {}

  DeviceInfoItem buildTree(const ConfigurationHVX& configuration) const override;

 private:
  std::vector<std::unique_ptr<const DeviceInfoTreeProvider>> treeProviders_;
};

}  // namespace corvane::fingerprint
