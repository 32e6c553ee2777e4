/*
 * Shows child view controllers' views inside one scroll view. loadView builds a PagerView with a
 * scroll view filling it. setViewControllers swaps the child controllers and puts their views into
 * that scroll view. swipe asks the data source for the neighbour of the first page and shows that
 * page alone. The direction and animation arguments do not affect what is shown.
 */
#include "corvane/ui/page_view_controller.h"

#include <utility>

#include "base/callback.h"

namespace corvane::ui {
namespace {

constexpr unsigned kFlexibleSize =
    AutoresizingMask::flexibleWidth | AutoresizingMask::flexibleHeight;

// The pager's own view: its scroll view fills it and scrolls over one page.
class PagerView : public View {
 public:
  using View::View;
  void layoutSubviews() override {
    for (const std::shared_ptr<View>& subview : subviews()) {
      if (auto scroller = std::dynamic_pointer_cast<ScrollView>(subview)) {
        scroller->setContentSize(bounds().size);
      }
    }
  }
};

}  // namespace

void PageViewController::loadView() {
  auto view = std::make_shared<PagerView>(mainScreenBounds());
  auto scroller = std::make_shared<ScrollView>(view->bounds());
  // Flexible in both axes, so View::resizeSubviews grows or shrinks it along with the pager view.
  scroller->setAutoresizingMask(kFlexibleSize);
  scroller->setContentSize(view->bounds().size);
  view->addSubview(scroller);
  setView(std::move(view));
}

std::shared_ptr<ScrollView> PageViewController::scrollView() {
  // Calling view() loads the pager's view first; the result is null only when a loadView leaves no
  // ScrollView child.
  for (const std::shared_ptr<View>& subview : view()->subviews()) {
    if (auto scroller = std::dynamic_pointer_cast<ScrollView>(subview)) return scroller;
  }
  return nullptr;
}

void PageViewController::setViewControllers(std::vector<std::shared_ptr<ViewController>> pages,
                                            NavigationDirection /*direction*/, bool /*animated*/,
                                            const std::function<void(bool)>& completion) {
  std::shared_ptr<ScrollView> scroller = scrollView();
  for (const std::shared_ptr<ViewController>& page : pages_) {
    // Page views that were never loaded are not loaded just to be removed.
    if (page->isViewLoaded()) page->view()->removeFromSuperview();
    page->removeFromParentViewController();
  }
  pages_ = std::move(pages);
  for (const std::shared_ptr<ViewController>& page : pages_) {
    addChildViewController(page);
    // Calling view() loads the page's view even when there is no scroll view to put it in.
    const std::shared_ptr<View>& pageView = page->view();
    if (scroller == nullptr) continue;
    // Every page gets the same frame, the scroller's bounds, so several pages are stacked on one
    // another.
    pageView->setFrame(scroller->bounds());
    pageView->setAutoresizingMask(kFlexibleSize);
    scroller->addSubview(pageView);
  }
  callIfSet(completion, true);
}

bool PageViewController::swipeForward() { return swipe(NavigationDirection::forward); }

bool PageViewController::swipeBack() { return swipe(NavigationDirection::reverse); }

bool PageViewController::swipe(NavigationDirection direction) {
  std::shared_ptr<PageViewControllerDataSource> source = dataSource();
  if (source == nullptr || pages_.empty()) return false;
  // Only the first page counts as current; after a successful swipe it becomes the only page.
  std::shared_ptr<ViewController> current = pages_.front();
  std::shared_ptr<ViewController> next = direction == NavigationDirection::forward
                                             ? source->viewControllerAfter(*this, *current)
                                             : source->viewControllerBefore(*this, *current);
  if (next == nullptr) return false;
  setViewControllers({std::move(next)}, direction, true);
  return true;
}

}  // namespace corvane::ui
