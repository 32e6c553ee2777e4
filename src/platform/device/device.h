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

// The device, its main screen and the process information.
class Device {
 public:
  virtual ~Device() = default;

  // The kind of device, the analog of a phone's "iPhone" or "iPad".
  virtual std::string model() = 0;
  // The operating system's name and version text, the analog of a phone's "iOS" and "17.2".
  virtual std::string systemName() = 0;
  virtual std::string systemVersion() = 0;
  // A UUID in canonical upper-case text, stable for one app on one device and different across
  // apps; absent when the platform has none at the moment.
  virtual std::optional<std::string> identifierForVendor() = 0;
  // The main screen's bounds in pixels.
  virtual Rect nativeScreenBounds() = 0;
  // The number of processing cores the system has.
  virtual int processorCount() = 0;
};

// The Linux device: the system name and version are the kernel's (uname's sysname and release),
// the vendor identifier is derived from the machine id and the app's bundle identifier, the
// screen is what the host declared.
Device& linuxDevice();

}  // namespace corvane::platform
