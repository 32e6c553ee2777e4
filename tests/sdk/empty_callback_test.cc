// A host may hand the SDK an empty callback wherever it hands one over. The SDK then calls
// nothing, the process goes on, and the operation does the rest of its work as usual.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/json.h"
#include "corvane/corvane.h"
#include "corvane/corvane_ad_helper.h"
#include "corvane/corvane_ad_view.h"
#include "corvane/corvane_c.h"
#include "corvane/corvane_deep_link_delegate.h"
#include "corvane/deep_link_builder.h"
#include "corvane/deep_link_handler.h"
#include "corvane/fingerprinter.h"
#include "corvane/ui/notification_center.h"
#include "corvane/ui/page_view_controller.h"
#include "deeplink/deep_link_state.h"
#include "platform/dispatch/queue.h"
#include "platform/dispatch/scheduler.h"
#include "support/back_end_fixture.h"
#include "support/user_interface_scope.h"

namespace corvane {
namespace {

// The deep-link back-end paths whose requests the cases below count or read.
constexpr const char* kCreateLink = "/partner/deeplink/create";
constexpr const char* kShortenLink = "/partner/deeplink/shorten-link";
constexpr const char* kResolve = "/partner/deeplink/get-full-link-from-short-link";
// A successful build answer carrying a short, a long and a QR link.
constexpr const char* kBuiltLink =
    R"({"responseCode": 200, "responseText": "OK", "data": {"short_link": "https://s.example/1",)"
    R"( "long_link": "https://l.example/1", "qr_link": "https://q.example/1"}})";

// EntryPoint is only declared here, in the template argument; it is defined after the fixture
// because its run pointer takes the fixture by reference.
class EmptyCallbackTest : public test::BackEndFixture,
                          public testing::WithParamInterface<struct EntryPoint> {
 public:
  using test::BackEndFixture::backEnd;
  using test::BackEndFixture::idle;
  using test::BackEndFixture::platform;

  // Base set-up runs first, then the deep-link state is emptied, so that no case sees a link or
  // delegate that an earlier case left.
  void SetUp() override {
    test::BackEndFixture::SetUp();
    deeplink::resetHandlerState();
    deeplink::resetSharedDelegate();
  }
  // Undone in reverse order: the deep-link state first, the back end last.
  void TearDown() override {
    deeplink::resetHandlerState();
    deeplink::resetSharedDelegate();
    test::BackEndFixture::TearDown();
  }

  // The JSON body of the path's last request; a null Value when nothing was sent or the body did
  // not parse, which no dictionary compares equal to.
  Value lastBody(const std::string& path) {
    std::vector<test::RecordedRequest> requests = backEnd.requestsTo(path);
    if (requests.empty()) return Value();
    Result<Value> body = json::read(requests.back().body);
    return body ? body.value() : Value();
  }

  // The link the app is opened with reaches the deep-link handler whatever its callback slot holds.
  void expectOpenedLinkTakenUp() {
    // Opening the app with a link runs through the delegate whatever callback has been installed.
    CorvaneDeepLinkDelegate().application("myapp://opened");
    EXPECT_EQ(DeepLinkHandler::getCurrentDeepLink(), "myapp://opened");
  }

  // Fills the deep-link callback slot through the C interface with a null callback value.
  static void sendNullCallback(const char* className, const char* selector) {
    const corvane_class* receiver = nullptr;
    ASSERT_EQ(corvane_class_lookup(className, &receiver), CORVANE_OK);
    // The null value is owned here and released after the send, which takes an array of one
    // argument and no result slot.
    corvane_value* none = corvane_value_null();
    EXPECT_EQ(corvane_class_send(receiver, selector, &none, 1, nullptr), CORVANE_OK)
        << corvane_last_error_message();
    corvane_value_release(none);
  }

  // A fingerprinter's first look at the vendor identifier keeps it in the keychain.
  void expectVendorIdentifierStored() {
    // One keychain lookup, then one add: the identifier was not there and is now kept.
    EXPECT_EQ(platform.keychainFake.operations(),
              (std::vector<std::string>{"copyMatching", "add"}));
  }

  Fingerprinter fingerprinter() {
    return FingerprinterFactory::getInstance({HalvexVersion::kV1, FingerprintAlgorithm::sha256()});
  }

  test::UserInterfaceScope userInterface;
};

// One entry point called with an empty callback; `run` checks the operation's other effects.
struct EntryPoint {
  const char* name;
  // A plain function pointer; the captureless lambdas in the table convert to it.
  void (*run)(EmptyCallbackTest& test);
};

// Each row's name becomes its test name, so names must stay unique and be valid test-name
// characters.
const EntryPoint kEntryPoints[] = {
    {"CreateLinkFromParameters",
     [](EmptyCallbackTest& test) {
       test.backEnd.answer(kCreateLink, 200, kBuiltLink);
       // No parameters at all: the body still carries an empty fields list.
       DeepLinkBuilder().createLink(nullptr);
       test.idle();
       EXPECT_EQ(test.lastBody(kCreateLink), Value(Dictionary{{"fields", List{}}}));
     }},
    {"CreateLinkFromADictionaryRefused",
     [](EmptyCallbackTest& test) {
       // Code 299 is a refusal; the request body is still the dictionary as it was given.
       test.backEnd.answer(kCreateLink, 200, R"({"responseCode": 299, "responseText": "no"})");
       DeepLinkBuilder().createLink(Dictionary{{"name", "n"}}, nullptr);
       test.idle();
       EXPECT_EQ(test.lastBody(kCreateLink), Value(Dictionary{{"name", "n"}}));
     }},
    {"CreateShortLinkWithoutAnAnswer",
     [](EmptyCallbackTest& test) {
       // The connection drops with no answer; one request is still made, and the null callback has
       // nothing to receive.
       test.backEnd.dropConnection(kShortenLink);
       DeepLinkBuilder().createShortLink("https://l.example/1", "n", "c", nullptr);
       test.idle();
       EXPECT_EQ(test.backEnd.requestsTo(kShortenLink).size(), 1u);
     }},
    {"HandleAnEmptyUniversalLink",
     [](EmptyCallbackTest& test) {
       // An empty link neither becomes the current link nor starts a resolve request.
       CorvaneDeepLinkDelegate().handleUniversalLink("", nullptr);
       test.idle();
       EXPECT_EQ(DeepLinkHandler::getCurrentDeepLink(), "");
       EXPECT_TRUE(test.backEnd.requestsTo(kResolve).empty());
     }},
    {"HandleAUniversalLinkThatNeedsNoRequest",
     [](EmptyCallbackTest& test) {
       // A custom-scheme link is taken up at once, before the clock runs, and needs no back-end
       // lookup.
       CorvaneDeepLinkDelegate().handleUniversalLink("myapp://product/1", nullptr);
       EXPECT_EQ(DeepLinkHandler::getCurrentDeepLink(), "myapp://product/1");
       test.idle();
       EXPECT_TRUE(test.backEnd.requestsTo(kResolve).empty());
     }},
    {"ResolveAShortLink",
     [](EmptyCallbackTest& test) {
       // The current link becomes longLink, not redirectUrl.
       test.backEnd.answer(kResolve, 200,
                           R"({"data": {"longLink": "https://full.example/1",)"
                           R"( "redirectUrl": "https://r.example/1"}})");
       CorvaneDeepLinkDelegate().handleUniversalLink("https://s.example/1", nullptr);
       test.idle();
       EXPECT_EQ(DeepLinkHandler::getCurrentDeepLink(), "https://full.example/1");
     }},
    {"ResolveAShortLinkAnsweredWithoutJson",
     [](EmptyCallbackTest& test) {
       // An answer that is not JSON leaves the short link itself as the current link.
       test.backEnd.answer(kResolve, 200, "not JSON");
       CorvaneDeepLinkDelegate().handleUniversalLink("https://s.example/2", nullptr);
       test.idle();
       EXPECT_EQ(DeepLinkHandler::getCurrentDeepLink(), "https://s.example/2");
     }},
    {"FacadeDeepLinkCallback",
     [](EmptyCallbackTest& test) {
       // The callback slot is emptied through the facade here, through the handler next, and both
       // ways through the C interface below.
       Corvane::handleDeeplink(nullptr);
       test.expectOpenedLinkTakenUp();
     }},
    {"HandlerDeepLinkCallback",
     [](EmptyCallbackTest& test) {
       DeepLinkHandler::setHandleDeeplink(nullptr);
       test.expectOpenedLinkTakenUp();
     }},
    {"FacadeDeepLinkCallbackThroughTheCInterface",
     [](EmptyCallbackTest& test) {
       EmptyCallbackTest::sendNullCallback("Corvane", "handleDeeplink:");
       test.expectOpenedLinkTakenUp();
     }},
    {"HandlerDeepLinkCallbackThroughTheCInterface",
     [](EmptyCallbackTest& test) {
       EmptyCallbackTest::sendNullCallback("DeepLinkHandler", "setHandleDeeplink:");
       test.expectOpenedLinkTakenUp();
     }},
    {"SetFlag",
     [](EmptyCallbackTest& test) {
       Corvane::setFlag("k", "v", "d", nullptr);
       test.idle();
       EXPECT_EQ(test.backEnd.requestsTo("/partner/flag-config/create-flag").size(), 1u);
     }},
    {"SearchFlags",
     [](EmptyCallbackTest& test) {
       Corvane::getFlags("k", 10, 0, nullptr);
       test.idle();
       EXPECT_EQ(test.backEnd.requestsTo("/partner/flag-config/search-flags").size(), 1u);
     }},
    {"ListFlags",
     [](EmptyCallbackTest& test) {
       Corvane::getFlags(10, 0, nullptr);
       test.idle();
       EXPECT_EQ(test.backEnd.requestsTo("/partner/flag-config/get-flags").size(), 1u);
     }},
    {"GetAd",
     [](EmptyCallbackTest& test) {
       CorvaneAdHelper::getAd("A-1", "BANNER", nullptr);
       test.idle();
       EXPECT_EQ(test.backEnd.requestsTo("/retail-media/sdk/a/list").size(), 1u);
     }},
    {"AdClickHandler",
     [](EmptyCallbackTest& test) {
       // A banner view with a null first argument and no click handler; the click sends no
       // tracking-action request.
       auto view = CorvaneAdView::create(nullptr, CorvaneAdView::AdType::BANNER, "A-1");
       view->setOnClickAd(nullptr);
       view->handleAdClick();
       test.idle();
       EXPECT_TRUE(test.backEnd.requestsTo("/retail-media/sdk/a/tracking-action").empty());
     }},
    {"Fingerprint",
     [](EmptyCallbackTest& test) {
       // Each of the three fingerprinter calls still stores the vendor identifier, with no
       // callback to hand the result to.
       test.fingerprinter().getFingerprint(nullptr);
       test.expectVendorIdentifierStored();
     }},
    {"FingerprintTree",
     [](EmptyCallbackTest& test) {
       test.fingerprinter().getFingerprintTree(nullptr);
       test.expectVendorIdentifierStored();
     }},
    {"DeviceId",
     [](EmptyCallbackTest& test) {
       test.fingerprinter().getDeviceId(nullptr);
       test.expectVendorIdentifierStored();
     }},
    {"NotificationObserver",
     [](EmptyCallbackTest& test) {
       ui::NotificationCenter& center = ui::NotificationCenter::defaultCenter();
       // A null observer registered ahead of a real one; the post reaches the real one exactly
       // once.
       center.addObserver("changed", nullptr);
       int calls = 0;
       center.addObserver("changed", [&](const ui::Notification&) { ++calls; });
       center.post("changed");
       test.idle();
       EXPECT_EQ(calls, 1);
     }},
    {"PageCompletion",
     [](EmptyCallbackTest&) {
       // A null completion on an animated change; the page is in place at once, without running
       // the clock.
       auto pager = std::make_shared<ui::PageViewController>(
           ui::PageViewController::TransitionStyle::scroll,
           ui::PageViewController::NavigationOrientation::horizontal);
       auto page = std::make_shared<ui::ViewController>();
       pager->setViewControllers({page}, ui::PageViewController::NavigationDirection::forward, true,
                                 nullptr);
       EXPECT_EQ(pager->viewControllers(), std::vector<std::shared_ptr<ui::ViewController>>{page});
     }},
    // A host that drives the main queue itself goes through this scheduler's entry.
    {"HostDrivenMainQueueWakeUp",
     [](EmptyCallbackTest&) {
       // A scheduler made here, apart from the fixture's.
       platform::dispatch::Scheduler scheduler;
       // A null wake-up hook is accepted; the posted block still runs when runMainQueue is called,
       // which returns how many blocks it ran.
       ASSERT_TRUE(scheduler.driveMainQueueFromHost(nullptr));
       bool ran = false;
       scheduler.post(platform::dispatch::mainQueue(), [&] { ran = true; });
       EXPECT_EQ(scheduler.runMainQueue(), 1u);
       EXPECT_TRUE(ran);
     }},
};

// Each instance runs its entry point against this fixture, after SetUp and before TearDown.
TEST_P(EmptyCallbackTest, IsNeverCalledAndTheOperationGoesOn) { GetParam().run(*this); }

INSTANTIATE_TEST_SUITE_P(EveryEntryPoint, EmptyCallbackTest, testing::ValuesIn(kEntryPoints),
                         [](const testing::TestParamInfo<EntryPoint>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace corvane
