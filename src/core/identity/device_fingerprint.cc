/*
 * Collects the device record, then runs a fingerprinter and writes into that record the overall
 * fingerprint, the fingerprinter's device id, one fingerprint for each known section of the
 * fingerprint tree and the vendor identifier leaf. The callbacks capture the local record by
 * reference, so they must have run before this method returns. The record reaches SessionManager
 * only when the tree held at least one text leaf.
 */
#include "core/identity/device_info.h"
#include "core/session/session_manager.h"
#include "corvane/fingerprinter.h"

namespace corvane::core {
namespace {

// The record key of each section's fingerprint, by the section's label.
const char* sectionKey(std::string_view label) {
  if (label == device_info_labels::kHardware) return "deviceHadwareId";
  if (label == device_info_labels::kOperatingSystem) return "deviceOSId";
  if (label == device_info_labels::kIdentifiers) return "iOSIdentifiers";
  // A section with any other label adds no key.
  return nullptr;
}

}  // namespace

void DeviceInfo::getFingerprint() {
  Dictionary record = getDeviceInfo();
  // A new fingerprinter each time: nothing of an earlier reading is kept.
  Fingerprinter fingerprinter = FingerprinterFactory::getInstance(
      ConfigurationHVX{HalvexVersion::kV1, FingerprintAlgorithm::sha256()});

  fingerprinter.getFingerprint([&record](std::optional<std::string> fingerprint) {
    // A missing fingerprint is written as "", so this key is always present.
    record.set("fingerprint", fingerprint.value_or(""));
  });
  fingerprinter.getDeviceId([&record](std::optional<std::string> vendorIdentifier) {
    if (vendorIdentifier) {
      record.set("fingerprintDeviceId", *vendorIdentifier);
    } else {
      // Without an identifier the key is removed rather than left empty.
      record.erase("fingerprintDeviceId");
    }
  });

  bool metTextLeaf = false;
  fingerprinter.getFingerprintTree([&record, &metTextLeaf](const FingerprintTree& tree) {
    if (!tree.children()) return;
    for (const FingerprintTree& section : *tree.children()) {
      if (const char* key = sectionKey(section.info().label)) {
        record.set(key, section.fingerprint());
      }
      if (!section.children()) continue;
      for (const FingerprintTree& leaf : *section.children()) {
        const std::string* text = leaf.info().value.infoText();
        // Leaves without text neither count towards sending the record nor set the vendor id.
        if (text == nullptr) continue;
        metTextLeaf = true;
        if (leaf.info().label == device_info_labels::kVendorIdentifier) {
          record.set("deviceiOSVendorId", *text);
        }
      }
    }
  });

  // With no text leaf the record built here is dropped.
  if (metTextLeaf) SessionManager::updateInfo(record);
}

}  // namespace corvane::core
