/*
 * Tests BatchLock, a lock on a file kept beside the event store, whose path fileOf derives by
 * adding ".batch-lock" to the store's path. tryTake gives an empty optional while another process
 * holds the lock, and otherwise a lock whose guards() tells whether it really excludes others.
 * Ownership moves with the object: a moved-from lock frees nothing, the last owner frees the lock
 * when destroyed, and the file stays behind with mode 0600. When the file cannot be used, tryTake
 * still returns a lock, one that guards nothing, and logs why in dev mode.
 */
#include "core/events/batch_lock.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "support/batch_lock_process.h"
#include "support/dev_mode.h"
#include "support/output_lines.h"
#include "support/temp_directory.h"

namespace corvane::core {
namespace {

class BatchLockTest : public testing::Test {
 protected:
  test::TempDirectory directory;
  const std::filesystem::path store = directory.path() / "vemora_mmp_2.sqlite3";
};

TEST_F(BatchLockTest, AnotherProcessHoldingTheLockKeepsItUntilThatProcessEnds) {
  test::BatchLockHolder other(store);
  ASSERT_EQ(other.state(), "holding");
  // While the other process holds the lock, this process gets no lock, and a third process probing
  // the file also finds it busy.
  EXPECT_FALSE(BatchLock::tryTake(store).has_value());
  EXPECT_EQ(test::batchLockSeenFromAnotherProcess(store), "busy");

  other.release();  // killed: nothing of its own frees the lock
  // Ending the holder process is enough to free the lock; no cleanup step in this process is
  // needed before tryTake succeeds.
  std::optional<BatchLock> lock = BatchLock::tryTake(store);
  ASSERT_TRUE(lock.has_value());
  EXPECT_TRUE(lock->guards());
}

TEST_F(BatchLockTest, ALockIsHeldUntilItsLastOwnerLetsItGoAndItsFileStaysPrivate) {
  std::optional<BatchLock> lock = BatchLock::tryTake(store);
  ASSERT_TRUE(lock.has_value());
  EXPECT_EQ(test::batchLockSeenFromAnotherProcess(store), "busy");

  std::optional<BatchLock> moved = std::move(lock);
  lock.reset();  // what was moved from holds nothing to free
  EXPECT_EQ(test::batchLockSeenFromAnotherProcess(store), "busy");

  moved.reset();
  EXPECT_EQ(test::batchLockSeenFromAnotherProcess(store), "free");

  struct stat status {};
  // The lock file still exists after the last owner let go, and its permission bits are owner read
  // and write only.
  ASSERT_EQ(stat(BatchLock::fileOf(store).c_str(), &status), 0) << "the file stays for the next";
  EXPECT_EQ(status.st_mode & 0777, 0600u);
  EXPECT_EQ(BatchLock::fileOf(store), directory.path() / "vemora_mmp_2.sqlite3.batch-lock");
}

TEST_F(BatchLockTest, ALockFileThatCannotBeUsedGuardsNothingSoThatUploadsGoOn) {
  // A directory in the lock file's place makes the file unusable, which yields the "Is a
  // directory" text in the expected log line.
  std::filesystem::create_directory(BatchLock::fileOf(store));
  struct Case {
    std::filesystem::path store;
    std::vector<std::string> lines;
  };
  const std::vector<Case> cases = {
      {"", {}},  // no store path: the store is closed and its batches read nothing
      {store, {"MMP: The batch goes on without its lock: Is a directory"}},
  };
  test::DevModeScope devMode(true);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.store);
    testing::internal::CaptureStdout();
    std::optional<BatchLock> lock = BatchLock::tryTake(c.store);
    EXPECT_EQ(test::outputLines(testing::internal::GetCapturedStdout()), c.lines);
    ASSERT_TRUE(lock.has_value());
    // In both cases tryTake still returns a lock, so callers go on; guards() false tells them it
    // excludes no one.
    EXPECT_FALSE(lock->guards());
  }
}

}  // namespace
}  // namespace corvane::core
