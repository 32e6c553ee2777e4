// An example host app: drives the SDK's facade through a short session against a partner back
// end and shows what the back end received. Without --back-end it starts the local partner back
// end in its own process.
//
//   corvane-example [LINK] [--back-end URL --partner-code CODE --app-secret SECRET]
//
// LINK is a deep link the app is "opened" with, handed to the host's deep-link callback.
#include <chrono>
#include <future>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "corvane/corvane.h"
#include "partner_back_end/app_secret.h"
#include "partner_back_end/partner_back_end.h"

namespace {

// Defaults for what the command line leaves out: an empty backEnd means the local back end is
// started, and an empty appSecret is filled in later from the back end and partner code.
struct Arguments {
  std::string link = "https://demo.corvane.example/open/welcome?campaign=readme";
  std::string backEnd;
  std::string partnerCode = "DEMO-PARTNER";
  std::string appSecret;
};

// Flags may come in any order. A flag with a value takes the next argument. Any other argument
// beginning with "--" makes the whole parse fail, and that includes a known flag given last with
// nothing after it: for "x --back-end", hasValue is false at i=2, so it returns nullopt. Every
// other argument replaces the link, so the last bare one wins.
std::optional<Arguments> parse(int argc, char** argv) {
  Arguments arguments;
  for (int i = 1; i < argc; ++i) {
    std::string argument = argv[i];
    bool hasValue = i + 1 < argc;
    if (argument == "--back-end" && hasValue) {
      arguments.backEnd = argv[++i];
    } else if (argument == "--partner-code" && hasValue) {
      arguments.partnerCode = argv[++i];
    } else if (argument == "--app-secret" && hasValue) {
      arguments.appSecret = argv[++i];
    } else if (argument.rfind("--", 0) == 0) {
      return std::nullopt;
    } else {
      arguments.link = argument;
    }
  }
  // An app secret is derived only when a back end was given without one, which is why --app-secret
  // is optional.
  if (!arguments.backEnd.empty() && arguments.appSecret.empty()) {
    arguments.appSecret = corvane::tools::makeAppSecret(arguments.backEnd, arguments.partnerCode);
  }
  return arguments;
}

// The prefix sets the host's lines apart from the local back end's, which writes to the same
// std::cout; std::endl flushes so the two stay in order.
void say(const std::string& line) { std::cout << "host:     " << line << std::endl; }

// The app's screens, named as the automatic screen tracking reports them.
class HomeScreen : public corvane::ui::ViewController {
 public:
  std::string description() const override { return "Home (automatic)"; }
};
class CheckoutScreen : public corvane::ui::ViewController {
 public:
  std::string description() const override { return "Checkout (automatic)"; }
};

}  // namespace

int main(int argc, char** argv) {
  using corvane::Corvane;
  using corvane::Dictionary;

  // A refused command line exits with 2, kept apart from the 1 used when the local back end fails.
  std::optional<Arguments> arguments = parse(argc, argv);
  if (!arguments) {
    std::cerr << "usage: " << argv[0]
              << " [LINK] [--back-end URL --partner-code CODE [--app-secret SECRET]]\n";
    return 2;
  }

  // The local back end, unless the host was given another one.
  std::unique_ptr<corvane::tools::PartnerBackEnd> local;
  // With no --back-end, the local back end's URL and a secret made for it overwrite the arguments,
  // so an --app-secret given alone is discarded here.
  if (arguments->backEnd.empty()) {
    local = std::make_unique<corvane::tools::PartnerBackEnd>(std::cout);
    if (!local->running()) {
      std::cerr << "the local back end could not start\n";
      return 1;
    }
    arguments->backEnd = local->baseUrl();
    arguments->appSecret =
        corvane::tools::makeAppSecret(arguments->backEnd, arguments->partnerCode);
    say("started the local partner back end at " + arguments->backEnd);
  }

  // Bundle and screen size are declared before initSDK below, as is the window.
  corvane::HostApp::declareBundle("com.corvane.example", "1.0.0");
  corvane::HostApp::declareScreen(1920, 1080);

  // The host's deep-link callback: every link the app is opened with (or a deferred one) lands
  // here.
  Corvane::handleDeeplink([](const std::string& link) { say("deep-link callback: " + link); });

  // The app's window shows its first screen; start-up attaches automatic screen tracking to it.
  auto window =
      std::make_shared<corvane::DetectWindowTouch>(corvane::ui::Rect{{0, 0}, {1920, 1080}});
  // The window gets its first screen and is shown before start-up, so start-up finds it already in
  // place.
  window->setRootViewController(std::make_shared<HomeScreen>());
  window->makeKeyAndVisible();

  say("start-up with partner code " + arguments->partnerCode);
  Corvane::initSDK(arguments->partnerCode, arguments->appSecret);

  say("events: one for the next batch, one sent at once");
  Corvane::logEvent("app_opened", Dictionary{{"source", "example"}});
  // cvRealtime marks this event as the one that leaves at once; app_opened waits for the batch.
  Corvane::logEvent("checkout_started", Dictionary{{"cart_items", 3}, {"cvRealtime", true}});

  say("user profile, handled error");
  Corvane::setUserInfo(corvane::UserInfo::create("user-7", "Ada Lovelace", "female",
                                                 "ada@example.com", "+44 20 7946 0000", 36, "UK",
                                                 "London", "push-token-7"));
  Corvane::recordError("CheckoutTimeout", "checkout.cc:42 submitOrder\nmain.cc:10 main");

  say("the checkout screen opens and the app becomes active again");
  // Presenting the checkout screen and reactivating the app come before the manual
  // setCurrentScreen below.
  window->rootViewController()->present(std::make_shared<CheckoutScreen>());
  corvane::ui::Application::shared().becomeActive();

  say("screen view, revenue, product list");
  Corvane::setCurrentScreen("Home");
  Corvane::setRevenue("order-1001", 59.9, "EUR", Dictionary{{"coupon", "SPRING"}});
  corvane::ProductItem sneakers("sku-42", "Sneakers", "https://shop.example/sku-42.png", "59.90", 1,
                                {corvane::ProductCategory("shoes", "Shoes")});
  Corvane::setProductList("cart", {sneakers});

  // The first batch leaves on the upload timer's first tick, five seconds after the first event.
  if (local) {
    // The local back end can be watched, so this waits on its event-log requests instead of a
    // fixed time, then leaves 1.5 seconds for the device record.
    say("waiting for the first batch of events");
    local->waitForRequests("/partner/event/log", 2, 15);
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));  // the device record's upload
  } else {
    // A remote back end can't be watched, so a fixed 7 seconds covers the first 5-second tick.
    std::this_thread::sleep_for(std::chrono::seconds(7));
  }
  say("opened with " + arguments->link);
  // The link is opened only after the first batch, and its delivery reaches the callback
  // registered with handleDeeplink.
  corvane::CorvaneDeepLinkDelegate::shared().application(arguments->link);

  say("building a link and a short link");
  // built is set only in the innermost callback, because the short link is requested from inside
  // the first link's callback, so the two run one after the other; the wait is capped at 10
  // seconds.
  std::promise<void> built;
  corvane::DeepLinkBuilder builder;
  builder.corvaneParameters = std::make_shared<corvane::DeepLinkCorvaneParameters>(
      "spring-sale", "newsletter", std::nullopt, "email", "spring", arguments->link);
  builder.corvaneParameters->addCustomParam("product_id", "sku-42");
  builder.createLink([&](std::optional<corvane::DeepLinkBuilderResult> result,
                         std::optional<corvane::DeepLinkBuilderError> error) {
    say(result ? "built link " + result->shortLink : "no link: " + error->message);
    builder.createShortLink(arguments->link, "welcome", "welcome-1",
                            [&](std::optional<corvane::DeepLinkBuilderResult> shortened,
                                std::optional<corvane::DeepLinkBuilderError> failure) {
                              say(shortened ? "short link " + shortened->shortLink
                                            : "no short link: " + failure->message);
                              built.set_value();
                            });
  });
  built.get_future().wait_for(std::chrono::seconds(10));

  say("flags: create one, then read it by key and list them all");
  std::promise<void> flagsRead;
  // The flag calls are nested the same way: create, then search by key, then list all. flagsRead
  // is set in the last callback, and the wait is capped at 10 seconds.
  Corvane::setFlag("dark_mode", "on", "dark theme for the example", [&](corvane::FlagData created) {
    say(std::string("flag created: ") + (created.success() ? "yes" : "no " + created.message()));
    Corvane::getFlags("dark_mode", 20, 0, [&](corvane::FlagData found) {
      say("flag search: " + found.message() + ", " + std::to_string(found.total()) + " found");
      Corvane::getFlags(20, 0, [&](corvane::FlagData listed) {
        say("flag list: " + listed.message() + ", " + std::to_string(listed.total()) + " in all");
        flagsRead.set_value();
      });
    });
  });
  flagsRead.get_future().wait_for(std::chrono::seconds(10));

  say("ad fetch for the placement home-banner");
  // The callback holds its own copy of the shared_ptr, so the promise lives as long as the
  // callback does. The future is taken first, since the promise can be reached only through that
  // pointer.
  auto adShown = std::make_shared<std::promise<void>>();
  std::future<void> shown = adShown->get_future();
  corvane::CorvaneAdHelper::getAd("home-banner", "BANNER",
                                  [adShown](std::optional<corvane::AdItem> ad) {
                                    say(ad ? "ad of " + std::to_string(ad->adData().size()) +
                                                 " pages, " + ad->size().description()
                                           : std::string("no ad"));
                                    adShown->set_value();
                                  });
  shown.wait_for(std::chrono::seconds(10));
  // Impression and click are reported whether or not an ad arrived in time.
  corvane::CorvaneAdHelper::trackImpression("home-banner", "sku-42");
  corvane::CorvaneAdHelper::trackClick("home-banner", "sku-42");

  // A short pause lets the answers to these reports arrive before main returns.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));  // the reports' answers
  say("done");
  return 0;
}
