/*
 * Picks the platform in force: an atomically swapped pointer to an installed one, else the real
 * platform built on first use.
 */
#include "platform/platform.h"

#include <atomic>

namespace corvane::platform {
namespace {

Platform& realPlatform() {
  static Platform* instance = new Platform();  // never destroyed: SDK threads may outlive main
  return *instance;
}

std::atomic<Platform*> installed{nullptr};

}  // namespace

Platform& current() {
  Platform* platform = installed.load(std::memory_order_acquire);
  return platform != nullptr ? *platform : realPlatform();
}

// Scopes nest: each keeps the pointer it replaced and restores it, so they must end in reverse
// order.
ScopedPlatform::ScopedPlatform(Platform& platform)
    : previous_(installed.exchange(&platform, std::memory_order_acq_rel)) {}

ScopedPlatform::~ScopedPlatform() { installed.store(previous_, std::memory_order_release); }

}  // namespace corvane::platform
