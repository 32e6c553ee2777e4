#pragma once

#include "core/logging/logger.h"

namespace corvane::test {

// Sets the debug-log switch for one test and restores the previous setting afterwards.
class DevModeScope {
 public:
  explicit DevModeScope(bool on) : previous_(core::Logger::devMode()) {
    core::Logger::setDevMode(on);
  }
  ~DevModeScope() { core::Logger::setDevMode(previous_); }
  DevModeScope(const DevModeScope&) = delete;
  DevModeScope& operator=(const DevModeScope&) = delete;

 private:
  bool previous_;
};

}  // namespace corvane::test
