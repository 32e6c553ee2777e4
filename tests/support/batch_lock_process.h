#pragma once

#include <filesystem>
#include <string>

#include "support/child_process.h"

namespace corvane::test {

// Another process of the app, holding the batch lock of the store in `storeFile` from its
// construction until release() or its destruction.
class BatchLockHolder {
 public:
  explicit BatchLockHolder(const std::filesystem::path& storeFile)
      : child_(helperProgram("corvane_batch_lock_child"), {"hold", storeFile.string()}),
        state_(child_.readLine()) {}
  ~BatchLockHolder() { release(); }
  BatchLockHolder(const BatchLockHolder&) = delete;
  BatchLockHolder& operator=(const BatchLockHolder&) = delete;

  // "holding" once the process holds the lock (see tests/helpers/batch_lock_child.cc).
  const std::string& state() const { return state_; }

  // Ends the process; the kernel frees its lock as it ends, before the wait returns.
  void release() {
    if (released_) return;
    child_.kill();
    child_.wait();
    released_ = true;
  }

 private:
  ChildProcess child_;
  std::string state_;
  bool released_ = false;
};

// What another process of the app finds when it tries the batch lock of the store in `storeFile`:
// "free" or "busy".
inline std::string batchLockSeenFromAnotherProcess(const std::filesystem::path& storeFile) {
  ChildProcess child(helperProgram("corvane_batch_lock_child"), {"try", storeFile.string()});
  std::string seen = child.readLine();
  child.wait();
  return seen;
}

}  // namespace corvane::test
