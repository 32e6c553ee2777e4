#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "corvane/export.h"
#include "corvane/ui/geometry.h"
#include "corvane/ui/layer.h"
#include "corvane/ui/layout_constraint.h"
#include "corvane/ui/responder.h"
#include "corvane/ui/tap_gesture_recognizer.h"

namespace corvane::ui {

class ViewController;

// The main screen's bounds, where a view controller's view and a window made for the app's scene
// start: the size of the screen the host declared, zero when it declared none.
CORVANE_EXPORT Rect mainScreenBounds();

// How a view follows a change of its superview's size: the flexible dimensions grow and shrink by
// the superview's change; margins are kept.
struct AutoresizingMask {
  static constexpr unsigned none = 0;
  static constexpr unsigned flexibleLeftMargin = 1 << 0;
  static constexpr unsigned flexibleWidth = 1 << 1;
  static constexpr unsigned flexibleRightMargin = 1 << 2;
  static constexpr unsigned flexibleTopMargin = 1 << 3;
  static constexpr unsigned flexibleHeight = 1 << 4;
  static constexpr unsigned flexibleBottomMargin = 1 << 5;
};

// A rectangle of the user interface with subviews. Its frame is in its superview's coordinates,
// its bounds in its own (always at the origin here: nothing scrolls). Layout is lazy: a change
// marks the view as needing layout, and layoutIfNeeded() then applies the size constraints the
// view holds on itself and calls layoutSubviews(), which subclasses override to place their
// subviews.
class CORVANE_EXPORT View : public Responder {
 public:
  explicit View(Rect frame = {}) : frame_(frame) {}
  // Subviews that outlive the view are left without a superview.
  ~View() override;
  View(const View&) = delete;
  View& operator=(const View&) = delete;

  Rect frame() const { return frame_; }
  // A new size also resizes the subviews by their autoresizing masks and marks the view as
  // needing layout.
  void setFrame(Rect frame);
  Rect bounds() const { return {{0, 0}, frame_.size}; }

  // Absent: no background is drawn.
  std::optional<Color> backgroundColor() const { return backgroundColor_; }
  void setBackgroundColor(std::optional<Color> color) { backgroundColor_ = color; }

  // Subviews in drawing order: the last one is on top.
  const std::vector<std::shared_ptr<View>>& subviews() const { return subviews_; }
  std::shared_ptr<View> superview() const;
  // Adds the view on top of the others, taking it from its former superview.
  void addSubview(const std::shared_ptr<View>& view);
  void removeFromSuperview();

  unsigned autoresizingMask() const { return autoresizingMask_; }
  void setAutoresizingMask(unsigned mask) { autoresizingMask_ = mask; }
  bool translatesAutoresizingMaskIntoConstraints() const { return translatesAutoresizingMask_; }
  void setTranslatesAutoresizingMaskIntoConstraints(bool translates) {
    translatesAutoresizingMask_ = translates;
  }

  // The constraints this view holds (not those of its superview that mention it).
  const std::vector<std::shared_ptr<LayoutConstraint>>& constraints() const { return constraints_; }
  void addConstraint(std::shared_ptr<LayoutConstraint> constraint);

  bool needsLayout() const { return needsLayout_; }
  void setNeedsLayout() { needsLayout_ = true; }
  // Lays out this view when it needs it, then its subviews that need it.
  void layoutIfNeeded();
  // Places the subviews; the base does nothing.
  virtual void layoutSubviews() {}

  Layer& layer() { return layer_; }
  const Layer& layer() const { return layer_; }

  // Draws the view's content within the rectangle (in the view's coordinates) into the current
  // graphics context; the base draws nothing.
  virtual void draw(Rect /*rect*/) {}

  const std::vector<std::shared_ptr<TapGestureRecognizer>>& gestureRecognizers() const {
    return gestureRecognizers_;
  }
  void addGestureRecognizer(std::shared_ptr<TapGestureRecognizer> recognizer);

  // The deepest view at the point (in this view's coordinates) that takes touches: the topmost
  // subview containing it, recursively, else this view; none when the point lies outside.
  std::shared_ptr<View> hitTest(Point point);

  // The view controller whose view this is, else the superview.
  std::shared_ptr<Responder> nextResponder() const override;

 private:
  friend class ViewController;

  void resizeSubviews(Size oldSize);

  Rect frame_;
  std::optional<Color> backgroundColor_;
  std::vector<std::shared_ptr<View>> subviews_;
  View* superview_ = nullptr;  // cleared by the superview before it goes
  std::weak_ptr<ViewController> viewController_;
  unsigned autoresizingMask_ = AutoresizingMask::none;
  bool translatesAutoresizingMask_ = true;
  std::vector<std::shared_ptr<LayoutConstraint>> constraints_;
  std::vector<std::shared_ptr<TapGestureRecognizer>> gestureRecognizers_;
  bool needsLayout_ = true;
  Layer layer_;
};

// A view whose content may be larger than itself.
class CORVANE_EXPORT ScrollView : public View {
 public:
  using View::View;

  Size contentSize() const { return contentSize_; }
  void setContentSize(Size size) { contentSize_ = size; }
  bool isScrollEnabled() const { return scrollEnabled_; }
  void setScrollEnabled(bool enabled) { scrollEnabled_ = enabled; }

 private:
  Size contentSize_;
  bool scrollEnabled_ = true;
};

}  // namespace corvane::ui
