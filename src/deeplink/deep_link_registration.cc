/*
 * Exposes the deep-link handler and delegate to the platform runtime by name. It adds two classes
 * to the class table and binds each selector to a lambda. Most lambdas forward straight to a
 * DeepLinkHandler static; the delegate's one instance method forwards to the bound delegate
 * object. Values are adapted at the boundary: callbacks travel as TextCallback, and the URL
 * travels as text.
 */
#include "deeplink/deep_link_registration.h"

#include <memory>
#include <optional>
#include <string>

#include "corvane/corvane_deep_link_delegate.h"
#include "corvane/deep_link_handler.h"
#include "platform/runtime/class_table.h"

namespace corvane::deeplink {

using platform::runtime::Object;
using platform::runtime::TextCallback;

void registerDeepLinkClasses(platform::runtime::ClassTable& table) {
  platform::runtime::RuntimeClass& handler = table.addClass("DeepLinkHandler");
  // Each "init" call makes a new handler; the class methods below never touch that instance, only
  // the statics.
  handler.addInitialiser<DeepLinkHandler>("init",
                                          [] { return std::make_shared<DeepLinkHandler>(); });
  // The stored callback is rewrapped as a TextCallback for the runtime; the setter below takes one
  // and moves it into the handler.
  handler.addClassMethod("handleDeeplink",
                         [] { return TextCallback(DeepLinkHandler::handleDeeplink()); });
  handler.addClassMethod("setHandleDeeplink:", [](TextCallback callback) {
    DeepLinkHandler::setHandleDeeplink(std::move(callback));
  });
  handler.addClassMethod("deviceIdentifier", [] { return DeepLinkHandler::deviceIdentifier(); });
  handler.addClassMethod("osVersion", [] { return DeepLinkHandler::osVersion(); });
  handler.addClassMethod("osName", [] { return DeepLinkHandler::osName(); });
  handler.addClassMethod("ipAddress", [] { return DeepLinkHandler::ipAddress(); });
  handler.addClassMethod("initDeeplink", [] { DeepLinkHandler::initDeeplink(); });
  // The runtime argument arrives as a 64-bit integer and is passed on as the day count.
  handler.addClassMethod("saveDeeplinkWithDeeplinkCountDate:",
                         [](int64_t days) { DeepLinkHandler::saveDeeplink(days); });
  handler.addClassMethod("setDeepLinkWithUrl:",
                         [](std::string url) { DeepLinkHandler::setDeepLink(url); });
  handler.addClassMethod("getLastDeepLink", [] { return DeepLinkHandler::getLastDeepLink(); });
  handler.addClassMethod("getCurrentDeepLink",
                         [] { return DeepLinkHandler::getCurrentDeepLink(); });
  // The result, if any, is not returned to the runtime caller.
  handler.addClassMethod("getUDL", [] { DeepLinkHandler::getUDL(); });

  platform::runtime::RuntimeClass& delegate = table.addClass("CorvaneDeepLinkDelegate");
  delegate.addInitialiser<CorvaneDeepLinkDelegate>(
      "init", [] { return std::make_shared<CorvaneDeepLinkDelegate>(); });
  // The application object and the options are not read; the URL crosses as its text.
  delegate.addInstanceMethod<CorvaneDeepLinkDelegate>(
      "application:openURL:options:", [](CorvaneDeepLinkDelegate& self, std::shared_ptr<Object>,
                                         std::string url, std::optional<Dictionary> options) {
        // A call without options reaches the delegate as an empty dictionary; the delegate's
        // answer is returned to the runtime.
        return self.application(url, options.value_or(Dictionary{}));
      });
}

}  // namespace corvane::deeplink
