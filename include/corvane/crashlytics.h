#pragma once

#include <string_view>

namespace corvane {

// The SDK's own crash and error reporting. It keeps one report at a time in the app's user
// defaults (every new report replaces the kept one) and posts it to the partner back end, which
// alone receives it; a report leaves the store only once the back end has accepted it.
class Crashlytics {
 public:
  Crashlytics() = delete;

  // Installs the uncaught-exception hook (std::set_terminate) and the handlers of SIGABRT,
  // SIGILL, SIGSEGV, SIGFPE and SIGBUS, in that order, replacing what was installed before. Each
  // keeps a report of what ended the process, then lets the process end as it would have: by the
  // same signal (SIGABRT after an uncaught exception). The handlers run on an alternate signal
  // stack of the calling thread, so a stack overflow on that thread is reported too. Calling it
  // again installs the same handlers again.
  static void setup();

  // Reports a handled error: the stack trace as the report, hashed by the error name. Sent at
  // once when the installation has authenticated, otherwise kept for the next authentication.
  static void recordError(std::string_view name, std::string_view stackTrace);

  // Sends the kept report, if there is one.
  static void check();
};

}  // namespace corvane
