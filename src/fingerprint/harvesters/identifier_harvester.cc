/*
 * Builds the "Identifiers" section from a vendor identifier. The storage is consulted first, and
 * the platform's identifier is used only when nothing is stored. The first platform value that
 * parses as a UUID is then stored, so later builds keep returning it.
 */
#include "fingerprint/harvesters/identifier_harvester.h"

namespace corvane::fingerprint {

namespace labels = device_info_labels;

DeviceInfoItem IdentifierHarvester::buildTree(const ConfigurationHVX&) const {
  std::optional<Uuid> identifier = vendorIdentifier();
  std::vector<DeviceInfoItem> leaves;
  leaves.push_back(
      infoItem(labels::kVendorIdentifier, identifier ? identifier->text() : "No identifier"));
  return categoryItem(labels::kIdentifiers, std::move(leaves));
}

std::optional<Uuid> IdentifierHarvester::vendorIdentifier() const {
  if (std::optional<Uuid> stored = identifierStorage_->loadIdentifier(kVendorIdentifierKey)) {
    return stored;
  }
  // A platform identifier that is not a UUID counts as none.
  std::optional<std::string> platformText = device_.identifierForVendor();
  // A missing or unparsable platform text means no identifier, and nothing is stored.
  std::optional<Uuid> platformIdentifier = platformText ? Uuid::parse(*platformText) : std::nullopt;
  if (!platformIdentifier) return std::nullopt;
  // Storing the platform's identifier makes later calls return it from storage first.
  identifierStorage_->storeIdentifier(*platformIdentifier, kVendorIdentifierKey);
  return platformIdentifier;
}

}  // namespace corvane::fingerprint
