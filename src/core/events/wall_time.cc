/*
 * Gives the system wall clock in seconds since 1970, or the reading of a living PinnedWallTime.
 * The pin is shared process-wide through two atomics.
 */
#include "core/events/wall_time.h"

#include <atomic>
#include <chrono>

namespace corvane::core {
namespace {

std::atomic<bool> pinned{false};
std::atomic<double> pinnedReading{0};

}  // namespace

double wallTimeNow() {
  if (pinned.load()) return pinnedReading.load();
  using Seconds = std::chrono::duration<double>;
  return std::chrono::duration_cast<Seconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

PinnedWallTime::PinnedWallTime(double secondsSince1970) {
  // The reading is stored before the flag, so a reader that sees the flag set also sees it.
  pinnedReading.store(secondsSince1970);
  pinned.store(true);
}

PinnedWallTime::~PinnedWallTime() { pinned.store(false); }

}  // namespace corvane::core
