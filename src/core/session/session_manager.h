#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "corvane/value.h"

namespace corvane::core {

// The process-wide session: the back end's base URL, the token of the last accepted auth answer
// and the accumulated device record, with the auth handshake that fills them. Every member is
// static; the state is guarded by one lock and read through copies.
//
// The stored auth answer ("MMP_AuthData" in the user defaults) is what the rest of the SDK treats
// as being authenticated; the token held here only keeps a second handshake from being posted.
// At most one handshake is in flight: until its answer has been handled, whatever that answer is,
// no start-up call or re-authentication posts another, so one launch opens one session however
// many events the host tracks before the answer arrives.
class SessionManager {
 public:
  SessionManager() = delete;

  // The back end's base URL: empty until start-up decrypts it; every relative path goes after it.
  static std::string baseUrl();
  // The token of the last accepted auth answer; while it is not empty no handshake is posted.
  static std::string currentToken();
  // The accumulated device, user and fingerprint record; only ever added to.
  static Dictionary currentInfo();

  // Decrypts the app secret with the partner code into the base URL ("" when that fails) and
  // starts the handshake with it.
  static void auth(std::string_view partnerCode, std::string_view appSecret);
  // Takes the base URL and, unless a token is held or a handshake is in flight, posts the signed
  // auth request with the partner code, the app id and the device id (the device id is created
  // first when missing, whether or not anything is posted). The app secret is not sent.
  static void authWithBaseUrl(std::string_view partnerCode, std::string_view appSecret,
                              std::string_view baseUrl);
  // Forgets the token and authenticates again from the stored credentials, taking the stored
  // "MMP_BaseUrl" when no base URL is held; posts nothing while either credential is missing or
  // while a handshake is in flight.
  static void retry();
  // retry() for a caller that found no stored auth answer, unless one has been stored since: the
  // answer to the handshake in flight may be handled between the caller's look and this call.
  static void retryUnlessAuthenticated();
  // Forgets the base URL and the token, removes the stored auth answer and stops the upload timer.
  // A handshake still in flight belonged to the forgotten session: its answer changes nothing, and
  // the next re-authentication posts a new one at once. The device record, the stored credentials
  // and everything else stay.
  static void clear();
  // Refreshes the attributed deep link (DeepLinkHandler::initDeeplink) and, when one is held,
  // reports it to the back end; the answer is only logged.
  static void sendSessionDeeplink();
  // Asks the back end to drop the user's push token; the answer is only logged.
  static void removeUserToken();
  // Merges the data into the device record (its values win) and uploads the whole record once no
  // further change has come for one second. No data merges nothing but still schedules the upload.
  static void updateInfo(const std::optional<Dictionary>& data);

  // For test fixtures, while no SDK work runs: no base URL, no token, no handshake in flight and an
  // empty device record. Touches neither the stored data nor the upload timer.
  static void resetForTesting();

 private:
  static void updateInfoDebounce();
  static void reauthenticate(bool unlessAuthenticated);
  static void handleAuthAnswer(const std::optional<std::string>& body, uint64_t generation);
};

}  // namespace corvane::core
