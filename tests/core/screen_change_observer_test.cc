/*
 * Checks that a started ScreenChangeObserver tracks one qvt_mmp_screen_view event, named by the
 * controller's description, each time an activation's main-queue check finds a top-most controller
 * other than the object it saw last. The fixture builds a 390 by 844 window with a CheckoutScreen
 * root. Each test makes that window key, starts an observer and calls becomeActive, which
 * activates the app, runs the main queue and returns the screen names tracked. The last two tests
 * build DetectWindowTouch windows in C++ and through the runtime class table, and count the taps
 * they deliver.
 */
#include "core/screen/screen_change_observer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "corvane/detect_window_touch.h"
#include "corvane/ui/application.h"
#include "corvane/ui/window.h"
#include "platform/runtime/class_table.h"
#include "support/fake_platform.h"
#include "support/options_scope.h"
#include "support/stored_events.h"
#include "support/user_interface_scope.h"

namespace corvane::core {
namespace {

using ui::Application;
using ui::ViewController;
using ui::Window;

constexpr const char* kScreenView = "qvt_mmp_screen_view";

// An empty subclass, so that two instances of one class can be shown to count as two screens.
class CheckoutScreen : public ViewController {};

class ScreenChangeObserverTest : public testing::Test {
 protected:
  // The app becomes active and the main queue runs the check; the screen names it tracked.
  std::vector<std::string> becomeActive() {
    test::StoredEvents events;
    Application::shared().becomeActive();
    // The check runs only once the main queue does, so no screen event exists before this call.
    platform.time.runMainQueue();
    std::vector<std::string> names;
    for (const Dictionary& data : events.newData(kScreenView)) {
      const Value* name = data.find("screen_name");
      // A missing or non-text name becomes "?", so such an event still shows up as an entry and
      // fails the comparison.
      names.push_back(name != nullptr && name->text() != nullptr ? *name->text() : "?");
    }
    return names;
  }

  // The caller must keep the returned pointer, because the registration holds the observer weakly
  // and a dropped observer never tracks.
  std::shared_ptr<ScreenChangeObserver> start() {
    std::shared_ptr<ScreenChangeObserver> observer = ScreenChangeObserver::create();
    observer->startObserving();
    return observer;
  }

  using Names = std::vector<std::string>;

  test::OptionsScope options;
  test::FakePlatform platform;
  test::UserInterfaceScope userInterface;
  std::shared_ptr<Window> window = std::make_shared<Window>(ui::Rect{{0, 0}, {390, 844}});
  std::shared_ptr<ViewController> root = std::make_shared<CheckoutScreen>();
};

TEST_F(ScreenChangeObserverTest, TracksTheTopMostControllerOnlyWhenItIsAnotherObject) {
  window->setRootViewController(root);
  window->makeKeyAndVisible();
  auto observer = start();
  EXPECT_EQ(becomeActive(), Names{});  // the root seen at start, nothing presented since

  auto modal = std::make_shared<ViewController>();
  auto overModal = std::make_shared<ViewController>();
  root->present(modal);
  // With modal presenting overModal, the top-most controller is overModal, the deepest one
  // presented.
  modal->present(overModal);
  EXPECT_EQ(becomeActive(), Names{overModal->description()});
  EXPECT_EQ(becomeActive(), Names{});  // the same object again

  // Dismissing modal takes away the controller it presented and leaves modal itself on top. That
  // is another object than overModal, so it is tracked.
  modal->dismiss();
  EXPECT_EQ(becomeActive(), Names{modal->description()});

  // Another instance of the same class is another screen.
  auto sameClass = std::make_shared<CheckoutScreen>();
  window->setRootViewController(sameClass);
  EXPECT_EQ(becomeActive(), Names{sameClass->description()});
  // Descriptions differ per object, so the two screens can be told apart by name as well.
  EXPECT_NE(sameClass->description(), root->description());
}

// The observer's baseline is the root it saw at start, so a controller presented before the first
// check differs from it and is tracked.
TEST_F(ScreenChangeObserverTest, AControllerPresentedBeforeTheFirstActivationIsTracked) {
  window->setRootViewController(root);
  window->makeKeyAndVisible();
  auto observer = start();
  auto modal = std::make_shared<ViewController>();
  root->present(modal);
  EXPECT_EQ(becomeActive(), Names{modal->description()});
}

TEST_F(ScreenChangeObserverTest, WithoutAKeyWindowNothingChangesAndWithoutARootOnceUnknown) {
  window->setRootViewController(root);
  window->makeKeyAndVisible();
  auto observer = start();

  // With no key window the check leaves the last seen controller as it was, so modal is still new
  // once the window is key again.
  window->resignKeyWindow();
  auto modal = std::make_shared<ViewController>();
  root->present(modal);
  EXPECT_EQ(becomeActive(), Names{});
  window->makeKeyAndVisible();
  EXPECT_EQ(becomeActive(), Names{modal->description()});  // the check found nothing changed

  // With no root the check tracks "Unknown Screen" once, and a second check with still no root
  // tracks nothing. Restoring the root, whose top is still modal, tracks modal again because the
  // last seen screen was the unknown one.
  window->setRootViewController(nullptr);
  EXPECT_EQ(becomeActive(), Names{"Unknown Screen"});
  EXPECT_EQ(becomeActive(), Names{});
  window->setRootViewController(root);
  EXPECT_EQ(becomeActive(), Names{modal->description()});
}

TEST_F(ScreenChangeObserverTest, NeverTracksWhenStartedWithoutAKeyWindowOrOnceReleased) {
  window->setRootViewController(root);
  // Started with no key window, this observer tracks nothing, even after the window becomes key
  // and a controller is presented.
  auto idle = start();  // no key window yet
  window->makeKeyAndVisible();
  root->present(std::make_shared<ViewController>());
  EXPECT_EQ(becomeActive(), Names{});

  // The temporary that start returns is destroyed at once, so the weak pointer has already
  // expired.
  std::weak_ptr<ScreenChangeObserver> released = start();  // held by nobody
  EXPECT_TRUE(released.expired());                         // the registration holds it weakly
  EXPECT_EQ(becomeActive(), Names{});
}

TEST_F(ScreenChangeObserverTest, ChecksOncePerActivationAndNeverBeforeTheMainQueueRuns) {
  window->setRootViewController(root);
  window->makeKeyAndVisible();
  auto observer = start();
  test::StoredEvents events;
  root->present(std::make_shared<ViewController>());
  // Two activations before the queue runs still yield a single event.
  Application::shared().becomeActive();
  Application::shared().becomeActive();
  EXPECT_TRUE(events.newData(kScreenView).empty());
  platform.time.runMainQueue();
  EXPECT_EQ(events.newData(kScreenView).size(), 1u);
}

// A tap at (10,10) falls inside the 50 by 50 view and one at (60,60) falls outside it, so exactly
// one tap reaches the view.
TEST(DetectWindowTouch, DeliversEventsAsThePlainWindowDoes) {
  struct Tapped : ui::View {
    void tap() { ++taps; }
    int taps = 0;
  };
  auto window = std::make_shared<DetectWindowTouch>(ui::Rect{{0, 0}, {100, 100}});
  auto view = std::make_shared<Tapped>();
  view->setFrame({{0, 0}, {50, 50}});
  view->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>(view, &Tapped::tap));
  window->addSubview(view);
  // Events are sent through a Window pointer, as code holding the plain window type would send
  // them.
  std::shared_ptr<Window> asWindow = window;
  asWindow->sendEvent({{10, 10}});
  asWindow->sendEvent({{60, 60}});
  EXPECT_EQ(view->taps, 1);
}

TEST(DetectWindowTouch, TheRuntimeMakesWindowsAndDeliversTheirEvents) {
  using platform::runtime::RuntimeClass;
  using platform::runtime::RuntimeValue;
  test::FakePlatform platform;
  const RuntimeClass* windowClass =
      platform::runtime::ClassTable::shared().find("DetectWindowTouch");
  ASSERT_NE(windowClass, nullptr);
  // The frame in the shape the runtime takes it: a dictionary with x, y, width and height.
  auto rect = Dictionary{{"x", 0}, {"y", 0}, {"width", 100}, {"height", 200}};
  // The window an initialiser made, none when it made none.
  auto make = [&](const char* selector,
                  RuntimeValue argument) -> std::shared_ptr<DetectWindowTouch> {
    // The outcome must be ok even when it holds no object, and in that case the lambda returns
    // nullptr.
    platform::runtime::Outcome made = windowClass->makeInstance(selector, {std::move(argument)});
    EXPECT_TRUE(made.ok()) << made.message;
    const auto* object = made.value.object();
    return object != nullptr ? platform::runtime::heldBy<DetectWindowTouch>(*object) : nullptr;
  };

  std::shared_ptr<DetectWindowTouch> framed =
      make("initWithFrame:", RuntimeValue::dictionary(rect));
  ASSERT_NE(framed, nullptr);
  EXPECT_EQ(framed->frame(), (ui::Rect{{0, 0}, {100, 200}}));
  std::shared_ptr<DetectWindowTouch> decoded =
      make("initWithCoder:", RuntimeValue::dictionary(Dictionary{{"frame", rect}}));
  ASSERT_NE(decoded, nullptr);
  EXPECT_EQ(decoded->frame(), framed->frame());
  // An initWithCoder: archive without a frame key still gives an ok outcome, but the outcome holds
  // no object.
  EXPECT_EQ(make("initWithCoder:", RuntimeValue::dictionary(Dictionary{})), nullptr)
      << "an archive without a frame holds no window";
  // With a null scene, the window takes the main screen's 390 by 844 frame.
  std::shared_ptr<DetectWindowTouch> forScene = make("initWithWindowScene:", RuntimeValue::null());
  ASSERT_NE(forScene, nullptr);
  EXPECT_EQ(forScene->frame(), (ui::Rect{{0, 0}, {390, 844}})) << "the main screen";

  struct Tapped : ui::View {
    void tap() { ++taps; }
    int taps = 0;
  };
  auto view = std::make_shared<Tapped>();
  view->setFrame({{0, 0}, {50, 50}});
  view->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>(view, &Tapped::tap));
  framed->addSubview(view);
  // The C++ window is wrapped as a runtime receiver of the registered class, so sendEvent: goes
  // through the runtime's dispatch.
  platform::runtime::Instance<DetectWindowTouch> receiver(*windowClass, framed);
  // An x of 10 lands in the 50 by 50 view and an x of 60 lands beside it, so two events give one
  // tap.
  for (double x : {10, 60}) {
    EXPECT_TRUE(
        RuntimeClass::sendToObject(
            receiver, "sendEvent:", {RuntimeValue::dictionary(Dictionary{{"x", x}, {"y", 10}})})
            .ok());
  }
  EXPECT_EQ(view->taps, 1);
  // A text where a point dictionary is wanted is turned away with kArgumentKind.
  EXPECT_EQ(RuntimeClass::sendToObject(receiver, "sendEvent:", {RuntimeValue::text("tap")}).status,
            platform::runtime::Status::kArgumentKind);
}

}  // namespace
}  // namespace corvane::core
