#pragma once

#include "corvane/export.h"
#include "corvane/ui/window.h"

namespace corvane {

// A window the host may use as its own: it delivers every event exactly as the plain window
// does.
class CORVANE_EXPORT DetectWindowTouch : public ui::Window {
 public:
  using ui::Window::Window;

  void sendEvent(const ui::Event& event) override;
};

}  // namespace corvane
