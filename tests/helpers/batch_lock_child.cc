// A process that takes the batch lock of an event store, for the tests of the processes of one app
// that share a store.
//   batch_lock_child hold FILE
//       takes the batch lock of the store in FILE, writes "holding" and waits to be killed (it is
//       killed too when the process that started it ends); writes "busy" and ends when another
//       process holds the lock.
//   batch_lock_child try FILE
//       writes "free" when it could take the lock, and lets it go at once; "busy" otherwise.
// A lock file that cannot be used writes "unguarded".
#include <sys/prctl.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <optional>

#include "core/events/batch_lock.h"

int main(int argc, char** argv) {
  if (argc != 3 || (std::strcmp(argv[1], "hold") != 0 && std::strcmp(argv[1], "try") != 0)) {
    std::fputs("usage: batch_lock_child hold|try FILE\n", stderr);
    return 2;
  }
  const bool hold = std::strcmp(argv[1], "hold") == 0;
  if (hold) prctl(PR_SET_PDEATHSIG, SIGKILL);
  std::optional<corvane::core::BatchLock> lock = corvane::core::BatchLock::tryTake(argv[2]);
  if (!lock) {
    std::puts("busy");
    return 0;
  }
  if (!lock->guards()) {
    std::puts("unguarded");
    return 0;
  }
  std::puts(hold ? "holding" : "free");
  std::fflush(stdout);
  while (hold) pause();
  return 0;
}
