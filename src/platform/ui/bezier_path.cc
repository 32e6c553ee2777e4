/*
 * Tests points against paths made of rounded rectangles. roundedRect builds a one-figure path with
 * its radius clamped to fit, and append concatenates the figures of two paths. contains counts how
 * many figures hold the point and reads that count by the winding rule.
 */
#include "corvane/ui/bezier_path.h"

#include <algorithm>
#include <cmath>

namespace corvane::ui {

bool RoundedRect::contains(Point point) const {
  if (!rect.contains(point)) return false;
  // Inside one of the corner squares, the point must also lie within that corner's circle.
  double left = rect.origin.x + cornerRadius;
  double right = rect.origin.x + rect.size.width - cornerRadius;
  double top = rect.origin.y + cornerRadius;
  double bottom = rect.origin.y + rect.size.height - cornerRadius;
  // The point is clamped into the rectangle inset by the radius; e.g. for rect (0,0,100,50) with
  // radius 25, point (2,2) clamps to (25,25), which is about 32.5 away, so the point is outside.
  double centreX = std::clamp(point.x, left, right);
  double centreY = std::clamp(point.y, top, bottom);
  return std::hypot(point.x - centreX, point.y - centreY) <= cornerRadius;
}

BezierPath BezierPath::roundedRect(Rect rect, double cornerRadius) {
  // Capping the radius at half the smaller side keeps left <= right and top <= bottom in contains,
  // which std::clamp requires; a negative radius becomes 0.
  double largest = std::min(std::abs(rect.size.width), std::abs(rect.size.height)) / 2;
  BezierPath path;
  path.figures_.push_back({rect, std::clamp(cornerRadius, 0.0, largest)});
  return path;
}

void BezierPath::append(const BezierPath& other) {
  figures_.insert(figures_.end(), other.figures_.begin(), other.figures_.end());
}

bool BezierPath::contains(Point point, WindingRule rule) const {
  auto winding =
      std::count_if(figures_.begin(), figures_.end(),
                    [point](const RoundedRect& figure) { return figure.contains(point); });
  // Two overlapping figures that both hold the point give a count of 2: inside under nonZero,
  // outside under even-odd.
  return rule == WindingRule::nonZero ? winding != 0 : winding % 2 == 1;
}

}  // namespace corvane::ui
