/*
 * Tests how the web view loads HTML. A load returns its navigation at once, while parsing and the
 * delegate's finish callback happen later on the main queue, which the fake platform runs by hand.
 * It checks the kept source, the head and body text, repair of unclosed tags, and that only the
 * last of overlapping loads is reported. It also checks the bounds past which a page loads as an
 * empty document, and that a released view or delegate gets no callback.
 */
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
  // Records the navigation number and the body text as it stands when the load finishes.
  void webViewDidFinish(WebView& webView, const Navigation& navigation) override {
    EXPECT_TRUE(platform::dispatch::mainQueue().isCurrent());
    finished.push_back(navigation.number);
    texts.push_back(webView.bodyText());
  }
  std::vector<uint64_t> finished;
  std::vector<std::string> texts;
};

std::shared_ptr<WebView> makeWebView() {
  // Each test gets a fixed frame and a default configuration.
  return std::make_shared<WebView>(Rect{{0, 0}, {320, 100}}, WebViewConfiguration{});
}

TEST(WebView, ParsesTheLoadedDocumentAndReportsTheFinishedLoadOnTheMainQueue) {
  test::FakePlatform platform;
  auto webView = makeWebView();
  auto delegate = std::make_shared<RecordingDelegate>();
  webView->setNavigationDelegate(delegate);
  ASSERT_EQ(webView->subviews().size(), 1u);
  // The scroll view is the web view's only subview.
  EXPECT_EQ(webView->subviews()[0], webView->scrollView());

  const std::string html =
      "<html><head><style>p { color: red; }</style></head><body><p>Deal <b>of</b> the day</p>"
      "<script>document.body.innerHTML = 'changed';</script></body></html>";
  Navigation navigation = webView->loadHTMLString(html, std::nullopt);
  EXPECT_TRUE(delegate->finished.empty());  // never before the caller's work is done
  // Even the source is not stored until the main queue runs.
  EXPECT_TRUE(webView->loadedHtml().empty());
  platform.time.runMainQueue();

  ASSERT_EQ(delegate->finished, std::vector<uint64_t>{navigation.number});
  EXPECT_EQ(webView->loadedHtml(), html);
  EXPECT_EQ(webView->baseUrl(), std::nullopt);
  // The head is kept as markup, style element included.
  EXPECT_EQ(webView->headHtml(), "<head><style>p { color: red; }</style></head>");
  // The script is only text: nothing ran it.
  EXPECT_EQ(webView->bodyText(), "Deal of the daydocument.body.innerHTML = 'changed';");
}

TEST(WebView, RepairsFragmentsAndReportsOnlyTheLastOfOverlappingLoads) {
  test::FakePlatform platform;
  auto webView = makeWebView();
  auto delegate = std::make_shared<RecordingDelegate>();
  webView->setNavigationDelegate(delegate);
  // This load is superseded before the main queue runs, so only the second is reported and only
  // its text is recorded.
  webView->loadHTMLString("<p>first", std::nullopt);
  Navigation last = webView->loadHTMLString("<div>unclosed <i>second", "https://ads.example");
  platform.time.runMainQueue();
  EXPECT_EQ(delegate->finished, std::vector<uint64_t>{last.number});
  // The unclosed div and i are closed by the parser, leaving the body text "unclosed second".
  EXPECT_EQ(delegate->texts, std::vector<std::string>{"unclosed second"});
  EXPECT_EQ(webView->baseUrl(), "https://ads.example");
  // The source has no head element, so headHtml is empty.
  EXPECT_EQ(webView->headHtml(), "");
}

// A page beyond the parse bounds would hold the main queue for seconds: it loads as an empty
// document, says why, and its load still finishes.
TEST(WebView, APageBeyondTheParseBoundsLoadsAsAnEmptyDocument) {
  // Builds one p element with that many attributes, each with the quoted value 'v>', so the >
  // inside a value must not end the tag. The spacing string sits between name and value, as in
  // a0='v>' or a0 = 'v>'.
  auto element = [](size_t attributes, const std::string& spacing) {
    std::string tag = "<p";
    for (size_t i = 0; i < attributes; ++i) {
      tag.append(" a").append(std::to_string(i)).append(spacing).append("'v>'");
    }
    return tag + ">Deal</p>";
  };
  auto repeated = [](const std::string& text, int times) {
    std::string result;
    for (int i = 0; i < times; ++i) result += text;
    return result;
  };
  std::string manyWords;
  for (int i = 0; i < 3000; ++i) manyWords += " w" + std::to_string(i);
  struct Case {
    const char* name;
    std::string html;
    bool parsed;
  };
  // Up to 1000 attributes pass and 1001 fail, whether in one element or summed over many (100
  // elements of 100 pass, 101 fail). "Deal" plus its padding is exactly 256 KiB and passes, and
  // one byte more fails. Tag-like text with 3000 words inside a script or a comment must not count
  // toward the bound.
  const Case cases[] = {
      {"attributes of one element at the bound", element(1000, "="), true},
      {"attributes of one element past the bound", element(1001, "="), false},
      {"attributes past the bound, spaced", element(1001, " = "), false},
      {"attributes of many elements at the bound", repeated(element(100, "="), 100), true},
      {"attributes of many elements past the bound", repeated(element(100, "="), 101), false},
      {"bytes at the bound", "Deal" + std::string(256 * 1024 - 4, ' '), true},
      {"bytes past the bound", "Deal" + std::string(256 * 1024 - 3, ' '), false},
      {"words in a script", "<p>Deal</p><SCRIPT>if (a <b" + manyWords + ">c) {}</script>", true},
      {"words in a comment", "<p>Deal</p><!-- <b" + manyWords + "> -->", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::FakePlatform platform;
    auto webView = makeWebView();
    auto delegate = std::make_shared<RecordingDelegate>();
    webView->setNavigationDelegate(delegate);
    Navigation navigation = webView->loadHTMLString(c.html, std::nullopt);
    // Stdout is captured so the message about loading an empty document can be checked.
    testing::internal::CaptureStdout();
    platform.time.runMainQueue();
    std::string output = testing::internal::GetCapturedStdout();

    EXPECT_EQ(delegate->finished, std::vector<uint64_t>{navigation.number});
    // On failure, prints the length of the body text.
    EXPECT_EQ(webView->bodyText().starts_with("Deal"), c.parsed) << webView->bodyText().size();
    EXPECT_EQ(output.starts_with("The web view loads an empty document: "), !c.parsed) << output;
    // Even when parsing is refused, loadedHtml keeps the source.
    EXPECT_EQ(webView->loadedHtml(), c.html) << "the page itself is kept";
  }
}

// Releasing the view before the main queue runs means its pending load reports nothing. Releasing
// the delegate still lets the kept view parse its page.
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
