#pragma once

#include <memory>
#include <mutex>

#include "corvane/ui/view_controller.h"

namespace corvane::core {

// Tracks the app's screen automatically: each time the app becomes active it looks at the
// top-most view controller of the key window and tracks "qvt_mmp_screen_view" when that is another
// object than the one seen last. The last controller seen is held (strongly) until replaced.
//
// Start-up creates one and starts it; it keeps the observer for the rest of the process. The
// notification registration holds the observer only weakly and is never removed.
class ScreenChangeObserver : public std::enable_shared_from_this<ScreenChangeObserver> {
 public:
  // A new observer with no current view controller.
  static std::shared_ptr<ScreenChangeObserver> create();

  // With a key window: takes its root view controller as the current one and checks for a
  // change of screen at every became-active notification, on the main queue. Without a key
  // window it does nothing, and the observer never tracks anything. True when it observes.
  bool startObserving();

 private:
  ScreenChangeObserver() = default;

  void observeViewControllerChanges();
  void checkForScreenChange();
  void screenChanged(const std::shared_ptr<ui::ViewController>& controller);

  // Set by startObserving on the start-up thread and by the checks on the main queue.
  std::mutex mutex_;
  std::shared_ptr<ui::ViewController> currentViewController_;
};

}  // namespace corvane::core
