/*
 * Keeps the SDK's settings in the platform user defaults, each under the current extraCode
 * followed by a fixed name, except the auth answer, which has a key of its own. Integers are
 * written as decimal text and read back through a strict parse that turns anything unreadable into
 * 0, and named texts fall back to "". The device id is made from the vendor identifier the first
 * time it is read and then stored. The auth answer is stored as raw bytes, and its decoding is
 * cached beside the bytes it came from, under a mutex, so it is decoded once per change.
 */
#include "core/storage/storage_helper.h"

#include <algorithm>
#include <charconv>
#include <mutex>
#include <string>

#include "core/options/global_options.h"
#include "platform/defaults/user_defaults.h"
#include "platform/device/device.h"
#include "platform/platform.h"

namespace corvane::core {
namespace {

// These names follow the extraCode on every access, so renaming one leaves the values written
// under the old name unread.
constexpr std::string_view kLastEventTime = "MMP_LastEventTime";
constexpr std::string_view kExpireTime = "MMP_SessionExpireTimeInSeconds";
constexpr std::string_view kDeeplinkExpireTime = "MMP_SessionExpireTimeInSeconds_Deeplink";
constexpr std::string_view kDeeplink = "MMP_Deeplink";
constexpr std::string_view kBaseUrl = "MMP_BaseUrl";
constexpr std::string_view kPartnerCode = "MMP_PartnerCode";
constexpr std::string_view kAppSecret = "MMP_AppSecret";
constexpr std::string_view kDeviceId = "MMP_DeviceId";
// Not prefixed: the answer belongs to the installation, whatever extraCode is in force.
constexpr std::string_view kAuthData = "MMP_AuthData";

// Looked up on every call, so each operation goes to the platform that is current at that moment.
platform::UserDefaults& defaults() { return platform::current().userDefaults(); }

// For example, with an extraCode "X" the last event time lives under "XMMP_LastEventTime".
std::string prefixed(std::string_view key) { return currentExtraCode().append(key); }

// An optional "+" or "-", then one or more ASCII digits and nothing else, within the signed 64-bit
// range.
std::optional<int64_t> parseStoredInteger(std::string_view text) {
  std::string_view digits = text;
  if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) digits.remove_prefix(1);
  // The whole text must be digits after an optional sign, so "", "+", " 12", "1.5" and "12a" are
  // all refused before from_chars runs.
  if (digits.empty() ||
      !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return std::nullopt;
  }
  // from_chars takes a minus sign but not a plus sign.
  std::string_view number = text.front() == '+' ? digits : text;
  int64_t value = 0;
  auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
  // A value past the 64-bit range, such as "9223372036854775808", fails with result_out_of_range
  // and becomes nullopt.
  if (error != std::errc() || end != number.data() + number.size()) return std::nullopt;
  return value;
}

// The integer rule: nothing stored, or anything but a decimal integer, reads as 0.
int64_t storedInteger(StorageHelper& storage, std::string_view key) {
  // A missing key reads as "0", so it gives the same 0 as a malformed value.
  return parseStoredInteger(storage.getValue(key).value_or("0")).value_or(0);
}

}  // namespace

StorageHelper& StorageHelper::shared() {
  static StorageHelper* instance = new StorageHelper();  // never destroyed: used until exit
  return *instance;
}

void StorageHelper::save(std::string_view value, std::string_view key) {
  defaults().setString(prefixed(key), std::string(value));
}

std::optional<std::string> StorageHelper::getValue(std::string_view key) {
  return defaults().string(prefixed(key));
}

void StorageHelper::deleteValue(std::string_view key) { defaults().removeObject(prefixed(key)); }

// Stored as decimal text: 42 becomes "42", and -7 becomes "-7".
void StorageHelper::saveLastEventTime(int64_t time) { save(std::to_string(time), kLastEventTime); }

int64_t StorageHelper::getLastEventTime() { return storedInteger(*this, kLastEventTime); }

void StorageHelper::saveExpireTime(int64_t time) { save(std::to_string(time), kExpireTime); }

int64_t StorageHelper::getExpireTime() { return storedInteger(*this, kExpireTime); }

void StorageHelper::saveDeeplinkExpireTime(int64_t time) {
  save(std::to_string(time), kDeeplinkExpireTime);
}

int64_t StorageHelper::getDeeplinkExpireTime() { return storedInteger(*this, kDeeplinkExpireTime); }

void StorageHelper::saveDeeplink(std::string_view deeplink) { save(deeplink, kDeeplink); }

// A stored empty text and a missing one both read as "", so callers cannot tell them apart.
std::string StorageHelper::getDeeplink() { return getValue(kDeeplink).value_or(""); }

void StorageHelper::saveBaseUrl(std::string_view baseUrl) { save(baseUrl, kBaseUrl); }

std::string StorageHelper::getBaseUrl() { return getValue(kBaseUrl).value_or(""); }

void StorageHelper::savePartnerCode(std::string_view partnerCode) {
  save(partnerCode, kPartnerCode);
}

std::string StorageHelper::getPartnerCode() { return getValue(kPartnerCode).value_or(""); }

void StorageHelper::saveAppSecret(std::string_view appSecret) { save(appSecret, kAppSecret); }

std::string StorageHelper::getAppSecret() { return getValue(kAppSecret).value_or(""); }

std::string StorageHelper::getDeviceId() {
  std::optional<std::string> stored = getValue(kDeviceId);
  // An empty stored id counts as none, so an empty result from an earlier read is generated again
  // here.
  if (stored && !stored->empty()) return *stored;
  std::string generated = generateDeviceID();
  // Stored even when the generated id is empty; the next read then tries again.
  save(generated, kDeviceId);
  return generated;
}

std::string StorageHelper::generateDeviceID() {
  return platform::current().device().identifierForVendor().value_or("");
}

void StorageHelper::saveAuthData(std::string_view body) {
  defaults().setData(kAuthData, std::string(body));
}

void StorageHelper::removeAuthData() { defaults().removeObject(kAuthData); }

std::optional<AuthData> StorageHelper::getAuthData() {
  // The bytes are read outside the lock, and only the comparison and the decoding are guarded.
  std::optional<std::string> body = defaults().data(kAuthData);
  if (!body) return std::nullopt;
  // Every tracked event and request asks; the answer is decoded again only when the stored
  // bytes differ from the last ones decoded, whoever wrote them.
  std::lock_guard lock(lastDecoded_.mutex);
  // On the first call the cached body is nullopt, so any stored body differs and gets decoded. A
  // failed decode is cached as nullopt too, so the same bad bytes are not decoded again.
  if (lastDecoded_.body != body) {
    Result<AuthData> decoded = AuthData::decode(*body);
    lastDecoded_.answer = decoded ? std::optional(std::move(decoded).value()) : std::nullopt;
    lastDecoded_.body = std::move(body);
  }
  // A copy is returned while the lock is held, so a concurrent re-decode cannot change it halfway.
  return lastDecoded_.answer;
}

}  // namespace corvane::core
