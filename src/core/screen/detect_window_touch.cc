/*
 * Forwards each event unchanged to the base ui::Window dispatch.
 */
#include "corvane/detect_window_touch.h"

namespace corvane {

void DetectWindowTouch::sendEvent(const ui::Event& event) { ui::Window::sendEvent(event); }

}  // namespace corvane
