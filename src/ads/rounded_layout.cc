/*
 * A view that clips its drawing to a rounded rectangle of radius cornerRadius_ and masks its layer
 * to its bounds. create builds one from a decoded frame, and draw clips the current context before
 * the base view draws.
 */
#include "ads/rounded_layout.h"

#include "corvane/ui/graphics_context.h"

namespace corvane {

RoundedLayout::RoundedLayout(ui::Rect frame) : ui::View(frame) { layer().setMasksToBounds(true); }

std::shared_ptr<RoundedLayout> RoundedLayout::create(const ui::Coder& coder) {
  if (!coder.frame) return nullptr;
  return std::make_shared<RoundedLayout>(*coder.frame);
}

void RoundedLayout::draw(ui::Rect rect) {
  ui::BezierPath path = ui::BezierPath::roundedRect(rect, cornerRadius_);
  ui::GraphicsContext* context = ui::GraphicsContext::current();
  if (context == nullptr) return;
  context->addPath(path);
  context->clip(ui::WindingRule::nonZero);
  ui::View::draw(rect);
}

}  // namespace corvane
