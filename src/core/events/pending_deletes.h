#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "core/events/event_data.h"

namespace corvane::core {

class DatabaseHelper;

// The events the back end accepted whose rows the store has not managed to delete yet (a full
// disk, a store another process keeps locked), so that this process never sends them again:
// batch reads pass over them, and their delete is tried again before each batch read until it
// succeeds, when they are forgotten. Kept in memory only: rows still stored when the process ends
// go once more with a later launch. Safe from any thread.
class PendingDeletes {
 public:
  // Deletes the rows of accepted events. Their ids are pending from before the delete begins
  // until it succeeds, so that a batch read meanwhile passes over them too.
  void removeAccepted(DatabaseHelper& store, const std::vector<EventData>& events);

  // The store's oldest events as DatabaseHelper::getEvents reads them, passing over the pending
  // ones, whose delete is tried once more first. Absent when the read fails.
  std::optional<std::vector<EventData>> unsentEvents(DatabaseHelper& store, int64_t limit);

  // Forgets every pending id, as a fresh process has none.
  void clear();

 private:
  std::unordered_set<std::string> pending() const;

  mutable std::mutex mutex_;
  std::unordered_set<std::string> ids_;  // guarded by mutex_
};

}  // namespace corvane::core
