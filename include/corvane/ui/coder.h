#pragma once

#include <optional>

#include "corvane/ui/geometry.h"

namespace corvane::ui {

// A view as an interface file archives it: its frame. An archive without a frame decodes to no
// view.
struct Coder {
  std::optional<Rect> frame;
};

}  // namespace corvane::ui
