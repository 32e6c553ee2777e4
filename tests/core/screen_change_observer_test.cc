#include "core/screen/screen_change_observer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "corvane/detect_window_touch.h"
#include "corvane/ui/application.h"
#include "corvane/ui/window.h"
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

class CheckoutScreen : public ViewController {};

class ScreenChangeObserverTest : public testing::Test {
 protected:
  // The app becomes active and the main queue runs the check; the screen names it tracked.
  std::vector<std::string> becomeActive() {
    test::StoredEvents events;
    Application::shared().becomeActive();
    platform.time.runMainQueue();
    std::vector<std::string> names;
    for (const Dictionary& data : events.newData(kScreenView)) {
      const Value* name = data.find("screen_name");
      names.push_back(name != nullptr && name->text() != nullptr ? *name->text() : "?");
    }
    return names;
  }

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
  modal->present(overModal);
  EXPECT_EQ(becomeActive(), Names{overModal->description()});
  EXPECT_EQ(becomeActive(), Names{});  // the same object again

  modal->dismiss();
  EXPECT_EQ(becomeActive(), Names{modal->description()});

  // Another instance of the same class is another screen.
  auto sameClass = std::make_shared<CheckoutScreen>();
  window->setRootViewController(sameClass);
  EXPECT_EQ(becomeActive(), Names{sameClass->description()});
  EXPECT_NE(sameClass->description(), root->description());
}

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

  window->resignKeyWindow();
  auto modal = std::make_shared<ViewController>();
  root->present(modal);
  EXPECT_EQ(becomeActive(), Names{});
  window->makeKeyAndVisible();
  EXPECT_EQ(becomeActive(), Names{modal->description()});  // the check found nothing changed

  window->setRootViewController(nullptr);
  EXPECT_EQ(becomeActive(), Names{"Unknown Screen"});
  EXPECT_EQ(becomeActive(), Names{});
  window->setRootViewController(root);
  EXPECT_EQ(becomeActive(), Names{modal->description()});
}

TEST_F(ScreenChangeObserverTest, NeverTracksWhenStartedWithoutAKeyWindowOrOnceReleased) {
  window->setRootViewController(root);
  auto idle = start();  // no key window yet
  window->makeKeyAndVisible();
  root->present(std::make_shared<ViewController>());
  EXPECT_EQ(becomeActive(), Names{});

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
  Application::shared().becomeActive();
  Application::shared().becomeActive();
  EXPECT_TRUE(events.newData(kScreenView).empty());
  platform.time.runMainQueue();
  EXPECT_EQ(events.newData(kScreenView).size(), 1u);
}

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
  std::shared_ptr<Window> asWindow = window;
  asWindow->sendEvent({{10, 10}});
  asWindow->sendEvent({{60, 60}});
  EXPECT_EQ(view->taps, 1);
}

}  // namespace
}  // namespace corvane::core
