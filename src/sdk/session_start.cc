/*
 * Runs the steps that follow a successful auth answer. Device data is merged into the session, a
 * first open is marked in storage and tracked, the start-session event is sent with the last deep
 * link, and the deep link is kept for the window the answer gives.
 */
#include "core/session/session_start.h"

#include <string>

#include "core/events/tracking_event.h"
#include "core/identity/device_info.h"
#include "core/session/session_manager.h"
#include "core/storage/storage_helper.h"
#include "corvane/crashlytics.h"
#include "corvane/deep_link_handler.h"

namespace corvane::core {
namespace {

constexpr const char* kFirstOpenMark = "___first_open";

Dictionary withLastDeepLink() {
  return Dictionary{{"deeplink", DeepLinkHandler::getLastDeepLink()}};
}

}  // namespace

void startSession(const AuthData& answer) {
  // Both merges schedule the device record's upload; it leaves once, a second after the last.
  DeviceInfo::getFingerprint();
  SessionManager::updateInfo(DeviceInfo::getDeviceInfo());
  StorageHelper& storage = StorageHelper::shared();
  // A missing mark reads as "0", so a fresh install takes the first-open branch once; after that,
  // the stored "1" sends each later start to sendSessionDeeplink.
  if (storage.getValue(kFirstOpenMark).value_or("0") == "0") {
    storage.save("1", kFirstOpenMark);
    TrackingEvent::trackEvent("qvt_mmp_first_open", withLastDeepLink());
    DeepLinkHandler::getUDL();
  } else {
    SessionManager::sendSessionDeeplink();
  }
  TrackingEvent::trackEvent("qvt_mmp_start_session", withLastDeepLink());
  // With no data or no deeplinkExpired, the window is 0 days.
  int64_t windowDays = answer.data ? answer.data->deeplinkExpired.value_or(0) : 0;
  DeepLinkHandler::saveDeeplink(windowDays);
  Crashlytics::check();
}

std::string attributedDeepLink() {
  DeepLinkHandler::initDeeplink();
  return DeepLinkHandler::getLastDeepLink();
}

}  // namespace corvane::core
