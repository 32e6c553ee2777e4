#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "fingerprint/common/storage/identifier_storable.h"

namespace corvane::fingerprint {

// Identifiers kept as generic-password items of the keychain service "com.halvex.keychain", one
// account per key, readable only while the device is unlocked and only on this device. Every
// write prints its outcome on standard output, whatever the debug-log switch.
class KeychainIdentifierStorage final : public IdentifierStorable {
 public:
  static constexpr std::string_view kHalvexService = "com.halvex.keychain";

  void storeIdentifier(const Uuid& identifier, std::string_view key) const override;
  std::optional<Uuid> loadIdentifier(std::string_view key) const override;

 private:
  std::optional<std::string> getStringFromKeychain(std::string_view key) const;
  void storeStringIntoKeychain(std::string_view value, std::string_view key) const;
};

}  // namespace corvane::fingerprint
