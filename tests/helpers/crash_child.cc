// A host that sets up crash capture and then dies, for the tests of what the next start finds.
// Its data directory comes from XDG_DATA_HOME; the parent reads the user defaults there.
//   crash_child signal N     raises signal N
//   crash_child null         writes through a null pointer
//   crash_child overflow     recurses until the stack overflows
//   crash_child exception    throws a std::runtime_error that nothing catches
//   crash_child again        sets up twice, prints "one stack" when the second call kept the
//                            alternate stack of the first, then overflows the stack
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "corvane/crashlytics.h"
#include "corvane/host_app.h"

// Outside any namespace and exported, so that its name shows in the report's call stack.
[[gnu::noinline]] void throwTheDiskIsOnFire() { throw std::runtime_error("the disk is on fire"); }

namespace {

__attribute__((noinline, no_sanitize("undefined"))) void writeThroughNull(const char* zero) {
  // The address comes from the command line, so the compiler cannot see it is null.
  auto* target = reinterpret_cast<volatile int*>(std::strtoul(zero, nullptr, 10));
  *target = 1;
}

// Each frame keeps a buffer alive across the call, so no frame can be folded into a loop.
[[gnu::noinline]] int recurse(int depth) {
  volatile char frame[1024];
  frame[0] = static_cast<char>(depth);
  if (depth < 0) return 0;  // never: depth only grows
  return recurse(depth + 1) + frame[0];
}

bool sameAlternateStack() {
  stack_t first{};
  stack_t second{};
  corvane::Crashlytics::setup();
  sigaltstack(nullptr, &first);
  corvane::Crashlytics::setup();
  sigaltstack(nullptr, &second);
  return (first.ss_flags & SS_DISABLE) == 0 && first.ss_sp == second.ss_sp &&
         first.ss_size == second.ss_size;
}

}  // namespace

int main(int argc, char** argv) {
  corvane::HostApp::declareBundle("com.example.crashing", "2.0");
  if (argc == 3 && std::strcmp(argv[1], "signal") == 0) {
    corvane::Crashlytics::setup();
    raise(std::atoi(argv[2]));
  } else if (argc == 2 && std::strcmp(argv[1], "null") == 0) {
    corvane::Crashlytics::setup();
    writeThroughNull("0");
  } else if (argc == 2 && std::strcmp(argv[1], "overflow") == 0) {
    corvane::Crashlytics::setup();
    return recurse(0);
  } else if (argc == 2 && std::strcmp(argv[1], "exception") == 0) {
    corvane::Crashlytics::setup();
    throwTheDiskIsOnFire();
  } else if (argc == 2 && std::strcmp(argv[1], "again") == 0) {
    if (sameAlternateStack()) std::puts("one stack");
    std::fflush(stdout);
    return recurse(0);
  } else {
    std::fputs("usage: crash_child signal N | null | overflow | exception | again\n", stderr);
    return 2;
  }
  return 3;  // the process should have ended by now
}
