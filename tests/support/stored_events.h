#pragma once

#include <set>
#include <string>
#include <vector>

#include "core/events/database_helper.h"
#include "core/events/event_data.h"

namespace corvane::test {

// The events the store gains after this object is made (the store is the process's own, so
// earlier tests may have left events in it).
class StoredEvents {
 public:
  StoredEvents() {
    for (const core::EventData& event : all()) before_.insert(event.id());
  }

  // The data of each new event of that key, oldest first.
  std::vector<Dictionary> newData(const std::string& key) const {
    std::vector<Dictionary> data;
    for (const core::EventData& event : all()) {
      if (event.key() != key || before_.contains(event.id())) continue;
      data.push_back(core::EventData::jsonStringToDict(event.data()).value_or(Dictionary{}));
    }
    return data;
  }

 private:
  static std::vector<core::EventData> all() {
    return core::DatabaseHelper::shared().getEvents(1'000'000).value_or(
        std::vector<core::EventData>{});
  }

  std::set<std::string> before_;
};

}  // namespace corvane::test
