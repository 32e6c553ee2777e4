#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "platform/defaults/crash_time_writer.h"
#include "platform/defaults/defaults_format.h"
#include "platform/files/atomic_file.h"

namespace corvane::platform {

// The app's standard user defaults: texts and byte data under text keys, kept in one private file
// (0600 in a 0700 directory) and safe to use from any thread. Reads come from memory. A write is
// visible to every thread at once and reaches the file shortly after on a writer thread of the
// store's own, which folds a burst of writes into one file replacement; `synchronize` makes every
// earlier write durable before it returns. The file is replaced atomically, so a process killed at
// any moment leaves the old or the new content. A write that fails (a full disk) is tried again on
// its own, after a pause that grows with each failure, until it succeeds.
class UserDefaults {
 public:
  // How the store reaches its files; a test replaces these to make them fail on demand.
  struct FileAccess {
    // The whole content of a file, or the errno of the failure (ENOENT: no file).
    std::function<Result<std::string>(const std::filesystem::path&)> read = atomic_file::read;
    // Replaces a file atomically; false when it could not.
    std::function<bool(const std::filesystem::path&, std::string_view)> replace =
        [](const std::filesystem::path& file, std::string_view content) {
          return atomic_file::replace(file, content);
        };
    // The pause before a failed write is tried again, doubled after each failure up to the last.
    std::chrono::milliseconds firstRetryDelay{250};
    std::chrono::milliseconds longestRetryDelay{std::chrono::seconds(30)};
  };

  // Opens the store kept in `file`, creating its directory and those above it (0700) when
  // missing. A file whose bytes were read and do not decode is kept aside under the name `file` +
  // ".damaged" (or ".damaged.N") and the store starts empty. A file that cannot be read for now
  // (too many open files, an I/O error, no access) is left untouched and read again at the next
  // access: until then the store holds only what was written since, and never replaces the file.
  // Texts left by the crash-time writer are merged in and made durable.
  static std::unique_ptr<UserDefaults> open(const std::filesystem::path& file);
  static std::unique_ptr<UserDefaults> open(const std::filesystem::path& file, FileAccess access);

  // Writes whatever is still pending.
  ~UserDefaults();
  UserDefaults(const UserDefaults&) = delete;
  UserDefaults& operator=(const UserDefaults&) = delete;

  // The text under the key; absent when nothing, or byte data, is stored there.
  std::optional<std::string> string(std::string_view key);
  // The byte data under the key; absent when nothing, or a text, is stored there.
  std::optional<std::string> data(std::string_view key);

  void setString(std::string_view key, std::string value);
  void setData(std::string_view key, std::string bytes);
  void removeObject(std::string_view key);

  // Writes every change made so far to disk durably; false when the file could not be written, or
  // could not be read first.
  bool synchronize();

  // The signal-safe way to store texts that this store takes up at its next opening.
  const CrashTimeWriter& crashTimeWriter() const { return crashTimeWriter_; }

  const std::filesystem::path& file() const { return file_; }

 private:
  UserDefaults(std::filesystem::path file, FileAccess access);

  // Reads the files once they can be read; true once they have been. Called with persistMutex_.
  bool loadLocked();
  void loadIfNeeded();
  std::optional<defaults_format::Values> readStoreFile(const std::filesystem::path& file);
  void takeUpCrashLeftover();
  void store(std::string_view key, std::optional<defaults_format::StoredValue> value);
  std::optional<std::string> read(std::string_view key, defaults_format::Kind kind);
  bool persist();
  bool persistLocked();
  void writerLoop();

  const std::filesystem::path file_;
  const std::filesystem::path crashFile_;
  const CrashTimeWriter crashTimeWriter_;
  const FileAccess access_;

  // One file replacement, or reading of the files, at a time; taken before mutex_ when both are
  // held.
  std::mutex persistMutex_;
  std::atomic<bool> loaded_ = false;  // set once, under both mutexes

  std::mutex mutex_;
  std::condition_variable changed_;
  defaults_format::Values values_;
  // Until the files are read: each key written since, with its value or none when removed.
  std::map<std::string, std::optional<defaults_format::StoredValue>, std::less<>> unloadedWrites_;
  uint64_t changes_ = 0;           // every write counts one
  uint64_t attemptedChanges_ = 0;  // the count the last file replacement tried to store
  uint64_t durableChanges_ = 0;    // the count the file holds
  bool crashFileMerged_ = false;   // the crash file goes once its values are durable here
  bool stopping_ = false;
  std::thread writer_;  // started by the first write
};

}  // namespace corvane::platform
