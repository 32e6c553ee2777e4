#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/json.h"
#include "base/result.h"
#include "core/events/keyed_coding.h"
#include "corvane/value.h"

namespace corvane::core {

// One tracked event, and one row of the event store until the back end accepts its upload.
// Immutable once built: copies stand for the one event the tracker, the store and the upload share.
class EventData {
 public:
  // An absent data text reads "{}", an absent preEvent the empty text.
  EventData(std::string id, std::string key, int64_t time, std::string sessionId, bool realtime,
            std::optional<std::string> data, std::optional<std::string> preEvent,
            std::string appId);

  // Builds a new event stamped with the wall time now: id = the milliseconds since 1970 in
  // lower-case hexadecimal followed by a uniform random 0 <= r < 2^63 - 1 in lower-case
  // hexadecimal; time = the whole seconds. Events other than screen views and product lists join
  // the process-wide previous-event chain: they take the id of the last one that joined before
  // them as preEvent. `data` is null when the event has none.
  static EventData makeEvent(std::string key, std::string sessionId, bool realtime,
                             const Dictionary* data);
  // For test fixtures: the next chained event has none before it, as after a launch.
  static void resetChainForTesting();

  // The deepest nesting of an event's data. An upload puts the data's entries four levels down
  // (the body, its event list, the event's form, its data list), so that every upload of the
  // event stays within the JSON depth bound.
  static constexpr size_t kMaximumDataDepth = json::kMaximumDepth - 4;

  // The compact JSON object text of the dictionary; "{}" when it is null, empty or has no JSON
  // form, nested deeper than kMaximumDataDepth included (the debug log then says why).
  static std::string toJsonString(const Dictionary* dictionary);
  // The object a JSON text holds; absent for any other text, and for one nested deeper than
  // kMaximumDataDepth (the debug log says why when the text is not JSON at all or too deep).
  static std::optional<Dictionary> jsonStringToDict(std::string_view jsonString);

  // The form in which the back end receives an event: its fields, the data as a key-value list and
  // the session id of getSessionId().
  static Dictionary convertToDictionary(const EventData& event);
  // The data text as the upload's key-value list (see key_value_list.h): empty when the text
  // holds no object.
  static List dataList(std::string_view jsonString);
  static List convertToArray(const std::vector<EventData>& events);

  const std::string& id() const { return id_; }
  const std::string& key() const { return key_; }
  int64_t time() const { return time_; }
  const std::string& sessionId() const { return sessionId_; }
  const std::string& appId() const { return appId_; }
  bool realtime() const { return realtime_; }
  const std::string& data() const { return data_; }
  const std::string& preEvent() const { return preEvent_; }

  // The event's own session id, or, when it was built before any was known, storedSessionId().
  std::string getSessionId() const;
  // The session id of the auth answer stored now ("" when there is none).
  static std::string storedSessionId();

  // The eight persisted keys, named as the fields, in field order.
  void encode(KeyedEncoder& to) const;
  static Result<EventData> decode(KeyedDecoder& from);

  friend bool operator==(const EventData&, const EventData&) = default;

 private:
  std::string id_;
  std::string key_;
  int64_t time_;
  std::string sessionId_;
  std::string appId_;
  bool realtime_;
  std::string data_;
  std::string preEvent_;
};

}  // namespace corvane::core
