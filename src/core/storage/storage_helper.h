#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "core/records/response_records.h"

namespace corvane::core {

// The key the host's user id is kept under: written from the user profile, read into every event
// and into the device record.
inline constexpr const char* kUserIdKey = "Vemora_MMP_UserID";

// The SDK's key-value store on the platform's standard user defaults. Every key but the auth
// answer's is preceded by the extraCode of the options in force, read afresh at each call, so a
// new extraCode hides the values written under the former one. Each operation is one read or
// write of the platform store, which is safe to use from any thread; only the decoding of the
// stored auth answer is kept, for as long as the stored bytes stay the same.
class StorageHelper {
 public:
  StorageHelper() = default;
  virtual ~StorageHelper() = default;
  StorageHelper(const StorageHelper&) = delete;
  StorageHelper& operator=(const StorageHelper&) = delete;

  // The one instance, created on first use and kept for the process lifetime.
  static StorageHelper& shared();

  // Stores the text under prefix + key; an empty text is stored as such.
  virtual void save(std::string_view value, std::string_view key);
  // The text under prefix + key; absent when nothing is stored there.
  virtual std::optional<std::string> getValue(std::string_view key);
  virtual void deleteValue(std::string_view key);

  // The integers are stored as decimal text and read back strictly: an optional sign, digits and
  // nothing else, within the signed 64-bit range; anything else, or nothing, reads as 0.
  virtual void saveLastEventTime(int64_t time);
  virtual int64_t getLastEventTime();
  virtual void saveExpireTime(int64_t time);
  virtual int64_t getExpireTime();
  virtual void saveDeeplinkExpireTime(int64_t time);
  virtual int64_t getDeeplinkExpireTime();

  // The named texts read as "" when nothing is stored.
  virtual void saveDeeplink(std::string_view deeplink);
  virtual std::string getDeeplink();
  virtual void saveBaseUrl(std::string_view baseUrl);
  virtual std::string getBaseUrl();
  virtual void savePartnerCode(std::string_view partnerCode);
  virtual std::string getPartnerCode();
  virtual void saveAppSecret(std::string_view appSecret);
  virtual std::string getAppSecret();

  // The stored device id; when none, or an empty one, is stored, the vendor identifier (or "" when
  // the device has none at the moment) is stored and returned.
  virtual std::string getDeviceId();

  // The raw body of the last accepted auth answer, under the unprefixed "MMP_AuthData".
  virtual void saveAuthData(std::string_view body);
  virtual void removeAuthData();
  // The stored answer decoded; absent when none is stored or it does not decode (silently).
  virtual std::optional<AuthData> getAuthData();

 private:
  virtual std::string generateDeviceID();

  struct DecodedAuthAnswer {
    std::mutex mutex;
    std::optional<std::string> body;  // guarded by mutex, as is answer
    std::optional<AuthData> answer;
  };
  DecodedAuthAnswer lastDecoded_;
};

}  // namespace corvane::core
