/*
 * Manages a controller's lazily loaded view and its links to other controllers. The controller
 * owns its presented and child controllers and holds weak links back to its presenter and parent.
 * nextResponder follows those links when the view has no superview.
 */
#include "corvane/ui/view_controller.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <typeinfo>

#include "base/type_name.h"

namespace corvane::ui {

const std::shared_ptr<View>& ViewController::view() {
  if (view_ == nullptr) {
    loadView();
    // A loadView override that sets no view still ends with a plain full-screen view before
    // viewDidLoad runs.
    if (view_ == nullptr) setView(std::make_shared<View>(mainScreenBounds()));
    viewDidLoad();
  }
  return view_;
}

void ViewController::loadView() { setView(std::make_shared<View>(mainScreenBounds())); }

void ViewController::setView(std::shared_ptr<View> view) {
  // Clears the old view's weak back-link so that its nextResponder no longer reaches this
  // controller.
  if (view_ != nullptr) view_->viewController_.reset();
  view_ = std::move(view);
  if (view_ != nullptr) view_->viewController_ = sharedSelf<ViewController>();
}

std::string ViewController::description() const {
  char address[32];
  // Produces text like <TypeName: address>, using the dynamic type's demangled name and the
  // address as %p prints it.
  std::snprintf(address, sizeof address, "%p", static_cast<const void*>(this));
  // Appended piece by piece: GCC 12 mistakes "literal" + std::string for an overlapping copy.
  std::string text = "<";
  text.append(demangled(typeid(*this).name())).append(": ").append(address).append(">");
  return text;
}

void ViewController::present(const std::shared_ptr<ViewController>& controller) {
  // Only one presented controller is allowed at a time; a second present is ignored until dismiss.
  if (controller == nullptr || presented_ != nullptr) return;
  presented_ = controller;
  controller->presenting_ = sharedSelf<ViewController>();
}

void ViewController::dismiss() {
  if (presented_ != nullptr) {
    presented_->presenting_.reset();
    presented_.reset();
  } else if (std::shared_ptr<ViewController> presenter = presenting_.lock()) {
    presenter->dismiss();
  }
}

void ViewController::addChildViewController(const std::shared_ptr<ViewController>& child) {
  if (child == nullptr || child.get() == this) return;
  // The former parent's list may hold the last reference, which removeFromParentViewController
  // would otherwise release mid-call.
  std::shared_ptr<ViewController> keepAlive = child;
  child->removeFromParentViewController();
  child->parent_ = sharedSelf<ViewController>();
  children_.push_back(child);
}

void ViewController::removeFromParentViewController() {
  std::shared_ptr<ViewController> parent = parent_.lock();
  parent_.reset();
  if (parent == nullptr) return;
  std::erase_if(parent->children_, [this](const std::shared_ptr<ViewController>& child) {
    return child.get() == this;
  });
}

std::shared_ptr<Responder> ViewController::nextResponder() const {
  if (view_ != nullptr) {
    if (std::shared_ptr<View> superview = view_->superview()) return superview;
  }
  if (std::shared_ptr<ViewController> parent = parent_.lock()) return parent;
  return presenting_.lock();
}

}  // namespace corvane::ui
