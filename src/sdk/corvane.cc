/*
 * Provides the public SDK entry points. initSDK puts the options in force, sets logging, may keep
 * a screen-change observer, and stores and authenticates the credentials. The tracking, user, flag
 * and session calls make their strings valid UTF-8 and pass them to core services. A process-wide
 * slot holds the screen observer, so repeated start-ups replace it rather than add another.
 * FacadeState::reset returns the options and the observer to their empty state.
 */
#include "corvane/corvane.h"

#include <mutex>
#include <utility>

#include "base/text.h"
#include "core/events/tracking_event.h"
#include "core/flags/flag_helper.h"
#include "core/identity/device_info.h"
#include "core/logging/logger.h"
#include "core/options/global_options.h"
#include "core/products/product_list_event.h"
#include "core/screen/screen_change_observer.h"
#include "core/screen/screen_view.h"
#include "core/session/session_manager.h"
#include "core/storage/storage_helper.h"
#include "sdk/facade_state.h"

namespace corvane {
namespace {

// The screen observer start-up attached, kept for the rest of the process. A later start-up that
// attaches one replaces it, so each change of screen is tracked once.
struct ScreenObserverSlot {
  std::mutex mutex;
  std::shared_ptr<core::ScreenChangeObserver> observer;
};

ScreenObserverSlot& screenObserverSlot() {
  static ScreenObserverSlot* instance = new ScreenObserverSlot();  // never destroyed, like the
  return *instance;                                                // notification it observes
}

void keepScreenObserver(std::shared_ptr<core::ScreenChangeObserver> observer) {
  ScreenObserverSlot& slot = screenObserverSlot();
  std::unique_lock lock(slot.mutex);
  // After the swap the parameter holds the old observer; passing null just releases the kept one.
  std::swap(slot.observer, observer);
  lock.unlock();  // the observer replaced goes outside the lock
}

// Without a key window the new observer never tracks anything and is dropped.
void attachScreenObserver() {
  std::shared_ptr<core::ScreenChangeObserver> observer = core::ScreenChangeObserver::create();
  // When startObserving fails, the observer kept by an earlier start-up stays in place.
  if (observer->startObserving()) keepScreenObserver(std::move(observer));
}

std::shared_ptr<CorvaneOptions> optionsFromDevMode(std::string_view extraCode) {
  auto options = std::make_shared<CorvaneOptions>();
  // Takes logging from the current dev mode and turns on automatic screen tracking, so the
  // overloads using these options always try to attach an observer.
  options->setShowLog(core::Logger::devMode());
  options->setExtraCode(std::string(extraCode));
  options->setAutoTrackingScreen(true);
  return options;
}

}  // namespace

void Corvane::initSDK(std::string_view partnerCode, std::string_view appSecret,
                      std::shared_ptr<CorvaneOptions> options) {
  // An empty partner code skips the options, logging, screen tracking and credentials; only
  // Crashlytics is set up.
  if (!partnerCode.empty()) {
    // A host that passes no options gets the defaults rather than a crash.
    if (!options) options = std::make_shared<CorvaneOptions>();
    setGlobalOptions(options);
    core::Logger::setDevMode(options->showLog());
    if (options->autoTrackingScreen()) attachScreenObserver();
    // The options are in force now, so the credentials go under their extraCode.
    std::string validPartnerCode = text::validUtf8(partnerCode);
    std::string validAppSecret = text::validUtf8(appSecret);
    core::StorageHelper::shared().savePartnerCode(validPartnerCode);
    core::StorageHelper::shared().saveAppSecret(validAppSecret);
    core::SessionManager::auth(validPartnerCode, validAppSecret);
  }
  Crashlytics::setup();
}

void Corvane::initSDK(std::string_view partnerCode, std::string_view appSecret) {
  initSDK(partnerCode, appSecret, optionsFromDevMode(""));
}

void Corvane::initSDK(std::string_view partnerCode, std::string_view appSecret,
                      std::string_view extra) {
  initSDK(partnerCode, appSecret, optionsFromDevMode(extra));
}

void Corvane::setDevMode(bool on) { core::Logger::setDevMode(on); }

void Corvane::logEvent(std::string_view name, std::optional<Dictionary> data) {
  // Only data that is present is walked, and its whole tree is made valid UTF-8.
  if (data) data = text::validUtf8Tree(std::move(*data));
  core::TrackingEvent::trackEvent(text::validUtf8(name), std::move(data));
}

void Corvane::setCurrentScreen(std::string_view screenName) {
  core::trackScreenView(text::validUtf8(screenName));
}

void Corvane::setRevenue(std::string_view orderId, double amount, std::string_view currency,
                         std::optional<Dictionary> data) {
  Dictionary revenue;
  // The caller's data goes in first and the three fixed fields after it; the whole dictionary is
  // then made valid UTF-8 before tracking.
  if (data) revenue.merged(*data);
  revenue.merged(Dictionary{
      {"orderId", std::string(orderId)}, {"amount", amount}, {"currency", std::string(currency)}});
  core::TrackingEvent::trackEvent("qvt_mmp_revenue", text::validUtf8Tree(std::move(revenue)));
}

void Corvane::setUserInfo(const UserInfo& userInfo) {
  core::Logger::log("user info");
  // The profile is made valid UTF-8 before it is logged, merged or stored.
  Dictionary profile = text::validUtf8Tree(userInfo.toDictionary());
  core::Logger::log(Value(profile));
  Dictionary record;
  // Device info goes into the record first, then the profile.
  record.merged(core::DeviceInfo::getDeviceInfo());
  record.merged(profile);
  // An empty user id leaves the stored one unchanged, since save is not called.
  if (!userInfo.userId().empty()) {
    core::StorageHelper::shared().save(text::validUtf8(userInfo.userId()), core::kUserIdKey);
  }
  core::SessionManager::updateInfo(record);
}

void Corvane::recordError(std::string_view name, std::string_view stackTrace) {
  Crashlytics::recordError(name, stackTrace);
}

void Corvane::setProductList(std::string_view listName, const std::vector<ProductItem>& products) {
  core::TrackingEvent::trackEvent(core::kProductListEvent,
                                  core::productListEventData(text::validUtf8(listName), products));
}

void Corvane::setFlag(std::string flagKey, std::string flagValue, std::string description,
                      FlagCompletion completion) {
  // Each string is made valid UTF-8, and the fixed source tag is passed along with them.
  core::FlagHelper::setFlag(text::validUtf8(flagKey), text::validUtf8(flagValue),
                            text::validUtf8(description), "ios_sdk", std::move(completion));
}

void Corvane::getFlags(std::string flagKey, int64_t limit, int64_t offset,
                       FlagCompletion completion) {
  core::FlagHelper::getFlags(text::validUtf8(flagKey), limit, offset, std::move(completion));
}

void Corvane::getFlags(int64_t limit, int64_t offset, FlagCompletion completion) {
  core::FlagHelper::getFlags(limit, offset, std::move(completion));
}

void Corvane::handleDeeplink(std::function<void(const std::string& link)> callback) {
  DeepLinkHandler::setHandleDeeplink(std::move(callback));
}

void Corvane::removeUserToken() { core::SessionManager::removeUserToken(); }

void Corvane::clear() { core::SessionManager::clear(); }

std::shared_ptr<CorvaneOptions> Corvane::globalOptions() { return core::optionsInForce(); }

void Corvane::setGlobalOptions(std::shared_ptr<CorvaneOptions> options) {
  core::setOptionsInForce(std::move(options));
}

namespace sdk {

void FacadeState::setGlobalOptions(std::shared_ptr<CorvaneOptions> options) {
  Corvane::setGlobalOptions(std::move(options));
}

void FacadeState::reset() {
  // Clears the options in force and releases the kept screen observer, which is destroyed outside
  // the slot's lock.
  Corvane::setGlobalOptions(nullptr);
  keepScreenObserver(nullptr);
}

}  // namespace sdk
}  // namespace corvane
