/*
 * Decides SQLite's busy retries: waiting goes on while the database file or its journal keeps
 * changing, and stops once neither has changed for the whole timeout. Each attempt compares their
 * stat snapshots with the last ones seen, and any change starts the timeout again. The LockWait is
 * the handler's argument, so it must stay alive while the connection can call it.
 */
#include "core/events/lock_wait.h"

#include <sys/stat.h>

#include <thread>
#include <utility>

namespace corvane::core {
namespace {

constexpr std::chrono::milliseconds kStep{1};

}  // namespace

bool LockWait::FileState::operator==(const FileState& other) const {
  return modified.tv_sec == other.modified.tv_sec && modified.tv_nsec == other.modified.tv_nsec &&
         size == other.size && inode == other.inode;
}

LockWait::LockWait(std::filesystem::path file, std::chrono::milliseconds timeout)
    : file_(std::move(file)), journal_(file_.string() + "-journal"), timeout_(timeout) {}

void LockWait::install(sqlite3* connection) { sqlite3_busy_handler(connection, &onBusy, this); }

int LockWait::onBusy(void* self, int attempt) {
  return static_cast<LockWait*>(self)->keepWaiting(attempt) ? 1 : 0;
}

std::optional<LockWait::FileState> LockWait::stateOf(const std::filesystem::path& file) {
  struct stat status {};
  // A missing file, such as an absent journal, gives absent, so a journal that appears or
  // disappears counts as a change.
  if (stat(file.c_str(), &status) != 0) return std::nullopt;
  return FileState{status.st_mtim, status.st_size, status.st_ino};
}

bool LockWait::keepWaiting(int attempt) {
  std::optional<FileState> file = stateOf(file_);
  std::optional<FileState> journal = stateOf(journal_);
  auto now = std::chrono::steady_clock::now();
  // SQLite counts the calls of one wait from 0.
  if (attempt == 0 || file != fileSeen_ || journal != journalSeen_) {
    giveUpAt_ = now + timeout_;
    fileSeen_ = file;
    journalSeen_ = journal;
  }
  // E.g. with 5000 ms and no change since the reset at time t, the wait ends at t + 5000 ms.
  if (now >= giveUpAt_) return false;
  std::this_thread::sleep_for(kStep);
  return true;
}

}  // namespace corvane::core
