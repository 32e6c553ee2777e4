#pragma once

#include <optional>

#include "corvane/ui/coder.h"
#include "corvane/ui/geometry.h"
#include "corvane/ui/window.h"
#include "corvane/value.h"

namespace corvane::platform::runtime {

// How values of the user interface cross the runtime, as dictionaries of numbers:
// - a rectangle: {"x", "y", "width", "height"};
// - an archived view: {"frame": rectangle}; without a frame it decodes to no view;
// - a touch event: {"x", "y"}, where the window is touched.
// A member that is missing or not a number counts as 0; an absent dictionary is all zeros (an
// archive without a frame).
ui::Rect rectFrom(const std::optional<Dictionary>& dictionary);
ui::Coder coderFrom(const std::optional<Dictionary>& dictionary);
ui::Event eventFrom(const std::optional<Dictionary>& dictionary);

}  // namespace corvane::platform::runtime
