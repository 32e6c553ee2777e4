/*
 * Shows one page of an ad. viewDidLoad wraps the page's HTML fragment in a fixed document and
 * loads it into a web view with scripts and scrolling off. It then lays a clear overlay on top,
 * whose tap recognizer calls handlePageTap. The controller is also the web view's navigation
 * delegate, so each finished load reaches webViewDidFinish. That passes on to documentDidLoad,
 * which logs the page and its content and reports an impression for the ad id.
 */
#include "ads/ad_page_view_controller.h"

#include <memory>
#include <string>

#include "base/standard_output.h"
#include "corvane/corvane_ad_helper.h"

namespace corvane {
namespace {

// The page's fragment goes between this head and kDocumentTail.
constexpr const char* kDocumentHead =
    "<html>\n"
    "<head>\n"
    "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1.0, "
    "maximum-scale=1.0, user-scalable=no\">\n"
    "<style>\n"
    "    body {\n"
    "        font-family: -apple-system, BlinkMacSystemFont, \"Segoe UI\", Roboto, "
    "\"Helvetica Neue\", Arial, sans-serif;\n"
    "        -webkit-user-select: none;\n"
    "        -webkit-touch-callout: none;\n"
    "    }\n"
    "</style>\n"
    "</head>\n"
    "<body>\n";
constexpr const char* kDocumentTail = "\n</body>\n</html>";

constexpr const char* kUserAgent =
    "Mozilla/5.0 (iPhone; CPU iPhone OS 15_0 like Mac OS X) AppleWebKit/605.1.15 (KHTML, like "
    "Gecko) Version/15.0 Mobile/15E148 Safari/604.1";

// Every page impression carries this product id: a page has none of its own.
constexpr const char* kImpressionProductId = "String";

}  // namespace

void AdPageViewController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  const std::shared_ptr<ui::View>& pageView = view();
  pageView->setBackgroundColor(ui::Color::white());

  // The fragment is inserted as it is, with no escaping, so its markup becomes the markup of the
  // body.
  std::string document = kDocumentHead + content_ + kDocumentTail;

  ui::WebViewConfiguration configuration;
  configuration.preferences.javaScriptEnabled = false;
  // The web view is sized to the page's bounds at load time; the autoresizing mask set below keeps
  // it matching when the page view resizes.
  auto webView = std::make_shared<ui::WebView>(pageView->bounds(), configuration);
  webView->scrollView()->setScrollEnabled(false);
  webView->setCustomUserAgent(kUserAgent);
  webView->setAutoresizingMask(ui::AutoresizingMask::flexibleWidth |
                               ui::AutoresizingMask::flexibleHeight);
  pageView->addSubview(webView);
  // The page is made the navigation delegate, so the finished load calls back into
  // webViewDidFinish.
  webView->setNavigationDelegate(sharedSelf<AdPageViewController>());

  auto tap = std::make_shared<ui::TapGestureRecognizer>(sharedSelf<AdPageViewController>(),
                                                        &AdPageViewController::handlePageTap);
  // The overlay takes every touch on the page, so the ad's HTML never receives a tap.
  auto overlay = std::make_shared<ui::View>(pageView->bounds());
  overlay->setBackgroundColor(ui::Color::clear());
  // The overlay is added after the web view, so it sits above it and covers the same bounds.
  pageView->addSubview(overlay);
  overlay->addGestureRecognizer(tap);

  // The document is loaded last, once the delegate and overlay are in place, with no base URL.
  webView->loadHTMLString(std::move(document), std::nullopt);
}

void AdPageViewController::handlePageTap() { printLine("WebView touched"); }

void AdPageViewController::webViewDidFinish(ui::WebView& /*webView*/,
                                            const ui::Navigation& /*navigation*/) {
  documentDidLoad();
}

void AdPageViewController::documentDidLoad() {
  printLine("WebView content loaded for page " + std::to_string(index_));
  printLine("Ad content: " + content_);
  // A page without an ad id still reports, with an empty id.
  CorvaneAdHelper::trackImpression(adId_.value_or(""), kImpressionProductId);
}

}  // namespace corvane
