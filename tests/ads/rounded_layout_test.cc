/*
 * Tests RoundedLayout when it is built directly, when it is decoded from a coder and when it is
 * made through the runtime class table. Each way of building it must turn on masksToBounds and
 * start with a zero corner radius. Drawing must clip the current graphics context to a rounded
 * rectangle of the bounds. Every drawing check installs a GraphicsContext for a scoped
 * CurrentGraphicsContext pass, calls draw, then probes a corner point and the centre with
 * isDrawable. Through the runtime, rectangles travel as dictionaries to makeInstance and
 * sendToObject.
 */
#include "ads/rounded_layout.h"

#include <gtest/gtest.h>

#include <memory>

#include "corvane/ui/graphics_context.h"
#include "platform/runtime/class_table.h"

namespace corvane {
namespace {

using platform::runtime::heldBy;
using platform::runtime::RuntimeClass;
using platform::runtime::RuntimeValue;
using ui::GraphicsContext;

// The frame is 100 by 50, so (1,1) lies inside it but outside a corner of radius 10, (50,25) is
// its centre and (150,25) lies outside it.
constexpr ui::Rect kFrame{{0, 0}, {100, 50}};

// The dictionary form of a rectangle, which the runtime's initWithFrame: and drawRect: take as
// their argument.
Dictionary rectDictionary(ui::Rect rect) {
  return Dictionary{{"x", rect.origin.x},
                    {"y", rect.origin.y},
                    {"width", rect.size.width},
                    {"height", rect.size.height}};
}

// What a drawing pass over the whole layout lets through: a corner point and the middle.
struct Drawn {
  bool corner;
  bool middle;
  // True when the context's path is empty after drawing, meaning the clip consumed the rounded
  // rectangle it added.
  bool pathUsedUp;
};
// The probes run inside the return statement, while the pass still makes the context current.
Drawn drawInPass(RoundedLayout& layout) {
  GraphicsContext context;
  ui::CurrentGraphicsContext pass(context);
  layout.draw(layout.bounds());
  return {context.isDrawable({1, 1}), context.isDrawable({50, 25}), context.path().isEmpty()};
}

TEST(RoundedLayout, BothInitialisersCutSublayersAtTheBoundsAndStartWithSharpCorners) {
  auto framed = std::make_shared<RoundedLayout>(kFrame);
  std::shared_ptr<RoundedLayout> decoded = RoundedLayout::create(ui::Coder{kFrame});
  ASSERT_NE(decoded, nullptr);
  // A coder that holds no frame gives no layout at all.
  EXPECT_EQ(RoundedLayout::create(ui::Coder{}), nullptr) << "an archive without a view";
  for (const std::shared_ptr<RoundedLayout>& layout : {framed, decoded}) {
    EXPECT_EQ(layout->frame(), kFrame);
    EXPECT_TRUE(layout->layer().masksToBounds());
    Drawn drawn = drawInPass(*layout);
    EXPECT_TRUE(drawn.corner) << "a corner radius of 0";
    EXPECT_TRUE(drawn.middle);
  }
}

TEST(RoundedLayout, DrawingClipsTheCurrentContextToTheRoundedRectangleOnly) {
  auto layout = std::make_shared<RoundedLayout>(kFrame);
  layout->setCornerRadius(10);
  Drawn drawn = drawInPass(*layout);
  EXPECT_FALSE(drawn.corner);
  EXPECT_TRUE(drawn.middle);
  EXPECT_TRUE(drawn.pathUsedUp);

  // The rectangle is added to whatever path the pass holds, and the clip keeps every point either
  // encloses: under the even-odd rule their overlap would be cut out.
  GraphicsContext context;
  // The path already holds the whole frame with square corners, so (1,1) stays drawable through
  // that rectangle even though the rounded one excludes it.
  context.addPath(ui::BezierPath::roundedRect(kFrame, 0));
  {
    ui::CurrentGraphicsContext pass(context);
    layout->draw(kFrame);
  }
  EXPECT_TRUE(context.isDrawable({50, 25}));
  EXPECT_TRUE(context.isDrawable({1, 1}));
  // A point outside both rectangles is clipped away.
  EXPECT_FALSE(context.isDrawable({150, 25}));

  // Without a current context nothing is drawn, so no context changes.
  GraphicsContext untouched;
  // The earlier pass has ended and untouched was never installed, so draw finds no current
  // context.
  ASSERT_EQ(GraphicsContext::current(), nullptr);
  layout->draw(kFrame);
  EXPECT_TRUE(untouched.isDrawable({1, 1}));
  EXPECT_TRUE(untouched.path().isEmpty());
}

TEST(RoundedLayout, InterfaceFilesAndDrawingPassesReachItThroughTheRuntime) {
  const RuntimeClass& layoutClass = *platform::runtime::ClassTable::shared().find("RoundedLayout");
  platform::runtime::Outcome framed = layoutClass.makeInstance(
      "initWithFrame:", {RuntimeValue::dictionary(rectDictionary(kFrame))});
  platform::runtime::Outcome decoded = layoutClass.makeInstance(
      "initWithCoder:", {RuntimeValue::dictionary(Dictionary{{"frame", rectDictionary(kFrame)}})});
  for (const platform::runtime::Outcome& made : {framed, decoded}) {
    ASSERT_TRUE(made.ok()) << made.message;
    ASSERT_NE(made.value.object(), nullptr);
    // heldBy gives back the C++ layout that the runtime object wraps.
    std::shared_ptr<RoundedLayout> layout = heldBy<RoundedLayout>(*made.value.object());
    ASSERT_NE(layout, nullptr);
    EXPECT_EQ(layout->frame(), kFrame);
    EXPECT_TRUE(layout->layer().masksToBounds());
  }
  // A null coder argument yields a null value rather than an object.
  EXPECT_TRUE(layoutClass.makeInstance("initWithCoder:", {RuntimeValue::null()}).value.isNull());

  // The object is kept so that drawRect: goes to the same instance whose radius is set directly on
  // the next line.
  platform::runtime::Object& object = **framed.value.object();
  heldBy<RoundedLayout>(*framed.value.object())->setCornerRadius(10);
  GraphicsContext context;
  {
    ui::CurrentGraphicsContext pass(context);
    platform::runtime::Outcome drawn = RuntimeClass::sendToObject(
        object, "drawRect:", {RuntimeValue::dictionary(rectDictionary(kFrame))});
    EXPECT_TRUE(drawn.ok()) << drawn.message;
  }
  EXPECT_FALSE(context.isDrawable({1, 1}));
  EXPECT_TRUE(context.isDrawable({50, 25}));
  // The runtime does not expose setCornerRadius:, so the radius can only be changed through the
  // C++ setter.
  EXPECT_EQ(RuntimeClass::sendToObject(object, "setCornerRadius:", {RuntimeValue::real(4)}).status,
            platform::runtime::Status::kUnknownSelector);
}

}  // namespace
}  // namespace corvane
