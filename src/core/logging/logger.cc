#include "core/logging/logger.h"

#include <atomic>
#include <cstdio>
#include <mutex>
#include <string>

namespace corvane::core {
namespace {

std::atomic<bool> devModeSwitch{false};

void writeLine(std::string_view message) {
  static std::mutex* outputMutex = new std::mutex();  // never destroyed: logging may run at exit
  std::string line;
  line.reserve(message.size() + 6);
  line.append("MMP: ").append(message).push_back('\n');
  std::lock_guard lock(*outputMutex);
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fflush(stdout);
}

}  // namespace

bool Logger::devMode() { return devModeSwitch.load(std::memory_order_relaxed); }

void Logger::setDevMode(bool on) { devModeSwitch.store(on, std::memory_order_relaxed); }

void Logger::log(std::string_view message) {
  if (devMode()) writeLine(message);
}

void Logger::log(const Value& value) {
  if (devMode()) writeLine(value.description());
}

void Logger::log(const Error& error) {
  if (devMode()) writeLine(error.description());
}

}  // namespace corvane::core
