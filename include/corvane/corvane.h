#pragma once

// The SDK's one header for a host: the facade and every public class.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "corvane/ad_item.h"
#include "corvane/corvane_ad_helper.h"
#include "corvane/corvane_ad_view.h"
#include "corvane/corvane_deep_link_delegate.h"
#include "corvane/corvane_options.h"
#include "corvane/crashlytics.h"
#include "corvane/deep_link_builder.h"
#include "corvane/deep_link_handler.h"
#include "corvane/deep_link_parameters.h"
#include "corvane/detect_window_touch.h"
#include "corvane/error.h"
#include "corvane/export.h"
#include "corvane/fingerprinter.h"
#include "corvane/flag_data.h"
#include "corvane/host_app.h"
#include "corvane/network.h"
#include "corvane/product_item.h"
#include "corvane/size.h"
#include "corvane/ui/application.h"
#include "corvane/user_info.h"
#include "corvane/value.h"

namespace corvane {

namespace sdk {
class FacadeState;
}

// The facade through which a host drives the SDK; every entry point is a class method that runs
// on the caller's thread and returns without waiting for the back end. None reports a failure:
// completions are the only results.
class CORVANE_EXPORT Corvane {
 public:
  Corvane() = delete;

  // Starts the SDK: keeps the options, sets the debug log from showLog, attaches automatic screen
  // tracking when asked and the app has a key window, stores the credentials under the options'
  // extraCode and authenticates without waiting. An empty partner code skips all that. Either way
  // the crash handlers are installed (again).
  static void initSDK(std::string_view partnerCode, std::string_view appSecret,
                      std::shared_ptr<CorvaneOptions> options);
  // The same with new options: showLog as the current debug-log switch, extraCode empty (or
  // `extra`), automatic screen tracking on.
  static void initSDK(std::string_view partnerCode, std::string_view appSecret);
  static void initSDK(std::string_view partnerCode, std::string_view appSecret,
                      std::string_view extra);

  // Turns the debug log ("MMP: " lines on standard output) on or off, at any time.
  static void setDevMode(bool on);

  // Tracks an event; data holding "cvRealtime" sends it at once instead of in the next batch.
  static void logEvent(std::string_view name, std::optional<Dictionary> data = std::nullopt);
  // Tracks the screen view "qvt_mmp_screen_view" with {"screen_name": screenName}.
  static void setCurrentScreen(std::string_view screenName);
  // Tracks "qvt_mmp_revenue": the data with "orderId", "amount" (a number) and "currency" put over
  // it.
  static void setRevenue(std::string_view orderId, double amount, std::string_view currency,
                         std::optional<Dictionary> data = std::nullopt);

  // Adds the user's profile to the device record: the device information with the profile over
  // it, uploaded one second after the last change. A non-empty userId is also kept and from then
  // on sent with every event.
  static void setUserInfo(const UserInfo& userInfo);
  // Reports a handled error: only the MD5 digest of the name is sent, with the stack trace; at
  // once when authenticated, otherwise after the next authentication.
  static void recordError(std::string_view name, std::string_view stackTrace);

  // Tracks "qvt_mmp_products" with {"products": the JSON text of {"products", "p_group"}}.
  static void setProductList(std::string_view listName, const std::vector<ProductItem>& products);

  // Creates a feature flag; the back end records "ios_sdk" as the source that created it.
  static void setFlag(std::string flagKey, std::string flagValue, std::string description,
                      FlagCompletion completion);
  // Reads one page of the flags the back end finds for the key, or of all flags.
  static void getFlags(std::string flagKey, int64_t limit, int64_t offset,
                       FlagCompletion completion);
  static void getFlags(int64_t limit, int64_t offset, FlagCompletion completion);

  // Stores the host's deep-link callback in the slot of DeepLinkHandler::handleDeeplink, replacing
  // any callback stored before; an empty function empties the slot.
  static void handleDeeplink(std::function<void(const std::string& link)> callback);

  // Asks the back end to drop the user's push token.
  static void removeUserToken();
  // Forgets the session (base URL, token, stored auth answer) and stops the upload timer; the
  // options, the stored credentials and the recorded events stay.
  static void clear();

  // The options of the last start-up with a partner code: the very object it was given (or made).
  // Null before any.
  static std::shared_ptr<CorvaneOptions> globalOptions();

 private:
  friend class sdk::FacadeState;
  CORVANE_INTERNAL static void setGlobalOptions(std::shared_ptr<CorvaneOptions> options);
};

}  // namespace corvane
