#pragma once

#include "corvane/export.h"

namespace corvane::ui {

// What backs a view on screen. A headless interface draws nothing, so a layer only keeps the
// settings a view gives it.
class CORVANE_EXPORT Layer {
 public:
  // Whether the layer's sublayers are cut off at its bounds; off at first.
  bool masksToBounds() const { return masksToBounds_; }
  void setMasksToBounds(bool masks) { masksToBounds_ = masks; }

 private:
  bool masksToBounds_ = false;
};

}  // namespace corvane::ui
