#pragma once

// The process-wide handlers that keep a report of what ended the process.
namespace corvane::core::crash_handlers {

// Prepares every report a signal can leave, gives the calling thread an alternate signal stack
// (once; one it already has is kept), then installs the terminate hook and the signal handlers of
// SIGABRT, SIGILL, SIGSEGV, SIGFPE and SIGBUS in that order. Reports go to the user defaults of
// the platform in force at the call.
void install();

// Puts back the terminate hook and the signal actions found before the first install(); for test
// fixtures.
void restoreForTesting();

}  // namespace corvane::core::crash_handlers
