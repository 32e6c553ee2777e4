#pragma once

#include <filesystem>
#include <optional>

namespace corvane::core {

// Keeps "at most one batch in flight" true across the processes of one app that share an event
// store: a batch holds this lock from before its read until its answer has been handled, so that
// two processes never read, and send, the same oldest rows.
//
// It is a POSIX record lock on an empty file beside the store (the store's name + kSuffix, 0600),
// taken without waiting. Such a lock belongs to the process: the kernel frees it when the process
// ends however it ends, and a child the host forks does not inherit it. Within one process it
// excludes nothing (the tracker's in-flight mark does that), and the process must open the file
// nowhere else, since closing any descriptor of it would free the lock. The file is never removed:
// a process could otherwise lock a file that another has just replaced.
class BatchLock {
 public:
  static constexpr const char* kSuffix = ".batch-lock";

  // The lock of the store in `storeFile`; absent while another process holds it. A lock file that
  // cannot be used (no store path, an unreadable folder, no descriptor left) must not stop the
  // uploads for good: the answer is then a lock that guards nothing, as a lone process needs none,
  // and why the file could not be used goes to the debug log.
  static std::optional<BatchLock> tryTake(const std::filesystem::path& storeFile);

  // The lock file of the store in `storeFile`, beside it.
  static std::filesystem::path fileOf(const std::filesystem::path& storeFile);

  BatchLock(BatchLock&& other) noexcept;
  BatchLock& operator=(BatchLock&& other) noexcept;
  BatchLock(const BatchLock&) = delete;
  BatchLock& operator=(const BatchLock&) = delete;
  // Frees the lock.
  ~BatchLock();

  // Whether the lock is really held, rather than standing in for an unusable file.
  bool guards() const { return descriptor_ >= 0; }

 private:
  explicit BatchLock(int descriptor) : descriptor_(descriptor) {}

  int descriptor_;
};

}  // namespace corvane::core
