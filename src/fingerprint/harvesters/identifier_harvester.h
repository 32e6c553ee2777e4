#pragma once

#include <memory>
#include <optional>
#include <string_view>

#include "fingerprint/common/storage/identifier_storable.h"
#include "fingerprint/common/uuid.h"
#include "fingerprint/fingerprints/device_info_tree_provider.h"
#include "platform/device/device.h"

namespace corvane::fingerprint {

class IdentifierHarvesting {
 public:
  virtual ~IdentifierHarvesting() = default;
  // The stored vendor identifier, or else the platform's, which is then stored; none when
  // neither exists. Read afresh on every call.
  virtual std::optional<Uuid> vendorIdentifier() const = 0;
};

// The "Identifiers" section: the vendor identifier, kept in the storage so that it survives a
// change of the platform's.
class IdentifierHarvester final : public DeviceInfoTreeProvider, public IdentifierHarvesting {
 public:
  static constexpr std::string_view kVendorIdentifierKey = "vendorIdentifier";

  IdentifierHarvester(std::shared_ptr<const IdentifierStorable> identifierStorage,
                      platform::Device& device)
      : identifierStorage_(std::move(identifierStorage)), device_(device) {}

  DeviceInfoItem buildTree(const ConfigurationHVX& configuration) const override;
  std::optional<Uuid> vendorIdentifier() const override;

 private:
  std::shared_ptr<const IdentifierStorable> identifierStorage_;
  platform::Device& device_;
};

}  // namespace corvane::fingerprint
