#pragma once

#include <memory>
#include <mutex>

#include "corvane/export.h"
namespace corvane::ui {

class Window;

// The app as the user interface sees it: which window is key, and when the app becomes active. A
// desktop host calls becomeActive() from its toolkit's focus event; a headless host may never do.
// Safe from any thread.
class CORVANE_EXPORT Application {
 public:
  // The name of the notification that becomeActive() posts.
  static constexpr const char* didBecomeActiveNotification = "ApplicationDidBecomeActive";

  static Application& shared();

  // The key window, none while no live window is key.
  std::shared_ptr<Window> keyWindow() const;
  // Posts didBecomeActiveNotification to the default notification center.
  void becomeActive();

 private:
  friend class Window;
  friend void resetUserInterface();

  mutable std::mutex mutex_;
  std::weak_ptr<Window> keyWindow_;
};

}  // namespace corvane::ui
