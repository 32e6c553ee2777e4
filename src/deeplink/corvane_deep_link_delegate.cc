#include "corvane/corvane_deep_link_delegate.h"

#include <mutex>
#include <utility>

#include "base/callback.h"
#include "base/json.h"
#include "base/text.h"
#include "core/http/http_client.h"
#include "corvane/deep_link_handler.h"
#include "deeplink/deep_link_state.h"

namespace corvane {

struct CorvaneDeepLinkDelegate::State {
  std::mutex mutex;
  std::string deeplink;  // guarded by mutex: the link accepted last

  // Accepts the link when it is not empty and not the one accepted last: it becomes the
  // handler's link and goes to the host's callback, which runs with nothing locked.
  void adopt(const std::string& link) {
    if (link.empty()) return;
    {
      std::lock_guard lock(mutex);
      if (text::canonicallyEqual(link, deeplink)) return;
      deeplink = link;
    }
    checkDeepLink(link);
  }

  static void checkDeepLink(const std::string& link) {
    DeepLinkHandler::setDeepLink(link);
    callIfSet(DeepLinkHandler::handleDeeplink(), link);
  }

  bool isAccepted(const std::string& link) {
    std::lock_guard lock(mutex);
    return text::canonicallyEqual(link, deeplink);
  }
};

namespace {

using State = std::shared_ptr<CorvaneDeepLinkDelegate::State>;
using Completion = CorvaneDeepLinkDelegate::ResolutionCompletion;

const std::string* textMember(const Dictionary& dictionary, std::string_view key) {
  const Value* value = dictionary.find(key);
  return value != nullptr ? value->text() : nullptr;
}

// The back end's answer to a short link `link`: the full link it stands for is accepted, or the
// short link itself when the answer holds none. Whether acceptance or the completion comes first
// depends on the case, as the back end's clients have come to expect.
void resolve(const State& state, const std::string& link, const Completion& completion,
             const std::optional<std::string>& body, const std::optional<Error>& error) {
  auto passBack = [&] { callIfSet(completion, link, link, std::nullopt); };
  if (error) {
    passBack();
    state->adopt(link);
    return;
  }
  if (!body) return;
  Result<Value> document = json::readObjectOrList(*body);
  if (!document) {
    state->adopt(link);
    passBack();
    return;
  }
  const Dictionary* top = document.value().dictionary();
  const Value* dataValue = top != nullptr ? top->find("data") : nullptr;
  const Dictionary* data = dataValue != nullptr ? dataValue->dictionary() : nullptr;
  if (data == nullptr) {
    passBack();
    state->adopt(link);
    return;
  }
  const std::string* longLink = textMember(*data, "longLink");
  const std::string* redirect = textMember(*data, "redirectUrl");
  std::optional<std::string> redirectUrl =
      redirect != nullptr ? std::optional<std::string>(*redirect) : std::nullopt;
  if (longLink != nullptr && longLink->empty()) {
    state->adopt(link);
    passBack();
  } else if (longLink != nullptr) {
    state->adopt(*longLink);
    callIfSet(completion, redirectUrl, *longLink, std::nullopt);
  } else {
    state->adopt(link);
    callIfSet(completion, redirectUrl, std::nullopt, std::nullopt);
  }
}

}  // namespace

CorvaneDeepLinkDelegate::CorvaneDeepLinkDelegate() : state_(std::make_shared<State>()) {}

CorvaneDeepLinkDelegate& CorvaneDeepLinkDelegate::shared() {
  static CorvaneDeepLinkDelegate* instance = new CorvaneDeepLinkDelegate();
  return *instance;
}

bool CorvaneDeepLinkDelegate::application(std::string_view openURL, const Dictionary& /*options*/) {
  state_->adopt(text::validUtf8(openURL));
  return true;
}

void CorvaneDeepLinkDelegate::handleUniversalLink(std::string incomingURL,
                                                  ResolutionCompletion completion) {
  incomingURL = text::validUtf8(incomingURL);
  if (incomingURL.empty()) {
    callIfSet(completion, incomingURL, incomingURL, std::nullopt);
    return;
  }
  if (!state_->isAccepted(incomingURL) && incomingURL.starts_with("http")) {
    core::HttpClient::shared().post(
        "/partner/deeplink/get-full-link-from-short-link", Dictionary{{"short_link", incomingURL}},
        [state = state_, link = incomingURL, completion = std::move(completion)](
            std::optional<std::string> body, std::optional<Error> error) {
          resolve(state, link, completion, body, error);
        });
    return;
  }
  state_->adopt(incomingURL);
  callIfSet(completion, incomingURL, incomingURL, std::nullopt);
}

namespace deeplink {

void resetSharedDelegate() {
  CorvaneDeepLinkDelegate::State& state = *CorvaneDeepLinkDelegate::shared().state_;
  std::lock_guard lock(state.mutex);
  state.deeplink.clear();
}

}  // namespace deeplink
}  // namespace corvane
