/*
 * Watches for screen changes. On each became-active notification it re-reads the top of the key
 * window's chain of presented controllers and compares it by identity with the controller last
 * stored. startObserving seeds that stored controller from the root controller and registers for
 * the notification. checkForScreenChange swaps in a new controller under the mutex and reports the
 * change outside it through trackScreenView.
 */
#include "core/screen/screen_change_observer.h"

#include <utility>

#include "core/screen/screen_view.h"
#include "corvane/ui/application.h"
#include "corvane/ui/notification_center.h"
#include "corvane/ui/window.h"

namespace corvane::core {
namespace {

constexpr const char* kUnknownScreen = "Unknown Screen";

}  // namespace

std::shared_ptr<ScreenChangeObserver> ScreenChangeObserver::create() {
  return std::shared_ptr<ScreenChangeObserver>(new ScreenChangeObserver());
}

bool ScreenChangeObserver::startObserving() {
  std::shared_ptr<ui::Window> keyWindow = ui::Application::shared().keyWindow();
  if (keyWindow == nullptr) return false;
  std::shared_ptr<ui::ViewController> root = keyWindow->rootViewController();
  {
    std::lock_guard lock(mutex_);
    // Swapping rather than assigning moves the old controller into root, so it is released at the
    // end of the scope, outside the lock.
    std::swap(currentViewController_, root);
  }  // a controller replaced here goes after the lock is released
  observeViewControllerChanges();
  return true;
}

void ScreenChangeObserver::observeViewControllerChanges() {
  ui::NotificationCenter::defaultCenter().addObserver(
      ui::Application::didBecomeActiveNotification,
      [weakSelf = weak_from_this()](const ui::Notification&) {
        if (std::shared_ptr<ScreenChangeObserver> observer = weakSelf.lock()) {
          observer->checkForScreenChange();
        }
      });
}

void ScreenChangeObserver::checkForScreenChange() {
  std::shared_ptr<ui::Window> keyWindow = ui::Application::shared().keyWindow();
  if (keyWindow == nullptr) return;
  std::shared_ptr<ui::ViewController> top = keyWindow->rootViewController();
  // Follows the presentations to the last one: a root A presenting B, which presents C, gives C.
  while (top != nullptr && top->presentedViewController() != nullptr) {
    top = top->presentedViewController();
  }
  std::shared_ptr<ui::ViewController> previous;
  {
    std::lock_guard lock(mutex_);
    // The same object, or still no controller at all, is no change of screen.
    if (top == currentViewController_) return;
    // The replaced controller is moved into previous, so it is released after the lock, as in
    // startObserving.
    previous = std::exchange(currentViewController_, top);
  }
  screenChanged(top);
}

void ScreenChangeObserver::screenChanged(const std::shared_ptr<ui::ViewController>& controller) {
  // With no controller the screen is reported under kUnknownScreen; otherwise the controller's
  // description is used as the name.
  trackScreenView(controller != nullptr ? controller->description() : kUnknownScreen);
}

}  // namespace corvane::core
