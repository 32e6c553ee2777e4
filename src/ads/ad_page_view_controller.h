#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "corvane/ui/view_controller.h"
#include "corvane/ui/web_view.h"

namespace corvane {

// One page of an ad: a web view, with scripts off, showing the page's HTML fragment inside a fixed
// document, under a transparent overlay that takes every tap. Each finished load of the document
// reports an impression.
class AdPageViewController : public ui::ViewController, public ui::NavigationDelegate {
 public:
  AdPageViewController(std::string content, std::optional<std::string> adId, int64_t index)
      : adId_(std::move(adId)), content_(std::move(content)), index_(index) {}

  int64_t index() const { return index_; }

  void viewDidLoad() override;
  void handlePageTap();
  void webViewDidFinish(ui::WebView& webView, const ui::Navigation& navigation) override;
  // What a finished load of the page's document does; it reads neither the web view nor the
  // navigation, so a message that carries neither can still deliver it.
  void documentDidLoad();

 private:
  std::optional<std::string> adId_;
  std::string content_;
  int64_t index_;
};

}  // namespace corvane
