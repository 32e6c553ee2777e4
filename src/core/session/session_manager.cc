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
  // From posting a handshake until its answer has been handled; guarded by mutex.
  bool handshakeInFlight = false;
  // Advanced by clear(): a handshake belongs to the session generation it was posted in, and its
  // answer counts only while that generation lasts. Guarded by mutex.
  uint64_t generation = 0;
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

// Marks a handshake in flight and gives the generation it belongs to; none while a token is held
// or another handshake waits for its answer.
std::optional<uint64_t> beginHandshake() {
  std::lock_guard lock(state().mutex);
  if (!state().currentToken.empty() || state().handshakeInFlight) return std::nullopt;
  state().handshakeInFlight = true;
  return state().generation;
}

// Forgets the token and the handshake in flight, whose answer will then change nothing. The
// caller holds state().mutex.
void startNewGeneration() {
  state().currentToken.clear();
  state().handshakeInFlight = false;
  ++state().generation;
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
  std::optional<uint64_t> generation = beginHandshake();
  if (!generation) return;
  HttpClient::shared().post(
      "/public/partner/auth", std::move(params),
      [generation = *generation](std::optional<std::string> body, std::optional<Error>) {
        handleAuthAnswer(body, generation);
      });
}

void SessionManager::handleAuthAnswer(const std::optional<std::string>& body, uint64_t generation) {
  std::optional<AuthData> answer;
  if (body) {
    Logger::log(text::isValidUtf8(*body) ? redactingTokens(*body) : "Khong lay duoc du lieu");
    Result<AuthData> decoded = AuthData::decode(*body);
    if (decoded) {
      answer = std::move(decoded).value();
    } else {
      Logger::log(decoded.error());
    }
  }
  {
    // The answer is handled in one step with the end of the in-flight mark, so that a
    // re-authentication sees either the handshake in flight or its outcome, never neither.
    std::lock_guard lock(state().mutex);
    if (generation != state().generation) return;
    state().handshakeInFlight = false;
    if (!answer) return;
    if (answer->responseCode != kAccepted) {
      StorageHelper::shared().removeAuthData();
      return;
    }
    std::string token = answer->data ? answer->data->token : "";
    Logger::log(redactedToken(token));
    state().currentToken = std::move(token);
    StorageHelper::shared().saveAuthData(*body);
  }
  startSession(*answer);
}

void SessionManager::retry() { reauthenticate(/*unlessAuthenticated=*/false); }

void SessionManager::retryUnlessAuthenticated() { reauthenticate(/*unlessAuthenticated=*/true); }

void SessionManager::reauthenticate(bool unlessAuthenticated) {
  StorageHelper& storage = StorageHelper::shared();
  std::string partnerCode = storage.getPartnerCode();
  std::string appSecret = storage.getAppSecret();
  std::string baseUrl;
  {
    std::lock_guard lock(state().mutex);
    // Under the lock the answer is handled under: an answer stored since the caller looked is
    // seen here, and one handled after this point brings a token that stops the handshake below.
    if (unlessAuthenticated && storage.getAuthData()) return;
    state().currentToken.clear();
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
    startNewGeneration();
    StorageHelper::shared().removeAuthData();
  }
  TrackingEvent::stopSyncTimer();
}

void SessionManager::resetForTesting() {
  std::lock_guard lock(state().mutex);
  state().baseUrl.clear();
  startNewGeneration();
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
