/*
 * Exposes StorageHelper to the runtime class table under the name "StorageHelper", with one
 * selector per operation. Each lambda forwards its arguments unchanged to the virtual method of
 * the same meaning. Each selector has as many colons as its lambda has parameters after self, and
 * the parameters keep the selector's order. Calls made through the table therefore see the same
 * extraCode prefixing, strict integer reads and "" fallbacks as direct callers.
 */
#include "core/storage/storage_helper_registration.h"

#include <memory>
#include <optional>
#include <string>

#include "core/storage/storage_helper.h"
#include "platform/runtime/class_table.h"

namespace corvane::core {

using platform::runtime::Bytes;

void registerStorageHelper(platform::runtime::ClassTable& table) {
  platform::runtime::RuntimeClass& storage = table.addClass("StorageHelper");
  // "init" makes a new StorageHelper with make_shared, not the shared() instance. That object has
  // its own auth-decode cache but reads and writes the same platform store.
  storage.addInitialiser<StorageHelper>("init", [] { return std::make_shared<StorageHelper>(); });

  // The value comes first and the key second, as in the selector; the key is then prefixed inside
  // save.
  storage.addInstanceMethod<StorageHelper>(
      "save:forKey:",
      [](StorageHelper& self, std::string value, std::string key) { self.save(value, key); });
  storage.addInstanceMethod<StorageHelper>(
      "getValueForKey:", [](StorageHelper& self, std::string key) { return self.getValue(key); });
  storage.addInstanceMethod<StorageHelper>(
      "deleteValueForKey:", [](StorageHelper& self, std::string key) { self.deleteValue(key); });

  // The event and expiry times cross the table as 64-bit integers, so no text parsing happens on
  // the way in.
  storage.addInstanceMethod<StorageHelper>(
      "saveLastEventTime:",
      [](StorageHelper& self, int64_t time) { self.saveLastEventTime(time); });
  storage.addInstanceMethod<StorageHelper>(
      "getLastEventTime", [](StorageHelper& self) { return self.getLastEventTime(); });
  storage.addInstanceMethod<StorageHelper>(
      "saveExpireTime:", [](StorageHelper& self, int64_t time) { self.saveExpireTime(time); });
  storage.addInstanceMethod<StorageHelper>(
      "getExpireTime", [](StorageHelper& self) { return self.getExpireTime(); });
  storage.addInstanceMethod<StorageHelper>(
      "saveDeeplinkExpireTime:",
      [](StorageHelper& self, int64_t time) { self.saveDeeplinkExpireTime(time); });
  storage.addInstanceMethod<StorageHelper>(
      "getDeeplinkExpireTime", [](StorageHelper& self) { return self.getDeeplinkExpireTime(); });

  storage.addInstanceMethod<StorageHelper>(
      "saveDeeplink:", [](StorageHelper& self, std::string link) { self.saveDeeplink(link); });
  storage.addInstanceMethod<StorageHelper>("getDeeplink",
                                           [](StorageHelper& self) { return self.getDeeplink(); });
  storage.addInstanceMethod<StorageHelper>(
      "saveBaseUrl:", [](StorageHelper& self, std::string url) { self.saveBaseUrl(url); });
  storage.addInstanceMethod<StorageHelper>("getBaseUrl",
                                           [](StorageHelper& self) { return self.getBaseUrl(); });
  storage.addInstanceMethod<StorageHelper>(
      "savePartnerCode:",
      [](StorageHelper& self, std::string code) { self.savePartnerCode(code); });
  storage.addInstanceMethod<StorageHelper>(
      "getPartnerCode", [](StorageHelper& self) { return self.getPartnerCode(); });
  storage.addInstanceMethod<StorageHelper>(
      "saveAppSecret:",
      [](StorageHelper& self, std::string secret) { self.saveAppSecret(secret); });
  storage.addInstanceMethod<StorageHelper>("getAppSecret",
                                           [](StorageHelper& self) { return self.getAppSecret(); });
  // Reading the device id can also write one, when none or an empty one is stored.
  storage.addInstanceMethod<StorageHelper>("getDeviceId",
                                           [](StorageHelper& self) { return self.getDeviceId(); });

  // The data member of Bytes is stored as the raw body with no decoding. It is decoded later, on
  // read, by getAuthData, which is not registered here.
  storage.addInstanceMethod<StorageHelper>(
      "saveAuthData:", [](StorageHelper& self, Bytes body) { self.saveAuthData(body.data); });
  // After removal, getAuthData returns nullopt even though its cache still holds the old answer,
  // because it checks for stored bytes first.
  storage.addInstanceMethod<StorageHelper>("removeAuthData",
                                           [](StorageHelper& self) { self.removeAuthData(); });
}

}  // namespace corvane::core
