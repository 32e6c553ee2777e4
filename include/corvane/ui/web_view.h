#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "corvane/export.h"
#include "corvane/ui/view.h"

namespace corvane::ui {

class WebView;

struct WebPreferences {
  bool javaScriptEnabled = true;
};

struct WebViewConfiguration {
  WebPreferences preferences;
};

// One load of a document into a web view.
struct Navigation {
  uint64_t number = 0;
};

// Told about a web view's loads, on the main queue.
class CORVANE_EXPORT NavigationDelegate {
 public:
  virtual ~NavigationDelegate() = default;

  // The document of the navigation has loaded.
  virtual void webViewDidFinish(WebView& webView, const Navigation& navigation) = 0;
};

// A headless web view: it parses the HTML documents it loads with a real HTML parser and keeps
// what they hold, but draws nothing and never runs a script, whatever the configuration says.
class CORVANE_EXPORT WebView : public View {
 public:
  WebView(Rect frame, WebViewConfiguration configuration);
  ~WebView() override;

  const WebViewConfiguration& configuration() const { return configuration_; }
  std::optional<std::string> customUserAgent() const { return customUserAgent_; }
  void setCustomUserAgent(std::optional<std::string> userAgent) {
    customUserAgent_ = std::move(userAgent);
  }
  // The scroll view that holds the content, one of the web view's subviews.
  const std::shared_ptr<ScrollView>& scrollView() const { return scrollView_; }

  // Held weakly.
  std::shared_ptr<NavigationDelegate> navigationDelegate() const {
    return navigationDelegate_.lock();
  }
  void setNavigationDelegate(std::weak_ptr<NavigationDelegate> delegate) {
    navigationDelegate_ = std::move(delegate);
  }

  // Starts loading the document. The document is parsed on the main queue, after the caller's
  // work, and the navigation delegate is then told that it finished. A later load replaces this
  // one; a load replaced before it finished is not reported.
  Navigation loadHTMLString(std::string html, std::optional<std::string> baseUrl);

  // What the last finished load holds (all empty before one finished): the text exactly as
  // loaded, the base URL, the document's head as HTML and the text of its body.
  const std::string& loadedHtml() const { return loadedHtml_; }
  const std::optional<std::string>& baseUrl() const { return baseUrl_; }
  const std::string& headHtml() const { return headHtml_; }
  const std::string& bodyText() const { return bodyText_; }

 private:
  void finishLoad(uint64_t number, std::string html, std::optional<std::string> baseUrl);

  WebViewConfiguration configuration_;
  std::optional<std::string> customUserAgent_;
  std::shared_ptr<ScrollView> scrollView_;
  std::weak_ptr<NavigationDelegate> navigationDelegate_;
  uint64_t lastNavigation_ = 0;
  std::string loadedHtml_;
  std::optional<std::string> baseUrl_;
  std::string headHtml_;
  std::string bodyText_;
};

}  // namespace corvane::ui
