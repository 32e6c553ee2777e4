#include "corvane/ui/graphics_context.h"

#include <algorithm>
#include <utility>

namespace corvane::ui {
namespace {

// Each thread draws into its own context, as a phone platform's drawing passes do.
thread_local GraphicsContext* currentContext = nullptr;

}  // namespace

GraphicsContext* GraphicsContext::current() { return currentContext; }

void GraphicsContext::clip(WindingRule rule) {
  clips_.push_back({std::exchange(path_, BezierPath()), rule});
}

bool GraphicsContext::isDrawable(Point point) const {
  return std::all_of(clips_.begin(), clips_.end(),
                     [point](const Clip& clip) { return clip.path.contains(point, clip.rule); });
}

CurrentGraphicsContext::CurrentGraphicsContext(GraphicsContext& context)
    : previous_(std::exchange(currentContext, &context)) {}

CurrentGraphicsContext::~CurrentGraphicsContext() { currentContext = previous_; }

}  // namespace corvane::ui
