#pragma once

#include <string>
#include <string_view>

#include "corvane/error.h"
#include "corvane/value.h"

namespace corvane::core {

// The SDK's debug log: while the switch is on, each call writes one whole line "MMP: <text>" to
// standard output; lines from many threads never interleave. Off at process start.
class Logger {
 public:
  static bool devMode();
  static void setDevMode(bool on);

  static void log(std::string_view message);
  static void log(const char* message) { log(std::string_view(message)); }
  static void log(const std::string& message) { log(std::string_view(message)); }
  static void log(const Value& value);
  static void log(const Error& error);
};

}  // namespace corvane::core
