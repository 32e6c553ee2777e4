/*
 * Registers DetectWindowTouch with the runtime class table. Before a window is built or called,
 * the runtime's dictionary-shaped arguments are turned into ui types through the rectFrom,
 * coderFrom and eventFrom converters.
 */
#include "core/screen/detect_window_touch_registration.h"

#include <memory>
#include <optional>

#include "corvane/detect_window_touch.h"
#include "platform/runtime/class_table.h"
#include "platform/runtime/ui_values.h"

namespace corvane::core {

using platform::runtime::Object;

void registerDetectWindowTouch(platform::runtime::ClassTable& table) {
  platform::runtime::RuntimeClass& window = table.addClass("DetectWindowTouch");
  // The frame arrives as an optional dictionary, and rectFrom decides what an absent one becomes.
  window.addInitialiser<DetectWindowTouch>("initWithFrame:", [](std::optional<Dictionary> frame) {
    return std::make_shared<DetectWindowTouch>(platform::runtime::rectFrom(frame));
  });
  window.addInitialiser<DetectWindowTouch>(
      "initWithCoder:",
      [](std::optional<Dictionary> archive) -> std::shared_ptr<DetectWindowTouch> {
        ui::Coder coder = platform::runtime::coderFrom(archive);
        // When the coder yields no frame, no window is built and the initialiser returns null.
        if (!coder.frame) return nullptr;
        return std::make_shared<DetectWindowTouch>(*coder.frame);
      });
  // The app has one scene, the main screen, whatever object stands for it.
  window.addInitialiser<DetectWindowTouch>("initWithWindowScene:", [](std::shared_ptr<Object>) {
    return std::make_shared<DetectWindowTouch>(ui::mainScreenBounds());
  });
  // The event dictionary is converted first and then passed to the window's own sendEvent, which
  // hands it to ui::Window.
  window.addInstanceMethod<DetectWindowTouch>(
      "sendEvent:", [](DetectWindowTouch& self, std::optional<Dictionary> event) {
        self.sendEvent(platform::runtime::eventFrom(event));
      });
}

}  // namespace corvane::core
