// A host that ends while the SDK's threads still work, for the tests of a clean exit. It declares
// no bundle, so its data directory under XDG_DATA_HOME is named after the executable.
//   exit_child start-up PARTNER_CODE APP_SECRET DELAY_MS return|exit
//       starts the SDK, keeps three threads tracking events, signs out and starts again (a second
//       handshake, so a second session start hashes the fingerprint), sets the user profile and
//       two screens, then after DELAY_MS milliseconds returns from main or calls exit(0), whatever
//       the SDK's threads are doing.
//   exit_child pages DELAY_MS
//       keeps a web view loading one page after another on the main queue and returns from main
//       after DELAY_MS milliseconds, the web view still loading.
//   exit_child fingerprint-at-exit
//       hashes a text with OpenSSL for its own ends (the process's first use of OpenSSL), computes
//       the device fingerprint, and computes it again in an exit handler registered before either
//       (so it runs after every exit handler registered since); prints "same" when both agree.
#include <openssl/evp.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "corvane/corvane.h"
#include "corvane/ui/web_view.h"

namespace {

using corvane::Corvane;

void trackEvents(int thread) {
  for (int event = 0; event < 100; ++event) {
    Corvane::logEvent("exit_test_" + std::to_string(thread), corvane::Dictionary{{"event", event}});
  }
}

void pause(const std::string& milliseconds) {
  std::this_thread::sleep_for(std::chrono::milliseconds(std::stoi(milliseconds)));
}

int startUp(const std::string& partnerCode, const std::string& appSecret, const std::string& delay,
            const std::string& ending) {
  Corvane::initSDK(partnerCode, appSecret);
  for (int thread = 0; thread < 3; ++thread) std::thread(trackEvents, thread).detach();
  Corvane::clear();
  Corvane::initSDK(partnerCode, appSecret);
  Corvane::setUserInfo(corvane::UserInfo::create("user-7", "Ada", "female", "ada@example.com",
                                                 "+44 20 7946 0000", 36, "UK", "London", ""));
  Corvane::setCurrentScreen("Home");
  Corvane::setCurrentScreen("Checkout");
  pause(delay);
  if (ending == "exit") std::exit(0);
  return 0;
}

// Loads the next page as soon as one has loaded.
class EndlessPages : public corvane::ui::NavigationDelegate {
 public:
  void webViewDidFinish(corvane::ui::WebView& webView, const corvane::ui::Navigation&) override {
    webView.loadHTMLString(page(), std::nullopt);
  }

  static std::string page() {
    std::string html = "<html><head><title>Offer</title></head><body>";
    for (int i = 0; i < 200; ++i)
      html += "<p class=\"offer\">Spring sale, item " + std::to_string(i);
    return html + "</body></html>";
  }
};

int pages(const std::string& delay) {
  // Like a host's window, the page and its delegate live as long as the process.
  static auto* delegate = new std::shared_ptr<EndlessPages>(std::make_shared<EndlessPages>());
  static auto* webView =
      new std::shared_ptr<corvane::ui::WebView>(std::make_shared<corvane::ui::WebView>(
          corvane::ui::Rect{{0, 0}, {320, 480}}, corvane::ui::WebViewConfiguration{}));
  (*webView)->setNavigationDelegate(*delegate);
  (*webView)->loadHTMLString(EndlessPages::page(), std::nullopt);
  pause(delay);
  return 0;
}

std::string fingerprint() {
  std::string text;
  corvane::FingerprinterFactory::getInstance(corvane::ConfigurationHVX{})
      .getFingerprint([&](std::optional<std::string> value) { text = value.value_or(""); });
  return text;
}

std::string firstFingerprint;

int fingerprintAtExit() {
  std::atexit([] { std::puts(fingerprint() == firstFingerprint ? "same" : "different"); });
  std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
  unsigned int length = 0;
  EVP_Digest("host", 4, digest.data(), &length, EVP_sha256(), nullptr);
  firstFingerprint = fingerprint();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> arguments(argv + 1, argv + argc);
  if (arguments.size() == 5 && arguments[0] == "start-up" &&
      (arguments[4] == "return" || arguments[4] == "exit")) {
    return startUp(arguments[1], arguments[2], arguments[3], arguments[4]);
  }
  if (arguments.size() == 2 && arguments[0] == "pages") return pages(arguments[1]);
  if (arguments.size() == 1 && arguments[0] == "fingerprint-at-exit") return fingerprintAtExit();
  std::fputs(
      "usage: exit_child start-up PARTNER_CODE APP_SECRET DELAY_MS return|exit | pages DELAY_MS |"
      " fingerprint-at-exit\n",
      stderr);
  return 2;
}
