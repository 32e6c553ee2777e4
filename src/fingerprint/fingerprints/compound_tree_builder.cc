/*
 * Assembles the full device-information tree from a list of section providers. The default
 * constructor wires the hardware, operating-system and identifier harvesters to the current
 * platform device. The identifier harvester gets keychain storage. Each build calls every provider
 * in order and places the sections under the fingerprint root.
 */
#include "fingerprint/fingerprints/compound_tree_builder.h"

#include "fingerprint/common/storage/keychain_identifier_storage.h"
#include "fingerprint/harvesters/hardware_info_harvester.h"
#include "fingerprint/harvesters/identifier_harvester.h"
#include "fingerprint/harvesters/os_info_harvester.h"
#include "platform/platform.h"

namespace corvane::fingerprint {

CompoundTreeBuilder::CompoundTreeBuilder() {
  platform::Device& device = platform::current().device();
  treeProviders_.push_back(std::make_unique<HardwareInfoHarvester>(device, SystemControl()));
  treeProviders_.push_back(std::make_unique<OSInfoHarvester>());
  treeProviders_.push_back(
      std::make_unique<IdentifierHarvester>(std::make_shared<KeychainIdentifierStorage>(), device));
}

DeviceInfoItem CompoundTreeBuilder::buildTree(const ConfigurationHVX& configuration) const {
  std::vector<DeviceInfoItem> sections;
  for (const auto& provider : treeProviders_)
    sections.push_back(provider->buildTree(configuration));
  // The section order follows provider order, which the calculator's joined fingerprint inherits.
  return categoryItem(device_info_labels::kDeviceFingerprint, std::move(sections));
}

}  // namespace corvane::fingerprint
