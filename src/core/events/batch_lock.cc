#include "core/events/batch_lock.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <utility>

#include "core/logging/logger.h"

namespace corvane::core {
namespace {

void logUnguarded(int code) {
  Logger::log(std::string("The batch goes on without its lock: ") + std::strerror(code));
}

}  // namespace

std::filesystem::path BatchLock::fileOf(const std::filesystem::path& storeFile) {
  return storeFile.string() + kSuffix;
}

std::optional<BatchLock> BatchLock::tryTake(const std::filesystem::path& storeFile) {
  // A store without a path is closed: its batches read nothing, with or without a lock.
  if (storeFile.empty()) return BatchLock(-1);
  int descriptor = ::open(fileOf(storeFile).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (descriptor < 0) {
    logUnguarded(errno);
    return BatchLock(-1);
  }
  struct flock exclusive {};  // of the whole file: a length of 0 reaches its end, however far
  exclusive.l_type = F_WRLCK;
  exclusive.l_whence = SEEK_SET;
  if (fcntl(descriptor, F_SETLK, &exclusive) == 0) return BatchLock(descriptor);
  int code = errno;
  close(descriptor);
  if (code == EACCES || code == EAGAIN) return std::nullopt;
  logUnguarded(code);
  return BatchLock(-1);
}

BatchLock::BatchLock(BatchLock&& other) noexcept
    : descriptor_(std::exchange(other.descriptor_, -1)) {}

// The lock held here before goes with `other`.
BatchLock& BatchLock::operator=(BatchLock&& other) noexcept {
  std::swap(descriptor_, other.descriptor_);
  return *this;
}

// Closing the descriptor frees the process's lock on the file.
BatchLock::~BatchLock() {
  if (descriptor_ >= 0) close(descriptor_);
}

}  // namespace corvane::core
