/*
 * Answers identity questions from the platform and storage: the stored device id, the bundle id
 * joined with the extra code, the machine identifier, the bundle version and an interface address.
 * The machine identifier comes from one process-wide MachineIdentifier, made under a mutex at
 * first use and handed out as a shared_ptr, so forgetSharedMachineIdentifier can drop it while a
 * caller still holds its own reference.
 */
#include "core/identity/device_info.h"

#include <memory>
#include <mutex>

#include "core/identity/machine_identifier.h"
#include "core/options/global_options.h"
#include "core/storage/storage_helper.h"
#include "platform/device/bundle.h"
#include "platform/device/interface_addresses.h"
#include "platform/platform.h"

namespace corvane::core {

std::string DeviceInfo::getDeviceId() { return StorageHelper::shared().getDeviceId(); }

std::string DeviceInfo::getAppId() {
  std::string appId = platform::current().bundle().bundleIdentifier().value_or("");
  std::string extraCode = currentExtraCode();
  // Bundle "a.b" with extra code "beta" gives "a.b.beta"; a missing bundle id gives ".beta".
  if (!extraCode.empty()) appId.append(".").append(extraCode);
  return appId;
}

namespace {

struct SharedMachineIdentifier {
  std::mutex mutex;
  std::shared_ptr<MachineIdentifier> identifier;  // guarded by mutex; made at the first use
};

SharedMachineIdentifier& sharedMachineIdentifier() {
  // The heap object is never destroyed, so calls made while static objects are torn down at exit
  // still find a live mutex.
  static SharedMachineIdentifier* shared = new SharedMachineIdentifier();  // used until exit
  return *shared;
}

}  // namespace

void forgetSharedMachineIdentifier() {
  std::lock_guard lock(sharedMachineIdentifier().mutex);
  sharedMachineIdentifier().identifier.reset();
}

std::string DeviceInfo::getDeviceIdentifier() {
  std::shared_ptr<MachineIdentifier> identifier;
  {
    SharedMachineIdentifier& shared = sharedMachineIdentifier();
    std::lock_guard lock(shared.mutex);
    if (!shared.identifier) {
      // The system name is read in this constructor, so the platform in force at the first call
      // decides the value.
      shared.identifier = std::make_shared<MachineIdentifier>(platform::current().systemName());
    }
    // The reference is copied under the lock and get() runs outside it, so a concurrent forget
    // only drops the slot's reference.
    identifier = shared.identifier;
  }
  return identifier->get();
}

std::string DeviceInfo::getAppVersionName() {
  std::optional<Dictionary> info = platform::current().bundle().infoDictionary();
  const Value* version = info ? info->find("CFBundleShortVersionString") : nullptr;
  // A missing info dictionary, a missing key or a value that is not text all give "".
  const std::string* text = version != nullptr ? version->text() : nullptr;
  return text != nullptr ? *text : "";
}

std::optional<std::string> DeviceInfo::getIPAddress(Network network) {
  auto entries = platform::current().interfaceAddresses().list();
  if (!entries) return std::nullopt;
  std::optional<std::string> address;
  for (const platform::InterfaceAddress& entry : *entries) {
    if (entry.family == platform::AddressFamily::kOther) continue;
    if (entry.name != rawValue(network)) continue;
    // Later matches overwrite earlier ones, so "en0" listed with IPv4 and then IPv6 yields the
    // IPv6 address.
    address = entry.numericHost;
  }
  return address;
}

}  // namespace corvane::core
