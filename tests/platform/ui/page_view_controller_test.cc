/*
 * Drives a scroll-style page view controller against a data source of three numbered pages. It
 * checks that the pager hosts its scroll view as its first subview and sizes the content to its
 * own frame after layout. It checks that one child page at a time fills the scroll view. Each
 * swipe asks the data source for the neighbour in that direction, shows the page it returns and
 * lets go of the old one. The data source is held weakly, so releasing it stops further swipes.
 */
#include "corvane/ui/page_view_controller.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace corvane::ui {
namespace {

// A page that carries only its position, so a test can read which page is shown.
class NumberedPage : public ViewController {
 public:
  explicit NumberedPage(int number) : number(number) {}
  const int number;
};

// Pages 0 to 2, made afresh on every request.
class ThreePages : public PageViewControllerDataSource {
 public:
  // Both queries log themselves, so the test can check the order and direction of requests. They
  // return null past either end, and a swipe there then fails.
  std::shared_ptr<ViewController> viewControllerBefore(PageViewController&,
                                                       ViewController& page) override {
    int number = dynamic_cast<NumberedPage&>(page).number;
    asked.push_back("before " + std::to_string(number));
    return number > 0 ? std::make_shared<NumberedPage>(number - 1) : nullptr;
  }
  std::shared_ptr<ViewController> viewControllerAfter(PageViewController&,
                                                      ViewController& page) override {
    int number = dynamic_cast<NumberedPage&>(page).number;
    asked.push_back("after " + std::to_string(number));
    return number < 2 ? std::make_shared<NumberedPage>(number + 1) : nullptr;
  }
  int64_t presentationCount(PageViewController&) override { return 3; }
  int64_t presentationIndex(PageViewController&) override { return 0; }

  std::vector<std::string> asked;
};

// Yields -1 when no page is shown; otherwise the number of the first shown controller, which the
// cast assumes is a NumberedPage.
int currentNumber(const PageViewController& pager) {
  return pager.viewControllers().empty()
             ? -1
             : dynamic_cast<NumberedPage&>(*pager.viewControllers().front()).number;
}

TEST(PageViewController, ShowsOnePageInItsScrollViewAndSwipesAskTheDataSource) {
  auto pager =
      std::make_shared<PageViewController>(PageViewController::TransitionStyle::scroll,
                                           PageViewController::NavigationOrientation::horizontal);
  auto source = std::make_shared<ThreePages>();
  EXPECT_FALSE(pager->swipeForward());  // no data source, no page

  pager->setDataSource(source);
  std::shared_ptr<ScrollView> scroller = pager->scrollView();
  ASSERT_NE(scroller, nullptr);
  EXPECT_EQ(pager->view()->subviews().front(), scroller);
  pager->view()->setFrame({{0, 0}, {375, 117.1875}});
  pager->view()->layoutIfNeeded();
  // After layout the content size equals the pager's frame size exactly.
  EXPECT_EQ(scroller->contentSize(), (Size{375, 117.1875}));

  bool completed = false;
  auto first = std::make_shared<NumberedPage>(0);
  // The completion runs before setViewControllers returns, reporting finished as true even though
  // an animation was requested.
  pager->setViewControllers({first}, PageViewController::NavigationDirection::forward, true,
                            [&](bool finished) { completed = finished; });
  EXPECT_TRUE(completed);
  EXPECT_EQ(first->parentViewController(), pager);
  ASSERT_EQ(scroller->subviews().size(), 1u);
  EXPECT_EQ(scroller->subviews()[0], first->view());
  // The single page's view is the scroll view's only subview and fills its bounds.
  EXPECT_EQ(first->view()->frame(), scroller->bounds());

  EXPECT_FALSE(pager->swipeBack());  // the data source has nothing before page 0
  EXPECT_TRUE(pager->swipeForward());
  EXPECT_TRUE(pager->swipeForward());
  EXPECT_FALSE(pager->swipeForward());
  EXPECT_EQ(currentNumber(*pager), 2);
  EXPECT_TRUE(pager->swipeBack());
  EXPECT_EQ(currentNumber(*pager), 1);
  // One query per swipe, in order: "before 0" returns null, "after 0" and "after 1" return pages 1
  // and 2, "after 2" returns null, and "before 2" returns page 1.
  EXPECT_EQ(source->asked,
            (std::vector<std::string>{"before 0", "after 0", "after 1", "after 2", "before 2"}));
  // The page left behind is no longer shown or held.
  EXPECT_EQ(first->parentViewController(), nullptr);
  EXPECT_EQ(first->view()->superview(), nullptr);
  ASSERT_EQ(scroller->subviews().size(), 1u);
  // Only the page now shown remains a child of the pager.
  EXPECT_EQ(pager->childViewControllers().size(), 1u);

  source.reset();  // held weakly
  // Page 1 has a neighbour before it, but with the data source gone nothing can supply it, so the
  // swipe fails.
  EXPECT_FALSE(pager->swipeBack());
}

}  // namespace
}  // namespace corvane::ui
