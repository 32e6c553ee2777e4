#pragma once

#include <optional>
#include <string_view>

#include "fingerprint/common/uuid.h"

namespace corvane::fingerprint {

// Keeps identifiers under key texts.
class IdentifierStorable {
 public:
  virtual ~IdentifierStorable() = default;

  // Stores the identifier's canonical text under the key.
  virtual void storeIdentifier(const Uuid& identifier, std::string_view key) const = 0;
  // The identifier stored under the key; none when nothing is stored or the text does not parse.
  virtual std::optional<Uuid> loadIdentifier(std::string_view key) const = 0;
};

}  // namespace corvane::fingerprint
