#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "corvane/export.h"
#include "corvane/ui/view.h"
#include "corvane/ui/view_controller.h"

namespace corvane::ui {

class PageViewController;

// Supplies the pages of a page view controller, one at a time, as the user swipes.
class CORVANE_EXPORT PageViewControllerDataSource {
 public:
  virtual ~PageViewControllerDataSource() = default;

  // The page before or after the given one, or none at that end.
  virtual std::shared_ptr<ViewController> viewControllerBefore(PageViewController& pager,
                                                               ViewController& page) = 0;
  virtual std::shared_ptr<ViewController> viewControllerAfter(PageViewController& pager,
                                                              ViewController& page) = 0;
  // The number of pages and the current one, for a page indicator.
  virtual int64_t presentationCount(PageViewController& pager) = 0;
  virtual int64_t presentationIndex(PageViewController& pager) = 0;
};

// Shows one page (a view controller) at a time inside a scroll view and moves between pages on
// swipes, asking its data source for the neighbouring page each time. Shown pages are its
// children; a page it moves away from is released unless someone else holds it.
class CORVANE_EXPORT PageViewController : public ViewController {
 public:
  enum class TransitionStyle { pageCurl, scroll };
  enum class NavigationOrientation { horizontal, vertical };
  enum class NavigationDirection { forward, reverse };

  PageViewController(TransitionStyle style, NavigationOrientation orientation)
      : style_(style), orientation_(orientation) {}

  TransitionStyle transitionStyle() const { return style_; }
  NavigationOrientation navigationOrientation() const { return orientation_; }

  // Held weakly.
  std::shared_ptr<PageViewControllerDataSource> dataSource() const { return dataSource_.lock(); }
  void setDataSource(std::weak_ptr<PageViewControllerDataSource> dataSource) {
    dataSource_ = std::move(dataSource);
  }

  const std::vector<std::shared_ptr<ViewController>>& viewControllers() const { return pages_; }
  // Shows the given pages (one, for this style) in place of the current ones; the completion, if
  // any, runs once they are shown, with true.
  void setViewControllers(std::vector<std::shared_ptr<ViewController>> pages,
                          NavigationDirection direction, bool animated,
                          const std::function<void(bool)>& completion = {});

  // A swipe to the next or the previous page, as a user's finger makes one: asks the data source
  // for that page and shows it. False when there is no data source, no current page or no page
  // there.
  bool swipeForward();
  bool swipeBack();

  // Its view holds one scroll view, which holds the current page's view.
  void loadView() override;
  std::shared_ptr<ScrollView> scrollView();

 private:
  bool swipe(NavigationDirection direction);

  TransitionStyle style_;
  NavigationOrientation orientation_;
  std::weak_ptr<PageViewControllerDataSource> dataSource_;
  std::vector<std::shared_ptr<ViewController>> pages_;
};

}  // namespace corvane::ui
