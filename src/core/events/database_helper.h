#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "core/events/event_data.h"

namespace corvane::core {

// The event store: every tracked event is one row of the table "EventData" in one SQLite file,
// from the moment it is tracked until the back end accepts its upload. Every operation is
// synchronous and safe from any thread: accesses run one at a time on the store's own queue (an
// access must not be started from inside another). Nothing is thrown; failures go to the debug log.
// The file and its journal are private to the user (0600). Another connection that holds the
// file's lock (a second process of the app) is waited for while it keeps writing, and up to the
// busy timeout once it stands still; a write that still finds the lock held fails and is logged.
// A file that SQLite finds is not a database, or is damaged, is kept aside as the file's name +
// ".damaged" (or ".damaged.N"), with its journal, and a fresh store takes its place.
class DatabaseHelper {
 public:
  static constexpr const char* kFileName = "vemora_mmp_2.sqlite3";
  static constexpr std::chrono::milliseconds kBusyTimeout{5000};

  // Opens the file, creating it when missing, and creates the table when it is not there yet,
  // with the index of the batch read. A file that cannot be opened, or an empty path, leaves the
  // store closed for its lifetime: inserts and deletes do nothing and fetches answer absent.
  explicit DatabaseHelper(const std::filesystem::path& file,
                          std::chrono::milliseconds busyTimeout = kBusyTimeout);
  ~DatabaseHelper();
  DatabaseHelper(const DatabaseHelper&) = delete;
  DatabaseHelper& operator=(const DatabaseHelper&) = delete;

  // The process's store, on kFileName in the current platform's documents directory as it is at
  // the first call; kept for the process lifetime.
  static DatabaseHelper& shared();
  // For test fixtures, while no access runs: closes the process's store, so that the next shared()
  // opens it afresh in the documents directory then in force.
  static void resetSharedForTesting();

  bool isOpen() const { return dbQueue_ != nullptr; }
  // The file the store was made for, open or not; empty when there was no path for it.
  const std::filesystem::path& file() const { return file_; }

  // Inserts the event as a new row; an id already stored keeps its row and the error is logged.
  void addEvent(const EventData& event);
  // The oldest events (ascending "time") of the current app id, or of every app id when that is
  // empty, passing over those whose id is in `passedOver`: at most `limit` of them, 10 when
  // `limit` is 0 or less. Absent when the store is closed or the read fails. A row among them that
  // does not decode is removed (and logged), so the answer may hold fewer.
  std::optional<std::vector<EventData>> getEvents(
      int64_t limit, const std::unordered_set<std::string>& passedOver = {});
  // Deletes the rows of these events' ids; ids no longer stored are no error. False when the
  // delete fails (logged): the rows are all still stored.
  bool removeEvents(const std::vector<EventData>& events);
  // The same for the rows of these ids.
  bool removeEventIds(const std::unordered_set<std::string>& ids);

 private:
  class Connection;
  struct UnreadableRow {
    int64_t rowId;
    Error reason;
  };

  void initDb(const std::filesystem::path& file, std::chrono::milliseconds busyTimeout);
  void createTable();
  void removeUnreadableRows(const std::vector<UnreadableRow>& rows);
  template <class Items, class IdOf>
  bool removeRowsOf(const Items& items, IdOf idOf);

  const std::filesystem::path file_;
  std::unique_ptr<Connection> dbQueue_;
};

}  // namespace corvane::core
