#include "corvane/deep_link_handler.h"

#include <cstdint>
#include <limits>
#include <mutex>
#include <utility>

#include "base/json.h"
#include "base/text.h"
#include "core/http/http_client.h"
#include "core/identity/device_info.h"
#include "core/logging/logger.h"
#include "core/session/session_manager.h"
#include "core/storage/storage_helper.h"
#include "deeplink/deep_link_state.h"
#include "platform/device/device.h"
#include "platform/dispatch/clock.h"
#include "platform/platform.h"

namespace corvane {
namespace {

using core::Logger;
using core::StorageHelper;

constexpr const char* kVerifyPath = "/partner/unified-deeplink/verify";
constexpr int64_t kSecondsPerDay = 24 * 60 * 60;

struct HandlerState {
  std::mutex mutex;
  std::string lastDeepLink;                  // guarded by mutex
  std::string currentDeepLink;               // guarded by mutex
  DeepLinkHandler::Callback handleDeeplink;  // guarded by mutex
};

// Never destroyed: answers may still arrive while the process exits.
HandlerState& state() {
  static HandlerState* shared = new HandlerState();
  return *shared;
}

// The wall time in whole seconds, truncated toward zero; a clock beyond the 64-bit range reads as
// the nearest end of it.
int64_t nowInWholeSeconds() {
  constexpr double kLimit = 9223372036854775808.0;  // 2^63
  double now = platform::current().clock().now();
  if (!(now < kLimit)) return std::numeric_limits<int64_t>::max();
  if (!(now >= -kLimit)) return std::numeric_limits<int64_t>::min();
  return static_cast<int64_t>(now);
}

// The end of a window of `days` (positive) days from now; a window that ends past the 64-bit
// range ends at its last second, which never lapses, rather than wrapping into the past.
int64_t windowEnd(int64_t days, int64_t now) {
  int64_t seconds = 0;
  int64_t end = 0;
  if (__builtin_mul_overflow(days, kSecondsPerDay, &seconds) ||
      __builtin_add_overflow(seconds, now, &end)) {
    return std::numeric_limits<int64_t>::max();
  }
  return end;
}

void logVerify(std::string_view message) {
  Logger::log(std::string(kVerifyPath) + ": " + std::string(message));
}

// The deferred-link answer: takes up the link it carries, then hands the current link to the
// host's callback and to the session report.
void handleVerifyAnswer(const std::optional<std::string>& body) {
  if (!body) return;
  logVerify(text::isValidUtf8(*body) ? *body : "No data");
  Result<Value> document = json::readObjectOrList(*body);
  if (!document) {
    logVerify(document.error().description());
    return;
  }
  const Dictionary* top = document.value().dictionary();
  const Value* data = top != nullptr ? top->find("data") : nullptr;
  const Dictionary* fields = data != nullptr ? data->dictionary() : nullptr;
  DeepLinkHandler::Callback callback;
  std::string currentDeepLink;
  {
    std::lock_guard lock(state().mutex);
    if (fields != nullptr) {
      const Value* deeplink = fields->find("deeplink");
      if (deeplink != nullptr && deeplink->text() != nullptr) {
        state().lastDeepLink = *deeplink->text();
        state().currentDeepLink = *deeplink->text();
      }
    }
    callback = state().handleDeeplink;
    currentDeepLink = state().currentDeepLink;
  }
  if (fields == nullptr) logVerify("Failed to convert JSON data to dictionary.");
  if (!callback || currentDeepLink.empty()) return;
  callback(currentDeepLink);
  core::SessionManager::sendSessionDeeplink();
}

}  // namespace

DeepLinkHandler::Callback DeepLinkHandler::handleDeeplink() {
  std::lock_guard lock(state().mutex);
  return state().handleDeeplink;
}

void DeepLinkHandler::setHandleDeeplink(Callback callback) {
  Callback replaced;
  std::lock_guard lock(state().mutex);
  // The former callback is destroyed after the lock is let go: its captures are the host's.
  replaced = std::exchange(state().handleDeeplink, std::move(callback));
}

std::optional<std::string> DeepLinkHandler::deviceIdentifier() {
  return text::lowercased(platform::current().device().model());
}

std::optional<std::string> DeepLinkHandler::osVersion() {
  return text::lowercased(platform::current().device().systemVersion());
}

std::optional<std::string> DeepLinkHandler::osName() {
  return text::lowercased(platform::current().device().systemName());
}

std::optional<std::string> DeepLinkHandler::ipAddress() {
  std::optional<std::string> address = core::DeviceInfo::getIPAddress(Network::wifi);
  return address ? address : core::DeviceInfo::getIPAddress(Network::cellular);
}

void DeepLinkHandler::initDeeplink() {
  StorageHelper& storage = StorageHelper::shared();
  int64_t now = nowInWholeSeconds();
  std::lock_guard lock(state().mutex);
  // Compared, not subtracted: no stored end is so far off that the test could overflow.
  if (state().lastDeepLink.empty() && storage.getDeeplinkExpireTime() > now) {
    // A link stored by an earlier version may hold bytes that are not UTF-8.
    state().lastDeepLink = text::validUtf8(storage.getDeeplink());
    return;
  }
  storage.saveDeeplinkExpireTime(0);
  storage.saveDeeplink("");
}

void DeepLinkHandler::saveDeeplink(int64_t deeplinkCountDate) {
  StorageHelper& storage = StorageHelper::shared();
  std::lock_guard lock(state().mutex);
  std::string stored = storage.getDeeplink();
  int64_t now = nowInWholeSeconds();
  if (deeplinkCountDate <= 0) return;
  if (storage.getDeeplinkExpireTime() != 0 &&
      text::canonicallyEqual(stored, state().lastDeepLink)) {
    return;
  }
  storage.saveDeeplink(state().lastDeepLink);
  storage.saveDeeplinkExpireTime(windowEnd(deeplinkCountDate, now));
}

void DeepLinkHandler::setDeepLink(std::string_view url) {
  std::string link = text::validUtf8(url);
  std::lock_guard lock(state().mutex);
  state().lastDeepLink = link;
  state().currentDeepLink = link;
  if (!link.empty()) StorageHelper::shared().saveDeeplink(link);
}

std::string DeepLinkHandler::getLastDeepLink() {
  std::lock_guard lock(state().mutex);
  return state().lastDeepLink;
}

std::string DeepLinkHandler::getCurrentDeepLink() {
  std::lock_guard lock(state().mutex);
  return state().currentDeepLink;
}

void DeepLinkHandler::getUDL() {
  Dictionary params;
  params.set("platform", deviceIdentifier().value_or(""));
  if (std::optional<std::string> address = ipAddress()) params.set("ip_address", *address);
  params.set("version", osVersion().value_or(""));
  params.set("os", osName().value_or(""));
  core::HttpClient::shared().post(
      kVerifyPath, std::move(params),
      [](std::optional<std::string> body, std::optional<Error>) { handleVerifyAnswer(body); });
}

namespace deeplink {

void resetHandlerState() {
  DeepLinkHandler::Callback replaced;
  std::lock_guard lock(state().mutex);
  state().lastDeepLink.clear();
  state().currentDeepLink.clear();
  replaced = std::exchange(state().handleDeeplink, nullptr);
}

}  // namespace deeplink
}  // namespace corvane
