#include "platform/device/host_declarations.h"

#include <mutex>
#include <utility>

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

void HostApp::declareBundle(std::string identifier, std::optional<std::string> shortVersion) {
  auto& state = platform::host_declarations::declarations();
  std::lock_guard lock(state.mutex);
  state.bundle =
      platform::host_declarations::DeclaredBundle{std::move(identifier), std::move(shortVersion)};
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
