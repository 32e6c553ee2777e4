#pragma once

namespace corvane::core {

// The wall time in seconds since 1970: what stamps each new event.
double wallTimeNow();

// While it lives, wallTimeNow() answers this fixed reading instead of the system clock.
class PinnedWallTime {
 public:
  explicit PinnedWallTime(double secondsSince1970);
  ~PinnedWallTime();
  PinnedWallTime(const PinnedWallTime&) = delete;
  PinnedWallTime& operator=(const PinnedWallTime&) = delete;
};

}  // namespace corvane::core
