#include "core/identity/machine_identifier.h"

namespace corvane::core {

MachineIdentifier::MachineIdentifier(platform::SystemName& systemName)
    : systemInfo_(systemName.read()) {}

std::string MachineIdentifier::get() {
  std::lock_guard lock(mutex_);
  if (!identifier_.empty()) return identifier_;
  // Every byte of the field but the zero bytes, wherever they stand.
  for (char byte : systemInfo_.machine) {
    if (byte != '\0') identifier_.push_back(byte);
  }
  return identifier_;
}

}  // namespace corvane::core
