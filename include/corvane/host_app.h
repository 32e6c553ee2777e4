#pragma once

#include <functional>
#include <optional>
#include <string>

#include "corvane/export.h"

namespace corvane {

// What a Linux process cannot find out about the app it is: a phone app has a bundle and a
// screen, a Linux process has neither. The host declares them before starting the SDK.
class CORVANE_EXPORT HostApp {
 public:
  // The app's identifier (like "com.example.app") and its short version ("1.4.2"). Undeclared, the
  // identifier is the executable's file name and there is no version. A text that is not UTF-8
  // is reported with U+FFFD in place of each ill-formed sequence; the app's data folder keeps the
  // identifier's bytes as they are.
  static void declareBundle(std::string identifier, std::optional<std::string> shortVersion);

  // The main screen's size in pixels. Undeclared, a headless process reports 0 by 0.
  static void declareScreen(double widthPixels, double heightPixels);

  // A phone reports its battery only while the app has switched battery monitoring on; so does
  // the SDK, which never switches it on itself. Off at process start.
  static void setBatteryMonitoringEnabled(bool enabled);

  // A phone app's main thread runs a loop; a Linux process may not. By default the SDK runs its
  // main-queue work (timers, the debounced uploads, UI work) on a thread of its own. A host with a
  // loop of its own may take that work over instead, before starting the SDK: the SDK then calls
  // `wakeUp`, from any thread, whenever main-queue work is ready, and the host answers by calling
  // runMainQueue() from its loop (wakeUp must only schedule that call, not make it; an empty
  // wakeUp is never called, and the host then runs the queue at a pace of its own). Returns false
  // when the SDK's own thread already runs the queue.
  static bool driveMainQueue(std::function<void()> wakeUp);
  // Runs the main-queue work that is ready now on the calling thread.
  static void runMainQueue();
};

}  // namespace corvane
