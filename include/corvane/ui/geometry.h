#pragma once

namespace corvane::ui {

// Points in a view's own coordinate space; the origin is the top-left corner.
struct Point {
  double x = 0;
  double y = 0;
  friend bool operator==(const Point&, const Point&) = default;
};

struct Size {
  double width = 0;
  double height = 0;
  friend bool operator==(const Size&, const Size&) = default;
};

struct Rect {
  Point origin;
  Size size;

  // Whether the point lies inside; the right and bottom edges are outside.
  bool contains(Point point) const {
    return point.x >= origin.x && point.y >= origin.y && point.x < origin.x + size.width &&
           point.y < origin.y + size.height;
  }
  friend bool operator==(const Rect&, const Rect&) = default;
};

// A colour in the sRGB space, each component from 0 to 1.
struct Color {
  double red = 0;
  double green = 0;
  double blue = 0;
  double alpha = 0;

  static constexpr Color white() { return {1, 1, 1, 1}; }
  static constexpr Color clear() { return {0, 0, 0, 0}; }
  friend bool operator==(const Color&, const Color&) = default;
};

}  // namespace corvane::ui
