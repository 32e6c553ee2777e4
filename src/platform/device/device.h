#pragma once

#include <optional>
#include <string>

namespace corvane::platform {

struct Rect {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;
};

enum class UserInterfaceIdiom { kUnspecified, kPhone, kPad };

enum class BatteryState { kUnknown, kUnplugged, kCharging, kFull };

// The battery level the platform reports while it knows none.
inline constexpr float kUnknownBatteryLevel = -1.0f;

// The device, its main screen and the process information. Every answer is read afresh.
class Device {
 public:
  virtual ~Device() = default;

  // The name the user gave the device; "" when it has none.
  virtual std::string name() = 0;
  // The operating system's name and version texts.
  virtual std::string systemName() = 0;
  virtual std::string systemVersion() = 0;
  virtual UserInterfaceIdiom userInterfaceIdiom() = 0;
  // From 0 to 1, or kUnknownBatteryLevel; unknown (with the unknown state) unless the host app
  // has switched battery monitoring on.
  virtual float batteryLevel() = 0;
  virtual BatteryState batteryState() = 0;

  // The kind of device, the analog of a phone's "iPhone" or "iPad".
  virtual std::string model() = 0;
  // A UUID in canonical upper-case text, stable for one app on one device and different across
  // apps; absent when the platform has none at the moment.
  virtual std::optional<std::string> identifierForVendor() = 0;
  // The main screen's bounds in pixels.
  virtual Rect nativeScreenBounds() = 0;
  // The number of processing cores the system has.
  virtual int processorCount() = 0;
};

// The Linux device: the name is the host name, the system is the distribution's (os-release, else
// the kernel's), the idiom is the pad's on a tablet or detachable chassis, the battery is the
// first battery the kernel's power-supply class lists. The vendor identifier is derived from the
// machine id and the app's bundle identifier, the screen is what the host declared.
Device& linuxDevice();

}  // namespace corvane::platform
