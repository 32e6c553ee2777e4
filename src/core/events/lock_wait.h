#pragma once

#include <sqlite3.h>
#include <sys/types.h>
#include <time.h>

#include <chrono>
#include <filesystem>
#include <optional>

namespace corvane::core {

// How an event-store connection waits for the lock of its file while another connection (a
// second process of the app, a reader) holds it: in short steps, for as long as the holder makes
// progress, that is while the file keeps changing, and no longer than `timeout` once it stands
// still, when the access fails. Short steps give a waiting process its turn between the holder's
// writes; waiting on progress keeps a busy peer from failing the writes of this one.
class LockWait {
 public:
  LockWait(std::filesystem::path file, std::chrono::milliseconds timeout);

  // Makes the connection wait this way. This object must outlive the connection.
  void install(sqlite3* connection);

 private:
  // What changes with every write to a file.
  struct FileState {
    timespec modified{};
    off_t size = 0;
    ino_t inode = 0;
    bool operator==(const FileState& other) const;
  };
  static std::optional<FileState> stateOf(const std::filesystem::path& file);

  static int onBusy(void* self, int attempt);
  bool keepWaiting(int attempt);

  const std::filesystem::path file_;
  const std::filesystem::path journal_;
  const std::chrono::milliseconds timeout_;
  // The present wait, on the thread of the connection's access.
  std::chrono::steady_clock::time_point giveUpAt_;
  std::optional<FileState> fileSeen_;
  std::optional<FileState> journalSeen_;
};

}  // namespace corvane::core
