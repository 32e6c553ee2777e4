/*
 * Checks hit testing of Bézier paths and the clip state of a graphics context. Rounded rectangles
 * are probed point by point under both winding rules. Two overlapping figures show where those
 * rules differ. Successive clips are shown to intersect the drawable area and to consume the
 * current path. The current-context guard is shown to nest, to restore the previous context when
 * its scope ends, and to be seen only on the thread that set it.
 */
#include <gtest/gtest.h>

#include <thread>

#include "corvane/ui/bezier_path.h"
#include "corvane/ui/graphics_context.h"

namespace corvane::ui {
namespace {

// A single rounded rectangle never overlaps itself, so every case must give the same answer under
// nonZero and evenOdd.
TEST(BezierPath, ARoundedRectangleLeavesOutItsCornersBeyondTheRadius) {
  struct Case {
    const char* name;
    double radius;
    Point point;
    bool inside;
  };
  // The rectangle spans x 10 to 110 and y 20 to 60, so its shorter side is 40 and the largest
  // usable radius is 20.
  const Rect rect{{10, 20}, {100, 40}};
  for (const Case& test : {
           // With radius 8 the top-left arc is centred at (18, 28). (10.5, 20.5) lies about 10.6
           // from that centre and falls outside, while (13, 23) lies about 7.1 away and falls
           // inside. The left edge counts as inside and x = 110 as outside. In the capsule the arc
           // centre is (30, 40), and (12, 25) lies about 23.4 away, beyond 20. A negative radius
           // acts here like a sharp corner.
           Case{"the middle", 8, {60, 40}, true},
           Case{"a sharp corner", 0, {10, 20}, true},
           Case{"a rounded corner's tip", 8, {10.5, 20.5}, false},
           Case{"inside the corner's circle", 8, {13, 23}, true},
           Case{"an edge beside the corner", 8, {18, 20}, true},
           Case{"the right edge", 8, {110, 40}, false},
           Case{"outside", 8, {5, 40}, false},
           // A radius larger than half the shorter side is cut down to 20.
           Case{"the ends of a capsule", 500, {12, 25}, false},
           Case{"the middle of a capsule", 500, {60, 21}, true},
           Case{"a negative radius", -5, {10, 20}, true},
       }) {
    SCOPED_TRACE(test.name);
    BezierPath path = BezierPath::roundedRect(rect, test.radius);
    EXPECT_EQ(path.contains(test.point, WindingRule::nonZero), test.inside);
    EXPECT_EQ(path.contains(test.point, WindingRule::evenOdd), test.inside);
  }
  // The clamped radius is stored on the figure, so figures() reports 20 rather than the 500 that
  // was asked for.
  EXPECT_EQ(BezierPath::roundedRect(rect, 500).figures()[0].cornerRadius, 20);
  // An empty path reports itself empty and contains no point.
  EXPECT_TRUE(BezierPath().isEmpty());
  EXPECT_FALSE(BezierPath().contains({0, 0}, WindingRule::nonZero));
}

// The squares share x 10 to 20. (15, 5) is wound twice, so nonZero fills it and evenOdd cancels
// it. (5, 5) is wound once and is inside under either rule.
TEST(BezierPath, OverlappingFiguresAreOneAreaUnderNonZeroAndCancelUnderEvenOdd) {
  BezierPath path = BezierPath::roundedRect({{0, 0}, {20, 20}}, 0);
  path.append(BezierPath::roundedRect({{10, 0}, {20, 20}}, 0));
  EXPECT_TRUE(path.contains({15, 5}, WindingRule::nonZero));
  EXPECT_FALSE(path.contains({15, 5}, WindingRule::evenOdd));
  EXPECT_TRUE(path.contains({5, 5}, WindingRule::evenOdd));
}

// Each clip intersects the drawable area with the current path and then empties that path, so a
// second clip with nothing added removes everything.
TEST(GraphicsContext, EachClipNarrowsTheDrawableAreaAndUsesUpThePath) {
  GraphicsContext context;
  EXPECT_TRUE(context.isDrawable({-1000, 1000})) << "no clip yet";
  context.addPath(BezierPath::roundedRect({{0, 0}, {100, 100}}, 0));
  context.clip(WindingRule::nonZero);
  EXPECT_TRUE(context.path().isEmpty());
  context.addPath(BezierPath::roundedRect({{50, 0}, {100, 100}}, 0));
  context.clip(WindingRule::nonZero);
  EXPECT_TRUE(context.isDrawable({75, 50}));
  EXPECT_FALSE(context.isDrawable({25, 50}));
  EXPECT_FALSE(context.isDrawable({125, 50}));
  context.clip(WindingRule::nonZero);  // an empty path encloses nothing
  EXPECT_FALSE(context.isDrawable({75, 50}));
}

// The guard installs its context for its own lifetime and puts back whatever was current before,
// so nested passes unwind in order.
TEST(GraphicsContext, ADrawingPassMakesItsContextCurrentOnItsOwnThreadOnly) {
  EXPECT_EQ(GraphicsContext::current(), nullptr);
  GraphicsContext outer;
  GraphicsContext inner;
  {
    CurrentGraphicsContext outerPass(outer);
    EXPECT_EQ(GraphicsContext::current(), &outer);
    {
      CurrentGraphicsContext innerPass(inner);
      EXPECT_EQ(GraphicsContext::current(), &inner);
    }
    EXPECT_EQ(GraphicsContext::current(), &outer);
    GraphicsContext* elsewhere = &outer;
    // The context is current only on the thread that set it: a fresh thread sees null even while
    // outerPass is alive.
    std::thread([&] { elsewhere = GraphicsContext::current(); }).join();
    EXPECT_EQ(elsewhere, nullptr);
  }
  EXPECT_EQ(GraphicsContext::current(), nullptr);
}

}  // namespace
}  // namespace corvane::ui
