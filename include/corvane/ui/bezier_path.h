#pragma once

#include <vector>

#include "corvane/export.h"
#include "corvane/ui/geometry.h"

namespace corvane::ui {

// Which points a path that crosses itself encloses: those it winds around at all (non-zero), or
// those it winds around an odd number of times (even-odd).
enum class WindingRule { nonZero, evenOdd };

// A rectangle whose corners are quarter circles of the radius; a radius of 0 leaves them sharp.
struct CORVANE_EXPORT RoundedRect {
  Rect rect;
  double cornerRadius = 0;

  // Whether the point lies inside; the right and bottom edges are outside, as for a rectangle.
  bool contains(Point point) const;
  friend bool operator==(const RoundedRect&, const RoundedRect&) = default;
};

// A path as the views draw with it: closed figures, each a rectangle with rounded corners, all
// running the same way round. A new path is empty.
class CORVANE_EXPORT BezierPath {
 public:
  BezierPath() = default;
  // The rectangle with rounded corners; the radius is kept between 0 and half the shorter side.
  static BezierPath roundedRect(Rect rect, double cornerRadius);

  bool isEmpty() const { return figures_.empty(); }
  const std::vector<RoundedRect>& figures() const { return figures_; }
  // Adds the other path's figures to this one's.
  void append(const BezierPath& other);
  // Whether the area the path encloses under the rule holds the point. Every figure runs the same
  // way, so a point's winding number is the count of figures around it.
  bool contains(Point point, WindingRule rule) const;

 private:
  std::vector<RoundedRect> figures_;
};

}  // namespace corvane::ui
