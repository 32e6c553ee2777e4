#pragma once

#include <optional>
#include <string>

#include "platform/device/device.h"

// What the host declared through HostApp, read by the Linux bundle and device.
namespace corvane::platform::host_declarations {

// The app's identifier as the host declared it or the executable is named. Its bytes name the
// app's data folder and seed its vendor identifier, as they have from the first launch on; its
// text is what the SDK reports, valid UTF-8 as a phone's strings always are (U+FFFD in place of
// each ill-formed sequence).
struct BundleIdentifier {
  explicit BundleIdentifier(std::string bytes);

  std::string bytes;
  std::string text;
};

struct DeclaredBundle {
  BundleIdentifier identifier;
  std::optional<std::string> shortVersion;  // valid UTF-8, repaired as the identifier's text
};

std::optional<DeclaredBundle> bundle();
std::optional<Rect> screen();
bool batteryMonitoringEnabled();

// For test fixtures: nothing declared, as in a fresh process.
void resetForTesting();

}  // namespace corvane::platform::host_declarations
