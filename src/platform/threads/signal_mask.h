#pragma once

namespace corvane::platform {

// Blocks, on the calling thread, every signal that is not raised by the thread's own faults, so
// that the host's signals are delivered to the host's threads and never to one of ours. Each
// thread the library starts calls it first.
void blockAsynchronousSignals();

}  // namespace corvane::platform
