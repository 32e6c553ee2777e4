/*
 * Loads HTML into a web view asynchronously. loadHTMLString numbers the navigation and queues the
 * parse on the main queue. finishLoad stores the result and tells the delegate, unless a later
 * load has been started in the meantime.
 */
#include "corvane/ui/web_view.h"

#include <memory>
#include <utility>

#include "platform/dispatch/queue.h"
#include "platform/web/html_document.h"

namespace corvane::ui {

WebView::WebView(Rect frame, WebViewConfiguration configuration)
    : View(frame),
      configuration_(configuration),
      scrollView_(std::make_shared<ScrollView>(bounds())) {
  scrollView_->setAutoresizingMask(AutoresizingMask::flexibleWidth |
                                   AutoresizingMask::flexibleHeight);
  addSubview(scrollView_);
}

WebView::~WebView() = default;

Navigation WebView::loadHTMLString(std::string html, std::optional<std::string> baseUrl) {
  Navigation navigation{++lastNavigation_};
  // The task holds the view weakly, so a view destroyed before the queue runs the task is neither
  // kept alive nor loaded.
  std::weak_ptr<WebView> weakSelf = sharedSelf<WebView>();
  platform::dispatch::mainQueue().async([weakSelf, number = navigation.number,
                                         html = std::move(html),
                                         baseUrl = std::move(baseUrl)]() mutable {
    if (std::shared_ptr<WebView> webView = weakSelf.lock()) {
      webView->finishLoad(number, std::move(html), std::move(baseUrl));
    }
  });
  return navigation;
}

void WebView::finishLoad(uint64_t number, std::string html, std::optional<std::string> baseUrl) {
  // E.g. with loads 1 and 2 queued back to back, task 1 sees lastNavigation_ at 2 and returns, so
  // only load 2 is parsed and reported.
  if (number != lastNavigation_) return;  // replaced by a later load
  platform::web::HtmlDocument document = platform::web::parseHtml(html, baseUrl);
  // The given HTML is kept even when the parse bounds produced an empty document.
  loadedHtml_ = std::move(html);
  baseUrl_ = std::move(baseUrl);
  headHtml_ = std::move(document.headHtml);
  bodyText_ = std::move(document.bodyText);
  if (std::shared_ptr<NavigationDelegate> delegate = navigationDelegate()) {
    delegate->webViewDidFinish(*this, Navigation{number});
  }
}

}  // namespace corvane::ui
