#pragma once

// The process-wide deep-link owners back in their state at process start, for test fixtures:
// both of the handler's links empty and its callback slot empty; the shared delegate holding no
// accepted link.
namespace corvane::deeplink {

void resetHandlerState();
void resetSharedDelegate();

}  // namespace corvane::deeplink
