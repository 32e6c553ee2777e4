/*
 * Builds the runtime class "Corvane" in the given class table and maps each selector name to a
 * lambda that forwards its arguments to the static Corvane call of the same purpose. The
 * initialiser only gives a caller an empty FacadeInstance to hold. Every other entry is a class
 * method, so no call reads or writes instance state. Each lambda's parameter order follows the
 * parts of its selector, and the runtime must pass its values in that order.
 */
#include "sdk/facade_registration.h"

#include <memory>
#include <optional>
#include <string>

#include "corvane/corvane.h"
#include "platform/runtime/class_table.h"

namespace corvane::sdk {
namespace {

// What the facade's initialiser makes: the facade has no instance state.
struct FacadeInstance {};

}  // namespace

void registerFacade(platform::runtime::ClassTable& table) {
  platform::runtime::RuntimeClass& facade = table.addClass("Corvane");
  // "init" is the only initialiser, and the shared_ptr it returns carries no data.
  facade.addInitialiser<FacadeInstance>("init", [] { return std::make_shared<FacadeInstance>(); });

  facade.addClassMethod("logEventWithName:data:",
                        [](std::string name, std::optional<Dictionary> data) {
                          Corvane::logEvent(name, std::move(data));
                        });
  facade.addClassMethod("setDevMode:", [](bool on) { Corvane::setDevMode(on); });
  facade.addClassMethod("initSDKWithPartnerCode:appSecret:",
                        [](std::string partnerCode, std::string appSecret) {
                          Corvane::initSDK(partnerCode, appSecret);
                        });
  facade.addClassMethod("initSDKWithPartnerCode:appSecret:extra:",
                        [](std::string partnerCode, std::string appSecret, std::string extra) {
                          // The extra text goes to initSDK as a string_view into the lambda's own
                          // parameter, which lives until the call returns.
                          Corvane::initSDK(partnerCode, appSecret, std::string_view(extra));
                        });
  facade.addClassMethod("setCurrentScreen:",
                        [](std::string screenName) { Corvane::setCurrentScreen(screenName); });
  facade.addClassMethod(
      "recordErrorWithName:stackTrace:",
      [](std::string name, std::string stackTrace) { Corvane::recordError(name, stackTrace); });
  facade.addClassMethod(
      "setRevenueWithOrderId:amount:currency:data:",
      [](std::string orderId, double amount, std::string currency, std::optional<Dictionary> data) {
        Corvane::setRevenue(orderId, amount, currency, std::move(data));
      });
  // The runtime's text callback is moved into the SDK's deeplink handling and not kept here.
  facade.addClassMethod("handleDeeplink:", [](platform::runtime::TextCallback callback) {
    Corvane::handleDeeplink(std::move(callback));
  });
  facade.addClassMethod("removeUserToken", [] { Corvane::removeUserToken(); });
  facade.addClassMethod("clear", [] { Corvane::clear(); });
}

}  // namespace corvane::sdk
