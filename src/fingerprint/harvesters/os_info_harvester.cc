/*
 * Builds the "Operating System" section from four text values read through system control. Each
 * value goes through one helper that turns a failed read into "Undefined". The values are read in
 * leaf order, one after the other.
 */
#include "fingerprint/harvesters/os_info_harvester.h"

#include "fingerprint/harvesters/leaf_text.h"

namespace corvane::fingerprint {

namespace labels = device_info_labels;

DeviceInfoItem OSInfoHarvester::buildTree(const ConfigurationHVX&) const {
  // Each value is read in the tree's order, one after the other.
  std::vector<DeviceInfoItem> leaves;
  // The labels do not follow the method names: the release label takes osVersion, and the version
  // label takes osBuild.
  leaves.push_back(infoItem(labels::kOsRelease, osVersion()));
  leaves.push_back(infoItem(labels::kOsType, osType()));
  leaves.push_back(infoItem(labels::kOsVersion, osBuild()));
  leaves.push_back(infoItem(labels::kKernelVersion, kernelVersion()));
  return categoryItem(labels::kOperatingSystem, std::move(leaves));
}

std::string OSInfoHarvester::osBuild() const { return text(SystemControlFlag::kKernOsversion); }
std::string OSInfoHarvester::osVersion() const { return text(SystemControlFlag::kKernOsrelease); }
std::string OSInfoHarvester::osType() const { return text(SystemControlFlag::kKernOstype); }
std::string OSInfoHarvester::kernelVersion() const { return text(SystemControlFlag::kKernVersion); }

// All four values share this one read, so each one is the raw system text or "Undefined".
std::string OSInfoHarvester::text(SystemControlFlag flag) const {
  return leafText(systemControl_.getSystemValue<std::string>(flag));
}

}  // namespace corvane::fingerprint
