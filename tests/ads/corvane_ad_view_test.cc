/*
 * Drives CorvaneAdView against a fake back end, fake time and a fake UI. showAd waits one second
 * and posts the ad id and type. Each successful answer stacks a new page view controller in the
 * view's content view, and the ad view serves as that pager's data source. Each page loads its
 * HTML fragment into a script-free web view under a clear tap overlay and posts an impression when
 * the load finishes. The tests also reach these methods by selector through the runtime class
 * table, and one test runs the main queue from a host loop on real time.
 */
#include "corvane/corvane_ad_view.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "ads/ad_page_view_controller.h"
#include "base/json.h"
#include "core/session/session_manager.h"
#include "corvane/host_app.h"
#include "corvane/ui/web_view.h"
#include "corvane/ui/window.h"
#include "platform/dispatch/scheduler.h"
#include "platform/http/curl_transport.h"
#include "platform/runtime/class_table.h"
#include "support/back_end_fixture.h"
#include "support/output_lines.h"
#include "support/user_interface_scope.h"

namespace corvane {
namespace {

using ui::LayoutAttribute;
using ui::LayoutConstraint;
using Lines = std::vector<std::string>;

constexpr const char* kAdList = "/retail-media/sdk/a/list";
constexpr const char* kTracking = "/retail-media/sdk/a/tracking-action";
// Three pages at 320 by 100; most tests answer with this.
constexpr const char* kThreePages =
    R"({"adData": ["<p>one</p>", "<p>two</p>", "<p>three</p>"], "adDataJson": "{}",)"
    R"( "size": {"width": 320, "height": 100}})";

// The page document as a browser receives it: this head of twelve lines, the fragment, the tail.
constexpr const char* kHead =
    "<html>\n<head>\n<meta name=\"viewport\" content=\"width=device-width, initial-scale=1.0, "
    "maximum-scale=1.0, user-scalable=no\">\n<style>\n    body {\n        font-family: "
    "-apple-system, BlinkMacSystemFont, \"Segoe UI\", Roboto, \"Helvetica Neue\", Arial, "
    "sans-serif;\n        -webkit-user-select: none;\n        -webkit-touch-callout: none;\n    "
    "}\n</style>\n</head>\n<body>\n";
constexpr const char* kTail = "\n</body>\n</html>";
// Each page's web view is expected to set this user agent.
constexpr const char* kUserAgent =
    "Mozilla/5.0 (iPhone; CPU iPhone OS 15_0 like Mac OS X) AppleWebKit/605.1.15 (KHTML, like "
    "Gecko) Version/15.0 Mobile/15E148 Safari/604.1";

// A plain view controller that serves as the root screen; each pager is added as its child.
class HostScreen : public ui::ViewController {};

// A body that is not a JSON object compares as an empty dictionary, so a bad request fails the
// expectation rather than the read.
Dictionary bodyOf(const test::RecordedRequest& request) {
  Result<Value> body = json::read(request.body);
  return body && body.value().dictionary() ? *body.value().dictionary() : Dictionary{};
}

// An ad view placed, 375 points wide, in the root view controller of a key window, holding a
// height and a width constraint of its own; its superview holds another height constraint on it.
class CorvaneAdViewTest : public test::BackEndFixture {
 protected:
  // The window gets its root screen before place(), so the ad view sits in a screen whose child
  // view controllers the pagers can join.
  void SetUp() override {
    test::BackEndFixture::SetUp();
    window->setRootViewController(screen);
    window->makeKeyAndVisible();
    place(adView);
  }

  void place(const std::shared_ptr<CorvaneAdView>& view) {
    view->setFrame({{0, 100}, {375, 50}});
    screen->view()->addSubview(view);
    // Order matters: tests read constraints()[0] as the height and [1] as the width.
    view->addConstraint(std::make_shared<LayoutConstraint>(view, LayoutAttribute::height, 50));
    view->addConstraint(std::make_shared<LayoutConstraint>(view, LayoutAttribute::width, 375));
    // The superview's own height constraint on the view lets tests check that only the view's
    // constraints change.
    screen->view()->addConstraint(
        std::make_shared<LayoutConstraint>(view, LayoutAttribute::height, 60));
  }

  // Shows the ad and lets one second pass, every answer arrive and every page load; the lines
  // written meanwhile.
  Lines showAndSettle(const std::shared_ptr<CorvaneAdView>& view) {
    testing::internal::CaptureStdout();
    view->showAd();
    // The full second fires the delayed fetch, and idle() then lets the answer and the page loads
    // complete.
    platform.time.advanceBy(1.0);
    idle();
    return test::outputLines(testing::internal::GetCapturedStdout());
  }

  Lines settle() {
    testing::internal::CaptureStdout();
    idle();
    return test::outputLines(testing::internal::GetCapturedStdout());
  }

  // The view's first subview is its content view, and the pagers are laid into it.
  const std::shared_ptr<ui::View>& contentView() const { return adView->subviews().at(0); }

  std::vector<std::shared_ptr<ui::PageViewController>> pagers() const {
    std::vector<std::shared_ptr<ui::PageViewController>> found;
    for (const auto& child : screen->childViewControllers()) {
      if (auto pager = std::dynamic_pointer_cast<ui::PageViewController>(child)) {
        found.push_back(pager);
      }
    }
    return found;
  }

  // The page currently shown, or null when the pager has no pages, as with an empty ad.
  static std::shared_ptr<AdPageViewController> currentPage(ui::PageViewController& pager) {
    return pager.viewControllers().empty()
               ? nullptr
               : std::dynamic_pointer_cast<AdPageViewController>(pager.viewControllers()[0]);
  }

  static std::shared_ptr<ui::WebView> webViewOf(AdPageViewController& page) {
    // A page's web view is expected as the first subview of its view, with the overlay after it.
    return std::dynamic_pointer_cast<ui::WebView>(page.view()->subviews().at(0));
  }

  // Every tracking request body, in order; in these tests each one is an impression.
  std::vector<Dictionary> impressions() const {
    std::vector<Dictionary> bodies;
    for (const test::RecordedRequest& request : backEnd.requestsTo(kTracking)) {
      bodies.push_back(bodyOf(request));
    }
    return bodies;
  }

  test::UserInterfaceScope userInterface;
  std::shared_ptr<ui::Window> window = std::make_shared<ui::Window>(ui::Rect{{0, 0}, {375, 812}});
  std::shared_ptr<HostScreen> screen = std::make_shared<HostScreen>();
  // Made with no frame, type PRODUCT and id "A-1", so every fetch body here carries those two
  // values.
  std::shared_ptr<CorvaneAdView> adView =
      CorvaneAdView::create(nullptr, CorvaneAdView::AdType::PRODUCT, "A-1");
};

TEST_F(CorvaneAdViewTest, FetchesOneSecondAfterEachCallAndStacksAPagerPerAnswer) {
  backEnd.answer(kAdList, 200, kThreePages);
  testing::internal::CaptureStdout();
  adView->showAd();
  platform.time.advanceBy(0.5);
  adView->showAd();
  // At 0.999 s neither call's second has passed, so no request has gone out.
  platform.time.advanceBy(0.499);
  idle();
  EXPECT_TRUE(backEnd.requestsTo(kAdList).empty());
  // At 1.0 s the first call's fetch leaves; the second call's fetch follows at 1.5 s, so each call
  // gets its own fetch.
  platform.time.advanceBy(0.001);
  ASSERT_TRUE(backEnd.waitForRequests(kAdList, 1));
  idle();
  EXPECT_EQ(backEnd.requestsTo(kAdList).size(), 1u);
  platform.time.advanceBy(0.5);
  idle();
  Lines lines = test::outputLines(testing::internal::GetCapturedStdout());

  std::vector<test::RecordedRequest> fetches = backEnd.requestsTo(kAdList);
  ASSERT_EQ(fetches.size(), 2u);
  for (const test::RecordedRequest& fetch : fetches) {
    EXPECT_EQ(bodyOf(fetch), (Dictionary{{"ad_id", "A-1"}, {"ad_type", "PRODUCT"}}));
  }
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "Fetching ad... A-1 | PRODUCT"), 2);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "Ad fetched successfully"), 2);
  EXPECT_EQ(std::count(lines.begin(), lines.end(),
                       R"(Ad fetched: ["<p>one</p>", "<p>two</p>", "<p>three</p>"])"),
            2);
  // Two pagers, one over the other, both held by the screen the view sits in.
  ASSERT_EQ(pagers().size(), 2u);
  ASSERT_EQ(contentView()->subviews().size(), 2u);
  // Each pager's view is added on top of the last, and the newest fills the content view.
  EXPECT_EQ(contentView()->subviews()[0], pagers()[0]->view());
  EXPECT_EQ(contentView()->subviews()[1], pagers()[1]->view());
  EXPECT_EQ(pagers()[1]->view()->frame(), contentView()->bounds());
  EXPECT_EQ(impressions().size(), 2u);  // page 0 of each pager
}

TEST_F(CorvaneAdViewTest, AViewWithoutAnAdIdOrFromAnArchiveNeverFetches) {
  // A coder with no frame gives no view. With a frame, the view is built with its content view but
  // has no ad id, so showAd writes nothing and fetches nothing.
  EXPECT_EQ(CorvaneAdView::create(ui::Coder{}), nullptr);
  std::shared_ptr<CorvaneAdView> decoded =
      CorvaneAdView::create(ui::Coder{ui::Rect{{0, 0}, {375, 50}}});
  ASSERT_NE(decoded, nullptr);
  EXPECT_EQ(decoded->frame().size, (ui::Size{375, 50}));
  ASSERT_EQ(decoded->subviews().size(), 1u);  // its content view
  place(decoded);
  EXPECT_EQ(showAndSettle(decoded), Lines{});
  EXPECT_TRUE(backEnd.requestsTo(kAdList).empty());
}

TEST_F(CorvaneAdViewTest, TheRuntimeReachesTheRegisteredSelectorsOnly) {
  using platform::runtime::heldBy;
  using platform::runtime::instanceOf;
  using platform::runtime::Object;
  using platform::runtime::RuntimeClass;
  using platform::runtime::RuntimeValue;
  const platform::runtime::ClassTable& table = platform::runtime::ClassTable::shared();
  const RuntimeClass& adViewClass = *table.find("CorvaneAdView");
  const RuntimeClass& controllerClass = *table.find("ViewController");

  auto frame = Dictionary{{"x", 0}, {"y", 0}, {"width", 375}, {"height", 50}};
  // initWithCoder: takes a dictionary whose "frame" holds x, y, width and height; a null argument
  // yields a null value.
  platform::runtime::Outcome decoded = adViewClass.makeInstance(
      "initWithCoder:", {RuntimeValue::dictionary(Dictionary{{"frame", frame}})});
  ASSERT_TRUE(decoded.ok()) << decoded.message;
  ASSERT_NE(decoded.value.object(), nullptr);
  EXPECT_EQ(heldBy<CorvaneAdView>(*decoded.value.object())->frame().size, (ui::Size{375, 50}));
  EXPECT_TRUE(adViewClass.makeInstance("initWithCoder:", {RuntimeValue::null()}).value.isNull());
  // showAd and setOnClickAd: are not registered selectors, so sending either one reports
  // kUnknownSelector.
  for (const char* unregistered : {"showAd", "setOnClickAd:"}) {
    EXPECT_EQ(RuntimeClass::sendToObject(**decoded.value.object(), unregistered, {}).status,
              platform::runtime::Status::kUnknownSelector);
  }

  backEnd.answer(kAdList, 200, kThreePages);
  showAndSettle(adView);
  ASSERT_EQ(pagers().size(), 1u);
  std::shared_ptr<Object> view = instanceOf(adViewClass, adView);
  std::shared_ptr<Object> pager = instanceOf<ui::ViewController>(controllerClass, pagers()[0]);
  auto send = [&](const char* selector, std::vector<RuntimeValue> arguments) {
    platform::runtime::Outcome sent = RuntimeClass::sendToObject(*view, selector, arguments);
    EXPECT_TRUE(sent.ok()) << selector << ": " << sent.message;
    return sent.value;
  };
  // Even with a null pager the count is the ad's page count, 3; the index is 0 for both the pager
  // and null.
  EXPECT_EQ(send("presentationCountForPageViewController:", {RuntimeValue::null()}).int64(), 3);
  EXPECT_EQ(send("presentationIndexForPageViewController:", {RuntimeValue::object(pager)}).int64(),
            0);
  EXPECT_EQ(send("presentationIndexForPageViewController:", {RuntimeValue::null()}).int64(), 0);

  auto shown = instanceOf<ui::ViewController>(controllerClass, pagers()[0]->viewControllers()[0]);
  // Asking for the page after the shown page 0 makes a new page with index 1.
  RuntimeValue after = send("pageViewController:viewControllerAfterViewController:",
                            {RuntimeValue::object(pager), RuntimeValue::object(shown)});
  ASSERT_NE(after.object(), nullptr);
  auto second =
      std::dynamic_pointer_cast<AdPageViewController>(heldBy<ui::ViewController>(*after.object()));
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->index(), 1);
  testing::internal::CaptureStdout();
  // Going back from page 1 prints "index 1", the index being left, and returns a new page with
  // index 0.
  RuntimeValue before =
      send("pageViewController:viewControllerBeforeViewController:", {RuntimeValue::null(), after});
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "index 1\n");
  ASSERT_NE(before.object(), nullptr);
  auto first =
      std::dynamic_pointer_cast<AdPageViewController>(heldBy<ui::ViewController>(*before.object()));
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->index(), 0);
  // A controller that is not an AdPageViewController has no neighbour, so the call returns null.
  EXPECT_TRUE(send("pageViewController:viewControllerAfterViewController:",
                   {RuntimeValue::null(),
                    RuntimeValue::object(instanceOf<ui::ViewController>(controllerClass, screen))})
                  .isNull())
      << "not a page";

  std::vector<std::string> clicks;
  adView->setOnClickAd([&](const std::string& adId, const std::string& productId) {
    clicks.push_back(adId + "|" + productId);
  });
  // handleAdClick calls the click handler with the ad id and an empty product id.
  send("handleAdClick", {});
  EXPECT_EQ(clicks, std::vector<std::string>{"A-1|"});
  // layoutSubviews resizes the content view to the view's new bounds.
  adView->setFrame({{0, 100}, {375, 80}});
  send("layoutSubviews", {});
  EXPECT_EQ(contentView()->frame(), adView->bounds());
  idle();
}

// The pages the data source hands out answer the selectors that their tap recogniser and their web
// view send.
TEST_F(CorvaneAdViewTest, APageAnswersItsSetUpTapAndFinishedLoadThroughTheRuntime) {
  using platform::runtime::instanceOf;
  using platform::runtime::Object;
  using platform::runtime::RuntimeClass;
  using platform::runtime::RuntimeValue;
  const platform::runtime::ClassTable& table = platform::runtime::ClassTable::shared();
  backEnd.answer(kAdList, 200, kThreePages);
  showAndSettle(adView);
  ASSERT_EQ(pagers().size(), 1u);
  std::shared_ptr<AdPageViewController> shownPage = currentPage(*pagers()[0]);
  ASSERT_NE(shownPage, nullptr);
  std::shared_ptr<Object> shown =
      instanceOf<ui::ViewController>(*table.find("AdPageViewController"), shownPage);
  auto send = [](Object& receiver, const char* selector, std::vector<RuntimeValue> arguments) {
    platform::runtime::Outcome sent = RuntimeClass::sendToObject(receiver, selector, arguments);
    EXPECT_TRUE(sent.ok()) << selector << ": " << sent.message;
    return sent.value;
  };

  RuntimeValue next = send(*instanceOf(*table.find("CorvaneAdView"), adView),
                           "pageViewController:viewControllerAfterViewController:",
                           {RuntimeValue::null(), RuntimeValue::object(shown)});
  ASSERT_NE(next.object(), nullptr);
  // The page after page 0 has index 1, so its lines name page 1 and the fragment "<p>two</p>".
  Object& nextPage = **next.object();
  EXPECT_EQ(nextPage.runtimeClass().name(), "AdPageViewController");
  testing::internal::CaptureStdout();
  // A tap prints "WebView touched", and each finished-load call prints the page's index and
  // fragment whatever its arguments are.
  send(nextPage, "handlePageTap", {});
  // Neither the web view nor the navigation is read.
  send(nextPage, "webView:didFinishNavigation:", {RuntimeValue::null(), RuntimeValue::null()});
  send(nextPage, "webView:didFinishNavigation:", {RuntimeValue::object(shown), next});
  EXPECT_EQ(test::outputLines(testing::internal::GetCapturedStdout()),
            (Lines{"WebView touched", "WebView content loaded for page 1", "Ad content: <p>two</p>",
                   "WebView content loaded for page 1", "Ad content: <p>two</p>"}));

  // The set-up runs again on a page whose view is loaded: a new web view under a new overlay.
  send(*shown, "viewDidLoad", {});
  // Four subviews: the first web view and overlay, then a new pair; the top one is the new overlay
  // with its single tap recogniser.
  ASSERT_EQ(shownPage->view()->subviews().size(), 4u);
  EXPECT_EQ(shownPage->view()->subviews()[3]->gestureRecognizers().size(), 1u);
  EXPECT_EQ(settle(), (Lines{"WebView content loaded for page 0", "Ad content: <p>one</p>"}));
  // Four impressions, each with product_id "String": the first load of page 0, the two
  // finished-load calls on page 1, and page 0's reload.
  auto impression =
      Dictionary{{"ad_id", "A-1"}, {"action", "IMPRESSION"}, {"product_id", "String"}};
  EXPECT_EQ(impressions(), std::vector<Dictionary>(4, impression));
  // viewDidLoad takes no arguments, so one extra argument gives kArgumentCount.
  EXPECT_EQ(RuntimeClass::sendToObject(*shown, "viewDidLoad", {RuntimeValue::null()}).status,
            platform::runtime::Status::kArgumentCount);
}

TEST_F(CorvaneAdViewTest, AdTypesFromRawValues) {
  // Only raw values 0 and 1 map to a type, BANNER and PRODUCT; any other value gives nullopt.
  EXPECT_EQ(CorvaneAdView::adTypeFromRawValue(0), CorvaneAdView::AdType::BANNER);
  EXPECT_EQ(CorvaneAdView::adTypeFromRawValue(1), CorvaneAdView::AdType::PRODUCT);
  EXPECT_EQ(CorvaneAdView::adTypeFromRawValue(2), std::nullopt);
  EXPECT_EQ(CorvaneAdView::adTypeFromRawValue(-1), std::nullopt);

  backEnd.answer(kAdList, 200, kThreePages);
  auto banner = CorvaneAdView::create(nullptr, CorvaneAdView::AdType::BANNER, "B-7");
  place(banner);
  Lines lines = showAndSettle(banner);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0], "Fetching ad... B-7 | BANNER");
}

TEST_F(CorvaneAdViewTest, TheHeightConstraintsTheViewHoldsFollowTheAdsAspectRatio) {
  struct Case {
    const char* size;
    double expectedHeight;
  };
  // The new height is the view width times the ad's height over its width: 375 × 100 / 320 =
  // 117.1875 and 375 × 100 / 100 = 375. A zero width leaves the placed height of 50.
  for (const Case& test : {Case{R"({"width": 320, "height": 100})", 117.1875},
                           Case{R"({"width": 100, "height": 100})", 375},
                           Case{R"({"width": 0, "height": 100})", 50}}) {
    SCOPED_TRACE(test.size);
    auto view = CorvaneAdView::create(nullptr, CorvaneAdView::AdType::BANNER, "A-1");
    place(view);
    backEnd.answer(
        kAdList, 200,
        std::string(R"({"adData": ["x"], "adDataJson": "", "size": )") + test.size + "}");
    showAndSettle(view);
    // Only the view's first constraint, the height, takes the new constant, and the frame and
    // content view follow it.
    ASSERT_EQ(view->constraints().size(), 2u);
    EXPECT_EQ(view->constraints()[0]->constant(), test.expectedHeight);
    EXPECT_EQ(view->constraints()[1]->constant(), 375);               // the width is left alone
    EXPECT_EQ(screen->view()->constraints().back()->constant(), 60);  // held by the superview
    EXPECT_EQ(view->frame().size, (ui::Size{375, test.expectedHeight}));
    EXPECT_EQ(view->subviews().at(0)->frame(), view->bounds());
  }
}

TEST_F(CorvaneAdViewTest, EachPageLoadsItsDocumentWithoutScriptsAndReportsAnImpression) {
  backEnd.answer(kAdList, 200, kThreePages);
  // The pager's view starts over the fake device's 390 by 844 screen.
  Lines lines = showAndSettle(adView);
  // The content-size line reports the pager view's first frame, taken before it is fitted to the
  // content view.
  EXPECT_EQ(lines, (Lines{"Fetching ad... A-1 | PRODUCT", "Ad fetched successfully",
                          R"(Ad fetched: ["<p>one</p>", "<p>two</p>", "<p>three</p>"])",
                          "Content size: 390.0x844.0", "WebView content loaded for page 0",
                          "Ad content: <p>one</p>"}));
  ASSERT_EQ(pagers().size(), 1u);
  ui::PageViewController& pager = *pagers()[0];
  EXPECT_EQ(pager.transitionStyle(), ui::PageViewController::TransitionStyle::scroll);
  EXPECT_EQ(pager.navigationOrientation(),
            ui::PageViewController::NavigationOrientation::horizontal);
  EXPECT_TRUE(pager.view()->translatesAutoresizingMaskIntoConstraints());
  EXPECT_EQ(adView->presentationCount(pager), 3);
  EXPECT_EQ(adView->presentationIndex(pager), 0);

  std::shared_ptr<AdPageViewController> page = currentPage(pager);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->view()->backgroundColor(), ui::Color::white());
  std::shared_ptr<ui::WebView> webView = webViewOf(*page);
  ASSERT_NE(webView, nullptr);
  // The head is 356 bytes, so any change to the page template shows up here first.
  EXPECT_EQ(std::string(kHead).size(), 356u);
  // The fragment is wrapped between kHead and kTail and loaded with no base URL.
  EXPECT_EQ(webView->loadedHtml(), std::string(kHead) + "<p>one</p>" + kTail);
  EXPECT_EQ(webView->baseUrl(), std::nullopt);
  // The body text keeps the newlines that surround the fragment.
  EXPECT_EQ(webView->bodyText(), "\none\n");
  EXPECT_NE(webView->headHtml().find("-webkit-touch-callout: none;"), std::string::npos);
  EXPECT_FALSE(webView->configuration().preferences.javaScriptEnabled);
  EXPECT_EQ(webView->customUserAgent(), kUserAgent);
  EXPECT_FALSE(webView->scrollView()->isScrollEnabled());
  EXPECT_EQ(webView->autoresizingMask(), 18u);
  EXPECT_EQ(webView->frame(), page->view()->bounds());
  // A clear overlay lies over the web view.
  ASSERT_EQ(page->view()->subviews().size(), 2u);
  // The overlay above the web view carries the page's only tap recogniser.
  const std::shared_ptr<ui::View>& overlay = page->view()->subviews()[1];
  EXPECT_EQ(overlay->backgroundColor(), ui::Color::clear());
  EXPECT_EQ(overlay->gestureRecognizers().size(), 1u);

  // One impression, for the shown page 0, with product_id "String".
  EXPECT_EQ(impressions(),
            (std::vector<Dictionary>{
                {{"ad_id", "A-1"}, {"action", "IMPRESSION"}, {"product_id", "String"}}}));
}

TEST_F(CorvaneAdViewTest, EverySwipeMakesAFreshPageAndOnlyGoingBackWritesTheIndexLeft) {
  backEnd.answer(kAdList, 200, kThreePages);
  showAndSettle(adView);
  ASSERT_EQ(pagers().size(), 1u);
  ui::PageViewController& pager = *pagers()[0];

  // Each forward swipe builds and loads a new page. A third swipe fails because there is no page
  // past index 2.
  ASSERT_TRUE(pager.swipeForward());
  EXPECT_EQ(settle(), (Lines{"WebView content loaded for page 1", "Ad content: <p>two</p>"}));
  ASSERT_TRUE(pager.swipeForward());
  EXPECT_EQ(settle(), (Lines{"WebView content loaded for page 2", "Ad content: <p>three</p>"}));
  EXPECT_FALSE(pager.swipeForward());
  EXPECT_EQ(adView->presentationIndex(pager), 2);

  std::shared_ptr<AdPageViewController> left = currentPage(pager);
  testing::internal::CaptureStdout();
  // Going back prints "index 2", the index being left, and then loads a new page 1 rather than
  // reusing the earlier one.
  ASSERT_TRUE(pager.swipeBack());
  idle();
  EXPECT_EQ(test::outputLines(testing::internal::GetCapturedStdout()),
            (Lines{"index 2", "WebView content loaded for page 1", "Ad content: <p>two</p>"}));
  EXPECT_NE(currentPage(pager), left);
  EXPECT_EQ(adView->presentationIndex(pager), 1);
  EXPECT_EQ(impressions().size(), 4u);                               // pages 0, 1, 2 and 1 again
  EXPECT_EQ(adView->viewControllerBefore(pager, *screen), nullptr);  // not a page
  EXPECT_EQ(adView->viewControllerAfter(pager, *screen), nullptr);
}

TEST_F(CorvaneAdViewTest, APageOfAnEarlierLongerAdHasNoNeighbours) {
  backEnd.answer(kAdList, 200, kThreePages);
  showAndSettle(adView);
  ui::PageViewController& older = *pagers().at(0);
  older.swipeForward();
  older.swipeForward();
  settle();
  // A second answer has one page. The older pager still asks this view, which now counts one page,
  // so its page at index 2 has no neighbour either way and nothing is printed.
  backEnd.answer(kAdList, 200,
                 R"({"adData": ["<p>only</p>"], "adDataJson": "", "size": )"
                 R"({"width": 320, "height": 100}})");
  showAndSettle(adView);
  EXPECT_EQ(adView->presentationCount(older), 1);
  testing::internal::CaptureStdout();
  EXPECT_FALSE(older.swipeBack());
  EXPECT_FALSE(older.swipeForward());
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST_F(CorvaneAdViewTest, TapsOnAPageAreWrittenAndNothingIsReported) {
  backEnd.answer(kAdList, 200, kThreePages);
  showAndSettle(adView);
  size_t requests = backEnd.requests().size();
  std::vector<std::string> clicks;
  adView->setOnClickAd([&](const std::string& adId, const std::string& productId) {
    clicks.push_back(adId + "|" + productId);
  });

  testing::internal::CaptureStdout();
  // The point 100,150 lies inside the view, which is placed at y 100 with a height of 50, so the
  // tap reaches the shown page's overlay.
  window->sendEvent({{100, 150}});  // inside the ad view, on its page
  idle();
  // A page tap only prints: it neither calls the click handler nor sends a request.
  EXPECT_EQ(test::outputLines(testing::internal::GetCapturedStdout()), Lines{"WebView touched"});
  EXPECT_TRUE(clicks.empty());
  EXPECT_EQ(backEnd.requests().size(), requests);

  adView->handleAdClick();  // the content view's own tap
  EXPECT_EQ(clicks, Lines{"A-1|"});
}

TEST_F(CorvaneAdViewTest, AnEmptyAdShowsAnEmptyPagerAndAFailedFetchChangesNothing) {
  backEnd.answer(kAdList, 200,
                 R"({"adData": [], "adDataJson": "", "size": {"width": 320, "height": 100}})");
  Lines lines = showAndSettle(adView);
  EXPECT_EQ(lines, (Lines{"Fetching ad... A-1 | PRODUCT", "Ad fetched successfully",
                          "Ad fetched: []", "Content size: 390.0x844.0"}));
  ASSERT_EQ(pagers().size(), 1u);
  // With no pages, the count and index are both 0 and the pager shows no controller.
  EXPECT_EQ(adView->presentationCount(*pagers()[0]), 0);
  EXPECT_EQ(adView->presentationIndex(*pagers()[0]), 0);
  EXPECT_TRUE(pagers()[0]->viewControllers().empty());
  EXPECT_FALSE(pagers()[0]->swipeForward());
  EXPECT_TRUE(impressions().empty());

  backEnd.answer(kAdList, 500, "{}");  // no ad
  // The failed fetch writes its line and leaves everything as it was: one pager, one subview in
  // the content view, and the height from the empty ad, 375 × 100 / 320 = 117.1875.
  EXPECT_EQ(showAndSettle(adView), (Lines{"Fetching ad... A-1 | PRODUCT", "Failed to fetch ad"}));
  EXPECT_EQ(pagers().size(), 1u);
  EXPECT_EQ(contentView()->subviews().size(), 1u);
  EXPECT_EQ(adView->constraints()[0]->constant(), 117.1875);
}

TEST_F(CorvaneAdViewTest, AViewReleasedBeforeItsAnswerOnlyHasTheLinesWritten) {
  backEnd.answer(kAdList, 200, kThreePages);
  // hold keeps the request unanswered until release.
  backEnd.hold(kAdList);
  testing::internal::CaptureStdout();
  adView->showAd();
  // The view leaves its superview and the test drops its pointer, so only the pending fetch still
  // refers to it.
  screen->view()->subviews().back()->removeFromSuperview();
  std::weak_ptr<CorvaneAdView> released = adView;
  adView.reset();
  EXPECT_FALSE(released.expired());  // held until the fetch starts
  platform.time.advanceBy(1.0);
  ASSERT_TRUE(backEnd.waitForRequests(kAdList, 1));
  EXPECT_TRUE(released.expired());  // the fetch holds it only weakly
  backEnd.release(kAdList);
  idle();
  // Only the fetch lines are written; no pager is added and no impression goes out.
  EXPECT_EQ(test::outputLines(testing::internal::GetCapturedStdout()),
            (Lines{"Fetching ad... A-1 | PRODUCT", "Ad fetched successfully", "Ad fetched: []"}));
  EXPECT_TRUE(pagers().empty());
  EXPECT_TRUE(impressions().empty());
}

// A platform whose main queue a host loop drives, on real time.
class HostLoopPlatform : public test::FakePlatform {
 public:
  // The transport, built on the scheduler, is stopped before the scheduler.
  ~HostLoopPlatform() override {
    hostTransport.stop();
    scheduler.stop();
  }
  platform::dispatch::Scheduler& dispatch() override { return scheduler; }
  platform::HttpTransport& httpTransport() override { return hostTransport; }

  platform::dispatch::Scheduler scheduler;
  // The scheduler is declared first, so it already exists when hostTransport is built with it.
  platform::CurlTransport hostTransport{scheduler};
};

TEST(CorvaneAdViewOnAHostLoop, FetchesAndReportsTheImpressionAsWhenTheSdkRunsTheQueue) {
  test::OptionsScope options;
  HostLoopPlatform platform;
  std::mutex mutex;
  std::condition_variable woken;
  bool ready = false;
  // The wake-up callback only sets a flag and signals; the loop below runs the queue on this
  // thread.
  ASSERT_TRUE(HostApp::driveMainQueue([&] {
    std::lock_guard lock(mutex);
    ready = true;
    woken.notify_one();
  }));
  test::UserInterfaceScope userInterface;
  test::FakeBackEnd backEnd;
  backEnd.answer(kAdList, 200, kThreePages);
  core::SessionManager::clear();
  // The session points at the fake back end's base URL, so the relative paths resolve.
  core::SessionManager::authWithBaseUrl("P-1", "", backEnd.baseUrl());
  auto screen = std::make_shared<HostScreen>();
  auto adView = CorvaneAdView::create(nullptr, CorvaneAdView::AdType::BANNER, "H-1");
  adView->setFrame({{0, 0}, {320, 100}});
  screen->view()->addSubview(adView);

  testing::internal::CaptureStdout();
  adView->showAd();
  // The host's loop: run the main queue at each wake-up until the impression has gone out.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (backEnd.requestsTo(kTracking).empty() && std::chrono::steady_clock::now() < deadline) {
    {
      std::unique_lock lock(mutex);
      // Waits up to 50 ms for a wake-up and then runs the main queue either way; the 20 s deadline
      // ends the loop if no impression comes.
      woken.wait_for(lock, std::chrono::milliseconds(50), [&] { return ready; });
      ready = false;
    }
    HostApp::runMainQueue();
  }
  Lines lines = test::outputLines(testing::internal::GetCapturedStdout());
  // The session is cleared before asserting, so a failing ASSERT that returns early cannot leave
  // the base URL set.
  core::SessionManager::clear();

  ASSERT_EQ(backEnd.requestsTo(kTracking).size(), 1u);
  EXPECT_EQ(bodyOf(backEnd.requestsTo(kTracking)[0]),
            (Dictionary{{"ad_id", "H-1"}, {"action", "IMPRESSION"}, {"product_id", "String"}}));
  // The first line comes from showAd and the last from the first page's load.
  EXPECT_EQ(lines.front(), "Fetching ad... H-1 | BANNER");
  EXPECT_EQ(lines.back(), "Ad content: <p>one</p>");
}

}  // namespace
}  // namespace corvane
