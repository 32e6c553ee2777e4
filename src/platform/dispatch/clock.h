#pragma once

namespace corvane::platform {

// Where the SDK reads time. Wall time is for every time the system sends or stores (event times,
// the signing time, link expiries); monotonic time is for every delay and interval, so that a
// change of the system's wall clock never stretches or shortens one.
class Clock {
 public:
  virtual ~Clock() = default;

  // Wall time: seconds since 1970-01-01 00:00:00 UTC, with a fraction.
  virtual double now() = 0;
  // Monotonic time: seconds since an arbitrary origin; it never goes back.
  virtual double uptime() = 0;
};

// The machine's clocks (the system wall clock and the steady clock).
Clock& systemClock();

}  // namespace corvane::platform
