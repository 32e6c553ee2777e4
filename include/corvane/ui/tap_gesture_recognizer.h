#pragma once

#include <functional>
#include <memory>

#include "corvane/export.h"
namespace corvane::ui {

// Recognises a tap on the view it is attached to and sends its action to its target. The target
// is held weakly: once it is gone, a tap does nothing.
class CORVANE_EXPORT TapGestureRecognizer {
 public:
  template <class Target>
  TapGestureRecognizer(const std::shared_ptr<Target>& target, void (Target::*action)())
      : action_([weakTarget = std::weak_ptr<Target>(target), action] {
          if (std::shared_ptr<Target> strongTarget = weakTarget.lock()) {
            ((*strongTarget).*action)();
          }
        }) {}

  // Sends the action, as a recognised tap does.
  void recognize() const { action_(); }

 private:
  std::function<void()> action_;
};

}  // namespace corvane::ui
