/*
 * Holds the ids of accepted events from the start of their delete until it succeeds, guarded by
 * mutex_, so that removeAccepted and unsentEvents agree on which rows a batch read skips. The
 * store calls run outside the lock.
 */
#include "core/events/pending_deletes.h"

#include "core/events/database_helper.h"

namespace corvane::core {

void PendingDeletes::removeAccepted(DatabaseHelper& store, const std::vector<EventData>& events) {
  {
    std::lock_guard lock(mutex_);
    for (const EventData& event : events) ids_.insert(event.id());
  }
  // On failure the ids stay pending, and the next unsentEvents retries their delete.
  if (!store.removeEvents(events)) return;
  std::lock_guard lock(mutex_);
  for (const EventData& event : events) ids_.erase(event.id());
}

std::optional<std::vector<EventData>> PendingDeletes::unsentEvents(DatabaseHelper& store,
                                                                   int64_t limit) {
  std::unordered_set<std::string> retried = pending();
  // All pending ids are retried as one delete, from a snapshot. Ids added meanwhile are not
  // erased, and the second pending() call below still skips them.
  if (!retried.empty() && store.removeEventIds(retried)) {
    std::lock_guard lock(mutex_);
    for (const std::string& id : retried) ids_.erase(id);
  }
  return store.getEvents(limit, pending());
}

void PendingDeletes::clear() {
  std::lock_guard lock(mutex_);
  ids_.clear();
}

std::unordered_set<std::string> PendingDeletes::pending() const {
  std::lock_guard lock(mutex_);
  return ids_;
}

}  // namespace corvane::core
