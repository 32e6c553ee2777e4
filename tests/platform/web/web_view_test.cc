#include "corvane/ui/web_view.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/dispatch/queue.h"
#include "support/fake_platform.h"

namespace corvane::ui {
namespace {

class RecordingDelegate : public NavigationDelegate {
 public:
  void webViewDidFinish(WebView& webView, const Navigation& navigation) override {
    EXPECT_TRUE(platform::dispatch::mainQueue().isCurrent());
    finished.push_back(navigation.number);
    texts.push_back(webView.bodyText());
  }
  std::vector<uint64_t> finished;
  std::vector<std::string> texts;
};

std::shared_ptr<WebView> makeWebView() {
  return std::make_shared<WebView>(Rect{{0, 0}, {320, 100}}, WebViewConfiguration{});
}

TEST(WebView, ParsesTheLoadedDocumentAndReportsTheFinishedLoadOnTheMainQueue) {
  test::FakePlatform platform;
  auto webView = makeWebView();
  auto delegate = std::make_shared<RecordingDelegate>();
  webView->setNavigationDelegate(delegate);
  ASSERT_EQ(webView->subviews().size(), 1u);
  EXPECT_EQ(webView->subviews()[0], webView->scrollView());

  const std::string html =
      "<html><head><style>p { color: red; }</style></head><body><p>Deal <b>of</b> the day</p>"
      "<script>document.body.innerHTML = 'changed';</script></body></html>";
  Navigation navigation = webView->loadHTMLString(html, std::nullopt);
  EXPECT_TRUE(delegate->finished.empty());  // never before the caller's work is done
  EXPECT_TRUE(webView->loadedHtml().empty());
  platform.time.runMainQueue();

  ASSERT_EQ(delegate->finished, std::vector<uint64_t>{navigation.number});
  EXPECT_EQ(webView->loadedHtml(), html);
  EXPECT_EQ(webView->baseUrl(), std::nullopt);
  EXPECT_EQ(webView->headHtml(), "<head><style>p { color: red; }</style></head>");
  // The script is only text: nothing ran it.
  EXPECT_EQ(webView->bodyText(), "Deal of the daydocument.body.innerHTML = 'changed';");
}

TEST(WebView, RepairsFragmentsAndReportsOnlyTheLastOfOverlappingLoads) {
  test::FakePlatform platform;
  auto webView = makeWebView();
  auto delegate = std::make_shared<RecordingDelegate>();
  webView->setNavigationDelegate(delegate);
  webView->loadHTMLString("<p>first", std::nullopt);
  Navigation last = webView->loadHTMLString("<div>unclosed <i>second", "https://ads.example");
  platform.time.runMainQueue();
  EXPECT_EQ(delegate->finished, std::vector<uint64_t>{last.number});
  EXPECT_EQ(delegate->texts, std::vector<std::string>{"unclosed second"});
  EXPECT_EQ(webView->baseUrl(), "https://ads.example");
  EXPECT_EQ(webView->headHtml(), "");
}

TEST(WebView, AViewOrDelegateGoneBeforeTheLoadFinishesHearsNothing) {
  test::FakePlatform platform;
  auto delegate = std::make_shared<RecordingDelegate>();
  auto released = makeWebView();
  released->setNavigationDelegate(delegate);
  released->loadHTMLString("<p>gone", std::nullopt);
  released.reset();

  auto kept = makeWebView();
  auto goneDelegate = std::make_shared<RecordingDelegate>();
  kept->setNavigationDelegate(goneDelegate);
  kept->loadHTMLString("<p>kept", std::nullopt);
  goneDelegate.reset();

  platform.time.runMainQueue();
  EXPECT_TRUE(delegate->finished.empty());
  EXPECT_EQ(kept->bodyText(), "kept");
}

}  // namespace
}  // namespace corvane::ui
