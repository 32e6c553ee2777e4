#pragma once

#include <memory>
#include <utility>

#include "corvane/export.h"
namespace corvane::ui {

class View;

enum class LayoutAttribute {
  notAnAttribute,
  left,
  right,
  top,
  bottom,
  leading,
  trailing,
  width,
  height,
  centerX,
  centerY,
};

// A relation "first.attribute = second.attribute × multiplier + constant". A constraint without a
// second item fixes the first item's attribute to the constant. Items are held weakly; the view a
// constraint is added to holds the constraint.
class CORVANE_EXPORT LayoutConstraint {
 public:
  LayoutConstraint(std::weak_ptr<View> firstItem, LayoutAttribute firstAttribute, double constant,
                   std::weak_ptr<View> secondItem = {},
                   LayoutAttribute secondAttribute = LayoutAttribute::notAnAttribute,
                   double multiplier = 1)
      : firstItem_(std::move(firstItem)),
        secondItem_(std::move(secondItem)),
        firstAttribute_(firstAttribute),
        secondAttribute_(secondAttribute),
        multiplier_(multiplier),
        constant_(constant) {}

  std::shared_ptr<View> firstItem() const { return firstItem_.lock(); }
  std::shared_ptr<View> secondItem() const { return secondItem_.lock(); }
  LayoutAttribute firstAttribute() const { return firstAttribute_; }
  LayoutAttribute secondAttribute() const { return secondAttribute_; }
  double multiplier() const { return multiplier_; }
  double constant() const { return constant_; }
  void setConstant(double constant) { constant_ = constant; }

 private:
  std::weak_ptr<View> firstItem_;
  std::weak_ptr<View> secondItem_;
  LayoutAttribute firstAttribute_;
  LayoutAttribute secondAttribute_;
  double multiplier_;
  double constant_;
};

}  // namespace corvane::ui
