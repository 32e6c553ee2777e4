#pragma once

#include <string>
#include <utility>
#include <vector>

#include "core/events/database_helper.h"

namespace corvane::test {

// Takes every event of the current app id out of the process's event store, oldest first, as
// (name, data JSON text). Tests share that one store, so a test drains it before it begins.
inline std::vector<std::pair<std::string, std::string>> takeStoredEvents() {
  core::DatabaseHelper& store = core::DatabaseHelper::shared();
  std::vector<core::EventData> events =
      store.getEvents(1'000'000).value_or(std::vector<core::EventData>{});
  store.removeEvents(events);
  std::vector<std::pair<std::string, std::string>> taken;
  for (const core::EventData& event : events) taken.emplace_back(event.key(), event.data());
  return taken;
}

}  // namespace corvane::test
