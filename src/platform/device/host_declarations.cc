#include "platform/device/host_declarations.h"

#include <mutex>
#include <utility>

#include "base/text.h"
#include "corvane/host_app.h"

namespace corvane::platform::host_declarations {
namespace {

struct Declarations {
  std::mutex mutex;
  std::optional<DeclaredBundle> bundle;
  std::optional<Rect> screen;
  bool batteryMonitoring = false;
};

Declarations& declarations() {
  static Declarations* instance = new Declarations();  // never destroyed: read by SDK threads
  return *instance;
}

}  // namespace

BundleIdentifier::BundleIdentifier(std::string identifierBytes)
    : bytes(std::move(identifierBytes)), text(corvane::text::validUtf8(bytes)) {}

std::optional<DeclaredBundle> bundle() {
  std::lock_guard lock(declarations().mutex);
  return declarations().bundle;
}

std::optional<Rect> screen() {
  std::lock_guard lock(declarations().mutex);
  return declarations().screen;
}

bool batteryMonitoringEnabled() {
  std::lock_guard lock(declarations().mutex);
  return declarations().batteryMonitoring;
}

void resetForTesting() {
  std::lock_guard lock(declarations().mutex);
  declarations().bundle.reset();
  declarations().screen.reset();
  declarations().batteryMonitoring = false;
}

}  // namespace corvane::platform::host_declarations

namespace corvane {

// A text that is not UTF-8 is repaired rather than refused: refused, the identifier would fall back
// to the executable's name and the data kept under the declared one would be left behind.
void HostApp::declareBundle(std::string identifier, std::optional<std::string> shortVersion) {
  platform::host_declarations::DeclaredBundle declared{
      platform::host_declarations::BundleIdentifier(std::move(identifier)),
      shortVersion ? std::optional(text::validUtf8(*shortVersion)) : std::nullopt};
  auto& state = platform::host_declarations::declarations();
  std::lock_guard lock(state.mutex);
  state.bundle = std::move(declared);
}

void HostApp::declareScreen(double widthPixels, double heightPixels) {
  auto& state = platform::host_declarations::declarations();
  std::lock_guard lock(state.mutex);
  state.screen = platform::Rect{0, 0, widthPixels, heightPixels};
}

void HostApp::setBatteryMonitoringEnabled(bool enabled) {
  auto& state = platform::host_declarations::declarations();
  std::lock_guard lock(state.mutex);
  state.batteryMonitoring = enabled;
}

}  // namespace corvane
