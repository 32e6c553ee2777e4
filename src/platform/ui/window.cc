/*
 * Handles window behaviour. The root controller's view fills the window. The application's key
 * window is held weakly under the application's mutex. Events go to the gesture recognisers of the
 * nearest view under the touch that has any.
 */
#include "corvane/ui/window.h"

#include <utility>

#include "corvane/ui/application.h"

namespace corvane::ui {

void Window::setRootViewController(std::shared_ptr<ViewController> controller) {
  // The old root view is removed only if it was loaded; it is not loaded just to be removed.
  if (rootViewController_ != nullptr && rootViewController_->isViewLoaded()) {
    rootViewController_->view()->removeFromSuperview();
  }
  rootViewController_ = std::move(controller);
  if (rootViewController_ == nullptr) return;
  const std::shared_ptr<View>& rootView = rootViewController_->view();
  rootView->setFrame(bounds());
  rootView->setAutoresizingMask(AutoresizingMask::flexibleWidth | AutoresizingMask::flexibleHeight);
  addSubview(rootView);
}

void Window::makeKeyAndVisible() {
  Application& application = Application::shared();
  std::lock_guard lock(application.mutex_);
  application.keyWindow_ = sharedSelf<Window>();
}

bool Window::isKeyWindow() const { return Application::shared().keyWindow().get() == this; }

void Window::resignKeyWindow() {
  Application& application = Application::shared();
  std::lock_guard lock(application.mutex_);
  // If another window is key, it is left alone.
  if (application.keyWindow_.lock().get() == this) application.keyWindow_.reset();
}

void Window::sendEvent(const Event& event) {
  for (std::shared_ptr<View> view = hitTest(event.location); view != nullptr;
       view = view->superview()) {
    if (view->gestureRecognizers().empty()) continue;
    // A recogniser's action may change the hierarchy: fire from a copy.
    std::vector<std::shared_ptr<TapGestureRecognizer>> recognizers = view->gestureRecognizers();
    for (const std::shared_ptr<TapGestureRecognizer>& recognizer : recognizers) {
      recognizer->recognize();
    }
    // Only the first view with recognisers gets the event; the views further up see nothing.
    return;
  }
}

}  // namespace corvane::ui
