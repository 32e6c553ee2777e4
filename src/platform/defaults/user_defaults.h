#pragma once

#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "platform/defaults/crash_time_writer.h"
#include "platform/defaults/defaults_format.h"

namespace corvane::platform {

// The app's standard user defaults: texts and byte data under text keys, kept in one private file
// (0600 in a 0700 directory) and safe to use from any thread. Reads come from memory. A write is
// visible to every thread at once and reaches the file shortly after on a writer thread of the
// store's own, which folds a burst of writes into one file replacement; `synchronize` makes every
// earlier write durable before it returns. The file is replaced atomically, so a process killed at
// any moment leaves the old or the new content.
class UserDefaults {
 public:
  // Opens the store kept in `file`, creating its directory (0700) when missing. A file that cannot
  // be read or is damaged is kept aside under the name `file` + ".damaged" (or ".damaged.N") and
  // the store starts empty. Texts left by the crash-time writer are merged in and made durable.
  static std::unique_ptr<UserDefaults> open(const std::filesystem::path& file);

  // Writes whatever is still pending.
  ~UserDefaults();
  UserDefaults(const UserDefaults&) = delete;
  UserDefaults& operator=(const UserDefaults&) = delete;

  // The text under the key; absent when nothing, or byte data, is stored there.
  std::optional<std::string> string(std::string_view key) const;
  // The byte data under the key; absent when nothing, or a text, is stored there.
  std::optional<std::string> data(std::string_view key) const;

  void setString(std::string_view key, std::string value);
  void setData(std::string_view key, std::string bytes);
  void removeObject(std::string_view key);

  // Writes every change made so far to disk durably; false when the file could not be written.
  bool synchronize();

  // The signal-safe way to store texts that this store takes up at its next opening.
  const CrashTimeWriter& crashTimeWriter() const { return crashTimeWriter_; }

  const std::filesystem::path& file() const { return file_; }

 private:
  explicit UserDefaults(std::filesystem::path file);

  void load();
  void mergeCrashTimeWrites();
  void store(std::string_view key, std::optional<defaults_format::StoredValue> value);
  std::optional<std::string> read(std::string_view key, defaults_format::Kind kind) const;
  bool persist();
  void writerLoop();

  const std::filesystem::path file_;
  const std::filesystem::path crashFile_;
  const CrashTimeWriter crashTimeWriter_;

  // One file replacement at a time; taken before mutex_ when both are held.
  std::mutex persistMutex_;

  mutable std::mutex mutex_;
  std::condition_variable changed_;
  defaults_format::Values values_;
  uint64_t changes_ = 0;           // every write counts one
  uint64_t attemptedChanges_ = 0;  // the count the last file replacement tried to store
  uint64_t durableChanges_ = 0;    // the count the file holds
  bool crashFileMerged_ = false;   // the crash file goes once its values are durable here
  bool stopping_ = false;
  std::thread writer_;  // started by the first write
};

}  // namespace corvane::platform
