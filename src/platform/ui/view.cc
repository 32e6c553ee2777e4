/*
 * Implements the view tree. Each view owns its subviews by shared pointer and points back to its
 * superview by a raw pointer, which is cleared on removal or on the parent's destruction. Size
 * changes pass through setFrame to flexible subviews. layoutIfNeeded applies a view's self-only
 * size constraints and then lays out the subtree. hitTest walks from front to back to find the
 * deepest view under a point.
 */
#include "corvane/ui/view.h"

#include <algorithm>

#include "corvane/ui/view_controller.h"
#include "platform/device/device.h"
#include "platform/platform.h"

namespace corvane::ui {

Rect mainScreenBounds() {
  platform::Rect screen = platform::current().device().nativeScreenBounds();
  return {{0, 0}, {screen.width, screen.height}};
}

View::~View() {
  // Subviews may outlive this view through other owners; clearing their back-pointer keeps it from
  // dangling.
  for (const std::shared_ptr<View>& subview : subviews_) subview->superview_ = nullptr;
}

void View::setFrame(Rect frame) {
  Size oldSize = frame_.size;
  frame_ = frame;
  // A move that keeps the size neither resizes subviews nor marks layout.
  if (oldSize == frame.size) return;
  resizeSubviews(oldSize);
  setNeedsLayout();
}

void View::resizeSubviews(Size oldSize) {
  double widthChange = frame_.size.width - oldSize.width;
  double heightChange = frame_.size.height - oldSize.height;
  for (const std::shared_ptr<View>& subview : subviews_) {
    Rect frame = subview->frame_;
    if (subview->autoresizingMask_ & AutoresizingMask::flexibleWidth) {
      // E.g. a parent going from 100 to 160 wide turns a flexible 80-wide subview into 140;
      // shrinking the parent by 90 instead takes the subview to 0, not -10.
      frame.size.width = std::max(0.0, frame.size.width + widthChange);
    }
    if (subview->autoresizingMask_ & AutoresizingMask::flexibleHeight) {
      frame.size.height = std::max(0.0, frame.size.height + heightChange);
    }
    subview->setFrame(frame);
  }
}

std::shared_ptr<View> View::superview() const {
  return superview_ == nullptr ? nullptr : superview_->sharedSelf<View>();
}

void View::addSubview(const std::shared_ptr<View>& view) {
  if (view == nullptr || view.get() == this) return;
  std::shared_ptr<View> keepAlive = view;  // the former superview may hold the last reference
  view->removeFromSuperview();
  view->superview_ = this;
  // Re-adding a view to the same superview moves it to the end, which is the front for hitTest.
  subviews_.push_back(view);
  setNeedsLayout();
}

void View::removeFromSuperview() {
  if (superview_ == nullptr) return;
  std::vector<std::shared_ptr<View>>& siblings = superview_->subviews_;
  std::erase_if(siblings,
                [this](const std::shared_ptr<View>& sibling) { return sibling.get() == this; });
  superview_ = nullptr;
}

void View::addConstraint(std::shared_ptr<LayoutConstraint> constraint) {
  if (constraint == nullptr) return;
  constraints_.push_back(std::move(constraint));
  setNeedsLayout();
}

void View::layoutIfNeeded() {
  if (needsLayout_) {
    // The size constraints this view holds on itself alone fix its size.
    Rect frame = frame_;
    for (const std::shared_ptr<LayoutConstraint>& constraint : constraints_) {
      // Only constraints with this view as the first item and no second item count; a later width
      // or height constraint overrides an earlier one.
      if (constraint->firstItem().get() != this || constraint->secondItem() != nullptr) continue;
      if (constraint->firstAttribute() == LayoutAttribute::width) {
        frame.size.width = constraint->constant();
      } else if (constraint->firstAttribute() == LayoutAttribute::height) {
        frame.size.height = constraint->constant();
      }
    }
    setFrame(frame);
    // Cleared after setFrame, because setFrame marks layout again whenever the size changes.
    needsLayout_ = false;
    layoutSubviews();
  }
  // A subview's layout may add or remove subviews: walk a copy.
  std::vector<std::shared_ptr<View>> subviews = subviews_;
  for (const std::shared_ptr<View>& subview : subviews) subview->layoutIfNeeded();
}

void View::addGestureRecognizer(std::shared_ptr<TapGestureRecognizer> recognizer) {
  if (recognizer != nullptr) gestureRecognizers_.push_back(std::move(recognizer));
}

std::shared_ptr<View> View::hitTest(Point point) {
  if (!bounds().contains(point)) return nullptr;
  // The last-added subviews are searched first, with the point shifted into each subview's
  // coordinates by that subview's frame origin.
  for (auto subview = subviews_.rbegin(); subview != subviews_.rend(); ++subview) {
    Point inSubview{point.x - (*subview)->frame_.origin.x, point.y - (*subview)->frame_.origin.y};
    if (std::shared_ptr<View> hit = (*subview)->hitTest(inSubview)) return hit;
  }
  return sharedSelf<View>();
}

std::shared_ptr<Responder> View::nextResponder() const {
  if (std::shared_ptr<ViewController> controller = viewController_.lock()) return controller;
  return superview();
}

}  // namespace corvane::ui
