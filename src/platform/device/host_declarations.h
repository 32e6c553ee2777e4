#pragma once

#include <optional>
#include <string>

#include "platform/device/device.h"

// What the host declared through HostApp, read by the Linux bundle and device.
namespace corvane::platform::host_declarations {

struct DeclaredBundle {
  std::string identifier;
  std::optional<std::string> shortVersion;
};

std::optional<DeclaredBundle> bundle();
std::optional<Rect> screen();
bool batteryMonitoringEnabled();

// For test fixtures: nothing declared, as in a fresh process.
void resetForTesting();

}  // namespace corvane::platform::host_declarations
