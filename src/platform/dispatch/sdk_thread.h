#pragma once

#include <signal.h>

#include <functional>
#include <string>
#include <thread>

namespace corvane::platform {

// The signals a host may route to its own threads: every signal but the synchronous faults
// (SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGTRAP, SIGSYS), which land on the thread that caused them.
sigset_t asynchronousSignals();

// Starts a thread of the SDK's own. It blocks the asynchronous signals from its first instruction,
// so a host's signal handling never lands on it, and carries a name beginning with "cv." (cut to
// the system's 15 characters) for debuggers and /proc.
std::thread startSdkThread(const std::string& name, std::function<void()> body);

}  // namespace corvane::platform
