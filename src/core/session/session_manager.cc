#include "core/session/session_manager.h"

#include <mutex>
#include <utility>

#include "base/text.h"
#include "core/crypto/common.h"
#include "core/events/tracking_event.h"
#include "core/http/http_client.h"
#include "core/identity/device_info.h"
#include "core/logging/logger.h"
#include "core/logging/redaction.h"
#include "core/records/response_records.h"
#include "core/session/debouncer.h"
#include "core/session/session_start.h"
#include "core/storage/storage_helper.h"

namespace corvane::core {
namespace {

constexpr int64_t kAccepted = 200;
constexpr double kUpdateInfoDelaySeconds = 1.0;

struct SessionState {
  std::mutex mutex;
  std::string baseUrl;       // guarded by mutex
  std::string currentToken;  // guarded by mutex
  Dictionary currentInfo;    // guarded by mutex
};

// Never destroyed: answers may still arrive while the process exits.
SessionState& state() {
  static SessionState* shared = new SessionState();
  return *shared;
}

void setBaseUrl(std::string_view baseUrl) {
  std::lock_guard lock(state().mutex);
  state().baseUrl = baseUrl;
}

void setCurrentToken(std::string token) {
  std::lock_guard lock(state().mutex);
  state().currentToken = std::move(token);
}

Debouncer& updateInfoDebouncer() {
  static Debouncer* shared =
      new Debouncer(kUpdateInfoDelaySeconds, platform::dispatch::mainQueue());
  return *shared;
}

// A completion for answers that are only shown in the debug log: the body as text, or the
// fallback line when it is not UTF-8; nothing without a body.
HttpCompletion logBodyOr(std::string_view fallback) {
  return [fallback = std::string(fallback)](std::optional<std::string> body, std::optional<Error>) {
    if (body) Logger::log(text::isValidUtf8(*body) ? *body : fallback);
  };
}

}  // namespace

std::string SessionManager::baseUrl() {
  std::lock_guard lock(state().mutex);
  return state().baseUrl;
}

std::string SessionManager::currentToken() {
  std::lock_guard lock(state().mutex);
  return state().currentToken;
}

Dictionary SessionManager::currentInfo() {
  std::lock_guard lock(state().mutex);
  return state().currentInfo;
}

void SessionManager::auth(std::string_view partnerCode, std::string_view appSecret) {
  std::string decrypted = Common::decrypt(appSecret, partnerCode);
  setBaseUrl(decrypted);
  Logger::log("baseUrl " + decrypted);
  authWithBaseUrl(partnerCode, appSecret, decrypted);
}

void SessionManager::authWithBaseUrl(std::string_view partnerCode, std::string_view /*appSecret*/,
                                     std::string_view baseUrl) {
  setBaseUrl(baseUrl);
  std::string deviceId = DeviceInfo::getDeviceId();
  std::string appId = DeviceInfo::getAppId();
  Dictionary params{{"partnerCode", partnerCode}, {"appId", appId}, {"deviceId", deviceId}};
  // The only guard against a second handshake: answers still on their way do not count.
  if (!currentToken().empty()) return;
  HttpClient::shared().post(
      "/public/partner/auth", std::move(params),
      [](std::optional<std::string> body, std::optional<Error>) { handleAuthAnswer(body); });
}

void SessionManager::handleAuthAnswer(const std::optional<std::string>& body) {
  if (!body) return;
  Logger::log(text::isValidUtf8(*body) ? redactingTokens(*body) : "Khong lay duoc du lieu");
  Result<AuthData> decoded = AuthData::decode(*body);
  if (!decoded) {
    Logger::log(decoded.error());
    return;
  }
  const AuthData& answer = decoded.value();
  if (answer.responseCode != kAccepted) {
    StorageHelper::shared().removeAuthData();
    return;
  }
  std::string token = answer.data ? answer.data->token : "";
  Logger::log(redactedToken(token));
  setCurrentToken(std::move(token));
  StorageHelper::shared().saveAuthData(*body);
  startSession(answer);
}

void SessionManager::retry() {
  setCurrentToken("");
  StorageHelper& storage = StorageHelper::shared();
  std::string partnerCode = storage.getPartnerCode();
  std::string appSecret = storage.getAppSecret();
  std::string baseUrl;
  {
    std::lock_guard lock(state().mutex);
    if (state().baseUrl.empty()) state().baseUrl = storage.getBaseUrl();
    baseUrl = state().baseUrl;
  }
  if (partnerCode.empty() || appSecret.empty()) return;
  if (baseUrl.starts_with("http")) {
    authWithBaseUrl(partnerCode, appSecret, baseUrl);
  } else {
    auth(partnerCode, appSecret);
  }
}

void SessionManager::clear() {
  {
    std::lock_guard lock(state().mutex);
    state().baseUrl.clear();
    state().currentToken.clear();
  }
  StorageHelper::shared().removeAuthData();
  TrackingEvent::stopSyncTimer();
}

void SessionManager::resetForTesting() {
  std::lock_guard lock(state().mutex);
  state().baseUrl.clear();
  state().currentToken.clear();
  state().currentInfo = Dictionary{};
}

void SessionManager::sendSessionDeeplink() {
  std::string deeplink = attributedDeepLink();
  if (deeplink.empty()) return;
  HttpClient::shared().post("/partner/session-deeplink", Dictionary{{"deeplink", deeplink}},
                            logBodyOr("No data"));
}

void SessionManager::removeUserToken() {
  HttpClient::shared().post("/partner/device-info/remove-firebase-token", Dictionary{},
                            logBodyOr("Loi"));
}

void SessionManager::updateInfo(const std::optional<Dictionary>& data) {
  if (data) {
    std::lock_guard lock(state().mutex);
    state().currentInfo.merged(*data);
  }
  updateInfoDebouncer().debounce(&SessionManager::updateInfoDebounce);
}

void SessionManager::updateInfoDebounce() {
  HttpClient::shared().post("/partner/device-info/update", currentInfo(), logBodyOr("Loi"));
}

}  // namespace corvane::core
