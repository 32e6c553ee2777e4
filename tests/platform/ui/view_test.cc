/*
 * Exercises the view hierarchy and the objects around it. It covers moving subviews between
 * superviews, autoresizing and size constraints during layout, and touch delivery to gesture
 * recognisers in a window. It also covers the responder chain through views and controllers,
 * controller descriptions, lazy view loading, modal presentation, child controllers, the key
 * window, and a window's root controller. Several tests prove a reference is weak by releasing the
 * owner and checking that the other side then sees null or does nothing.
 */
#include "corvane/ui/view.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "corvane/ui/application.h"
#include "corvane/ui/view_controller.h"
#include "corvane/ui/window.h"
#include "support/user_interface_scope.h"

namespace corvane::ui {
namespace {

// Both flexible dimensions, so a subview follows every change in its superview's width and height.
constexpr unsigned kFlexibleSize =
    AutoresizingMask::flexibleWidth | AutoresizingMask::flexibleHeight;

// Counts its layout passes and its taps.
class CountingView : public View {
 public:
  using View::View;
  // Overriding layoutSubviews replaces the base behaviour with a counter, so layouts tells how
  // many passes actually ran.
  void layoutSubviews() override { ++layouts; }
  void tapped() { ++taps; }
  int layouts = 0;
  int taps = 0;
};

TEST(View, SubviewsMoveBetweenSuperviewsAndOutliveThem) {
  auto first = std::make_shared<View>();
  auto second = std::make_shared<View>();
  auto child = std::make_shared<View>();
  first->addSubview(child);
  EXPECT_EQ(child->superview(), first);
  // Adding the child to a second superview takes it out of the first without an explicit removal.
  second->addSubview(child);
  EXPECT_TRUE(first->subviews().empty());
  ASSERT_EQ(second->subviews().size(), 1u);
  EXPECT_EQ(child->superview(), second);
  // The superview link is weak: releasing second leaves the child alive with no superview.
  second.reset();
  EXPECT_EQ(child->superview(), nullptr);
  child->removeFromSuperview();  // nothing to leave: no effect
}

TEST(View, AResizeCarriesFlexibleSubviewsAlongAndLayoutAppliesTheViewsOwnSizeConstraints) {
  auto view = std::make_shared<CountingView>(Rect{{0, 0}, {100, 50}});
  auto flexible = std::make_shared<View>(Rect{{10, 5}, {80, 40}});
  flexible->setAutoresizingMask(kFlexibleSize);
  auto fixed = std::make_shared<View>(Rect{{0, 0}, {20, 20}});
  view->addSubview(flexible);
  view->addSubview(fixed);
  auto other = std::make_shared<View>();
  // A constraint on the view's own attribute with only a constant sizes the view, here setting its
  // height to 90.
  view->addConstraint(std::make_shared<LayoutConstraint>(view, LayoutAttribute::height, 90));
  // Relative to another view, or about another view: not a size of its own.
  view->addConstraint(std::make_shared<LayoutConstraint>(view, LayoutAttribute::width, 5, other,
                                                         LayoutAttribute::width));
  // Stored on this view but about other, so it leaves this view's size alone.
  view->addConstraint(std::make_shared<LayoutConstraint>(other, LayoutAttribute::width, 7));

  view->layoutIfNeeded();
  EXPECT_EQ(view->frame(), (Rect{{0, 0}, {100, 90}}));
  // The height goes from 50 to 90, so the flexible subview grows by the same 40, from 40 to 80
  // tall. Its width stays 80 because the view's width did not change.
  EXPECT_EQ(flexible->frame(), (Rect{{10, 5}, {80, 80}}));
  EXPECT_EQ(fixed->frame(), (Rect{{0, 0}, {20, 20}}));
  EXPECT_EQ(view->layouts, 1);
  view->layoutIfNeeded();  // nothing changed since
  EXPECT_EQ(view->layouts, 1);

  view->constraints()[0]->setConstant(30);
  view->setNeedsLayout();
  view->layoutIfNeeded();
  // The height goes from 90 to 30, so the flexible subview shrinks by 60, from 80 to 20 tall, and
  // one more layout pass is counted.
  EXPECT_EQ(view->bounds(), (Rect{{0, 0}, {100, 30}}));
  EXPECT_EQ(flexible->frame().size, (Size{80, 20}));
  EXPECT_EQ(view->layouts, 2);
}

// Upper was added after lower, so it sits on top. The point (15, 15) lands on plain, which has no
// recogniser, so the touch goes to its nearest ancestor that has recognisers. That ancestor is
// upper, both of whose recognisers fire, and nothing reaches lower.
TEST(Window, ATouchFiresTheRecognisersOfTheTopmostViewUnderItOrOfItsNearestAncestor) {
  test::UserInterfaceScope scope;
  auto window = std::make_shared<Window>(Rect{{0, 0}, {300, 300}});
  auto target = std::make_shared<CountingView>();
  auto lower = std::make_shared<View>(Rect{{0, 0}, {100, 100}});
  auto upper = std::make_shared<View>(Rect{{0, 0}, {100, 100}});  // over lower
  auto plain = std::make_shared<View>(Rect{{10, 10}, {20, 20}});  // inside upper, no recogniser
  window->addSubview(lower);
  window->addSubview(upper);
  upper->addSubview(plain);
  lower->addGestureRecognizer(
      std::make_shared<TapGestureRecognizer>(target, &CountingView::tapped));
  upper->addGestureRecognizer(
      std::make_shared<TapGestureRecognizer>(target, &CountingView::tapped));
  upper->addGestureRecognizer(
      std::make_shared<TapGestureRecognizer>(target, &CountingView::tapped));

  window->sendEvent({{15, 15}});
  EXPECT_EQ(target->taps, 2);       // both of upper's, none of lower's
  window->sendEvent({{200, 200}});  // over the window alone
  window->sendEvent({{-1, 5}});     // outside
  EXPECT_EQ(target->taps, 2);

  std::weak_ptr<CountingView> gone = target;
  target.reset();
  ASSERT_TRUE(gone.expired());  // the recognisers hold their target weakly
  // A touch after the target is gone must still be handled, with nothing left to count.
  window->sendEvent({{15, 15}});
}

// Before the child's view is placed anywhere, a controller's view answers its controller, and a
// child controller answers its parent controller.
TEST(ResponderChain, RunsFromAViewThroughItsSuperviewsToTheirControllerAndOn) {
  auto parent = std::make_shared<ViewController>();
  auto child = std::make_shared<ViewController>();
  parent->addChildViewController(child);
  auto deep = std::make_shared<View>();
  child->view()->addSubview(deep);

  std::vector<Responder*> chain;
  for (std::shared_ptr<Responder> responder = deep; responder != nullptr;
       responder = responder->nextResponder()) {
    chain.push_back(responder.get());
  }
  std::vector<Responder*> expected{deep.get(), child->view().get(), child.get(), parent.get()};
  EXPECT_EQ(chain, expected);

  // Once the child's view sits inside the parent's view, the child controller's next responder
  // becomes that superview instead of the parent controller.
  parent->view()->addSubview(child->view());  // once placed, the chain follows the views
  EXPECT_EQ(child->nextResponder(), parent->view());
  EXPECT_EQ(parent->view()->nextResponder(), parent);
}

class NamedController : public ViewController {
 public:
  std::string description() const override { return "Checkout"; }
};

class HostScreen : public ViewController {};

// By default the description names the dynamic type, even through a base pointer, followed by the
// object's address, so two objects of one type differ. A subclass can replace the description
// entirely.
TEST(ViewController, DescribesItselfByItsDynamicTypeAndAddressUnlessItSaysOtherwise) {
  auto first = std::make_shared<HostScreen>();
  auto second = std::make_shared<HostScreen>();
  std::shared_ptr<ViewController> asBase = first;
  std::string text = asBase->description();
  EXPECT_TRUE(text.starts_with("<corvane::ui::(anonymous namespace)::HostScreen: 0x")) << text;
  EXPECT_TRUE(text.ends_with(">"));
  EXPECT_NE(text, second->description());
  EXPECT_EQ(std::make_shared<NamedController>()->description(), "Checkout");
}

TEST(ViewController, LoadsItsViewOnceAndTracksPresentationAndChildren) {
  struct Loading : ViewController {
    // Counts viewDidLoad calls to show that the view is made once, on first access.
    void viewDidLoad() override { ++loads; }
    int loads = 0;
  };
  auto root = std::make_shared<Loading>();
  // Asking isViewLoaded does not itself load the view.
  EXPECT_FALSE(root->isViewLoaded());
  std::shared_ptr<View> view = root->view();
  EXPECT_EQ(root->view(), view);
  EXPECT_EQ(root->loads, 1);
  EXPECT_EQ(view->nextResponder(), root);

  auto modal = std::make_shared<ViewController>();
  auto another = std::make_shared<ViewController>();
  root->present(modal);
  root->present(another);  // one at a time
  // The second present is ignored while modal is still presented, so the first remains.
  EXPECT_EQ(root->presentedViewController(), modal);
  EXPECT_EQ(modal->presentingViewController(), root);
  // Dismissing from the presented side clears the link in both directions.
  modal->dismiss();
  EXPECT_EQ(root->presentedViewController(), nullptr);
  EXPECT_EQ(modal->presentingViewController(), nullptr);

  auto child = std::make_shared<ViewController>();
  root->addChildViewController(child);
  modal->addChildViewController(child);  // moves
  EXPECT_TRUE(root->childViewControllers().empty());
  EXPECT_EQ(child->parentViewController(), modal);
}

// Making a window key takes the role from the previous key window. The application holds the key
// window weakly, so releasing it leaves no key window.
TEST(Application, TheKeyWindowIsHeldWeaklyAndOneAtATime) {
  test::UserInterfaceScope scope;
  Application& application = Application::shared();
  EXPECT_EQ(application.keyWindow(), nullptr);
  auto first = std::make_shared<Window>();
  auto second = std::make_shared<Window>();
  first->makeKeyAndVisible();
  second->makeKeyAndVisible();
  EXPECT_EQ(application.keyWindow(), second);
  EXPECT_FALSE(first->isKeyWindow());
  first->resignKeyWindow();  // not key: no effect
  EXPECT_TRUE(second->isKeyWindow());
  second.reset();
  EXPECT_EQ(application.keyWindow(), nullptr);
}

// The root controller's view fills the window's bounds and follows later frame changes. Replacing
// the root swaps the old view out, leaving one subview. The root controller's next responder is
// the window.
TEST(Window, ShowsItsRootControllersViewOverItsBounds) {
  auto window = std::make_shared<Window>(Rect{{0, 0}, {320, 480}});
  auto first = std::make_shared<ViewController>();
  auto second = std::make_shared<ViewController>();
  window->setRootViewController(first);
  EXPECT_EQ(first->view()->frame(), window->bounds());
  EXPECT_EQ(first->nextResponder(), window);
  window->setRootViewController(second);
  ASSERT_EQ(window->subviews().size(), 1u);
  EXPECT_EQ(window->subviews()[0], second->view());
  window->setFrame({{0, 0}, {480, 320}});
  EXPECT_EQ(second->view()->frame().size, (Size{480, 320}));
}

}  // namespace
}  // namespace corvane::ui
