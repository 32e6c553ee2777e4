#pragma once

#include <memory>

#include "corvane/export.h"
#include "corvane/ui/geometry.h"
#include "corvane/ui/view.h"
#include "corvane/ui/view_controller.h"

namespace corvane::ui {

// A touch the window receives: a tap at a point of the window.
struct Event {
  Point location;
};

// The top of a view hierarchy: it shows its root view controller's view over its whole bounds
// and hands the events it receives to its views.
class CORVANE_EXPORT Window : public View {
 public:
  using View::View;

  std::shared_ptr<ViewController> rootViewController() const { return rootViewController_; }
  // Shows the controller's view in place of the former root's.
  void setRootViewController(std::shared_ptr<ViewController> controller);

  // Makes this the application's key window (the application holds it weakly).
  void makeKeyAndVisible();
  bool isKeyWindow() const;
  // This window stops being the key window; there is then none.
  void resignKeyWindow();

  // Dispatches the event: the view under the touch, or the nearest of its superviews that has a
  // tap gesture recogniser, has its recognisers fire. A touch outside the window is dropped.
  virtual void sendEvent(const Event& event);

 private:
  std::shared_ptr<ViewController> rootViewController_;
};

}  // namespace corvane::ui
