#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "corvane/export.h"
#include "corvane/value.h"

namespace corvane {

namespace deeplink {
void resetSharedDelegate();
}  // namespace deeplink

// Where links from outside reach the SDK: the URL the app was opened with, and links the host
// hands over, short web links being resolved into their full link by the back end. Each instance
// remembers the link it accepted last; a newly accepted link becomes the deep-link handler's last
// and current link and goes to the host's deep-link callback. Safe to use from any thread.
class CORVANE_EXPORT CorvaneDeepLinkDelegate {
 public:
  // Receives, in order: the redirect URL of a resolved short link, or the incoming link; the full
  // link of a resolved short link, or the incoming link; nothing, always.
  using ResolutionCompletion =
      std::function<void(std::optional<std::string> redirectUrl,
                         std::optional<std::string> fullLink, std::optional<std::string> unused)>;

  CorvaneDeepLinkDelegate();
  virtual ~CorvaneDeepLinkDelegate() = default;
  CorvaneDeepLinkDelegate(const CorvaneDeepLinkDelegate&) = delete;
  CorvaneDeepLinkDelegate& operator=(const CorvaneDeepLinkDelegate&) = delete;

  // The one instance of the process, created on first use (once, whichever threads ask) and kept.
  static CorvaneDeepLinkDelegate& shared();

  // The app was opened with this URL (its absolute text; on Linux, for instance, the URL the
  // desktop entry of the app's scheme passed on the command line). An empty URL, or the link
  // accepted last, changes nothing; any other is accepted on the caller's thread, the host's
  // callback included. Always true. The options are not read.
  virtual bool application(std::string_view openURL, const Dictionary& options = {});

  // Hands over a link the host received. A web link ("http"…) other than the one accepted last is
  // resolved by the back end and the completion runs where the answer arrives; an empty link is
  // passed back untouched and any other link is accepted and passed back on the caller's thread.
  // The completion runs once, except when the back end's answer has neither a body nor an error;
  // an empty completion is never called, and the link is handled all the same.
  virtual void handleUniversalLink(std::string incomingURL, ResolutionCompletion completion);

  // What an instance keeps; opaque outside the SDK.
  struct State;

 private:
  friend void deeplink::resetSharedDelegate();
  // Shared with a resolution in flight, which outlives the instance if need be.
  std::shared_ptr<State> state_;
};

}  // namespace corvane
