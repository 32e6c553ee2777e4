#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace corvane {

// The process-wide deep-link state: the link attributed to sessions (the last deep link), the link
// received during this run (the current deep link) and the host's deep-link callback. The
// attributed link is kept in the user defaults under "MMP_Deeplink" together with the end of its
// attribution window, "MMP_SessionExpireTimeInSeconds_Deeplink" (whole seconds since 1970).
//
// Every member is static and safe to call from any thread; the host's callback is never called
// while the state is locked, so it may call back into this class.
class DeepLinkHandler {
 public:
  // The host's callback: it receives the link.
  using Callback = std::function<void(const std::string& link)>;

  // Holds nothing; every member is static.
  DeepLinkHandler() = default;

  // The callback slot; an empty function is an empty slot. Corvane::handleDeeplink writes the
  // same slot.
  static Callback handleDeeplink();
  static void setHandleDeeplink(Callback callback);

  // The device values sent with the deferred-link verification, read afresh at each call: the
  // device's model, system version and system name, lower-cased, and the Wi-Fi address or else
  // the cellular one (absent when neither is found).
  static std::optional<std::string> deviceIdentifier();
  static std::optional<std::string> osVersion();
  static std::optional<std::string> osName();
  static std::optional<std::string> ipAddress();

  // Takes up the stored link when no link is held and its window is still open; otherwise
  // clears the stored link and its window, keeping any link held in memory.
  static void initDeeplink();
  // Stores the last deep link with a window of that many days from now, unless the days are not
  // positive, or a window is set and the stored link already is the last deep link (so a window
  // is never extended for the same link). A window past the end of time ends at the largest
  // representable second.
  static void saveDeeplink(int64_t deeplinkCountDate);
  // Makes the link both the last and the current deep link and, when it is not empty, stores it;
  // the stored window is left as it is.
  static void setDeepLink(std::string_view url);
  static std::string getLastDeepLink();
  static std::string getCurrentDeepLink();
  // Asks the back end for a deferred deep link. When its answer has been read, the current deep
  // link (from the answer, or opened earlier in this run) goes to the host's callback and then
  // to the session deep-link report, both only when a callback is set and the link is not empty.
  static void getUDL();
};

}  // namespace corvane
