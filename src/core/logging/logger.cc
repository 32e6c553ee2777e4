/*
 * Keeps the dev-mode switch in one atomic flag and, while it is on, prints each message with the
 * prefix "MMP: ".
 */
#include "core/logging/logger.h"

#include <atomic>
#include <string>

#include "base/standard_output.h"

namespace corvane::core {
namespace {

// Relaxed order is enough because only the flag itself is shared; no other data is published
// through it.
std::atomic<bool> devModeSwitch{false};

void writeLine(std::string_view message) { printLine("MMP: " + std::string(message)); }

}  // namespace

bool Logger::devMode() { return devModeSwitch.load(std::memory_order_relaxed); }

void Logger::setDevMode(bool on) { devModeSwitch.store(on, std::memory_order_relaxed); }

void Logger::log(std::string_view message) {
  if (devMode()) writeLine(message);
}

void Logger::log(const Value& value) {
  // The description is built only when the switch is on, so logging a large record in off mode
  // costs no formatting.
  if (devMode()) writeLine(value.description());
}

void Logger::log(const Error& error) {
  if (devMode()) writeLine(error.description());
}

}  // namespace corvane::core
