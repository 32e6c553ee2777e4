#pragma once

#include <optional>
#include <string>

namespace corvane {

// What a Linux process cannot find out about the app it is: a phone app has a bundle and a
// screen, a Linux process has neither. The host declares them before starting the SDK.
class HostApp {
 public:
  // The app's identifier (like "com.example.app") and its short version ("1.4.2"). Undeclared, the
  // identifier is the executable's file name and there is no version.
  static void declareBundle(std::string identifier, std::optional<std::string> shortVersion);

  // The main screen's size in pixels. Undeclared, a headless process reports 0 by 0.
  static void declareScreen(double widthPixels, double heightPixels);
};

}  // namespace corvane
