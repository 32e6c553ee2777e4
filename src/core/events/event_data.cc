/*
 * Builds tracked events, turns them into their upload form and maps them to and from the keyed
 * form the event store persists. makeEvent takes the wall time from the platform clock, makes the
 * id from that time and a random part, and threads chained events through one in-memory
 * previous-id slot shared by the process. Event data is kept as JSON text: toJsonString writes it
 * and jsonStringToDict reads it, both bounded at kMaximumDataDepth, and convertToDictionary turns
 * it into a key-value list. decode reads all eight keys before it reports the first failure.
 */
#include "core/events/event_data.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <mutex>
#include <random>
#include <utility>

#include "base/json.h"
#include "core/events/key_value_list.h"
#include "core/events/unchained_event_keys.h"
#include "core/identity/device_info.h"
#include "core/logging/logger.h"
#include "core/storage/storage_helper.h"
#include "platform/dispatch/clock.h"
#include "platform/platform.h"

namespace corvane::core {
namespace {

// Screen views and product lists answer false, so they get an empty preEvent and leave the chain's
// saved id as it was.
bool joinsChain(std::string_view key) {
  return key != kScreenViewEvent && key != kProductListEvent;
}

// The id of the last event that joined the chain, in memory only: the first chained event after
// a launch has none before it.
class PreviousEventChain {
 public:
  // The id before this one; the read and the replacement are one step for concurrent callers.
  std::string advance(const std::string& id) {
    std::lock_guard lock(mutex_);
    // The old id is returned and the new one stored under one lock, so two events made at once on
    // different threads never get the same predecessor.
    return std::exchange(savedPreEvent_, id);
  }

 private:
  std::mutex mutex_;
  std::string savedPreEvent_;
};

PreviousEventChain& chain() {
  // Initialisation of a function-local static runs once even when the first calls come from
  // several threads at the same time.
  static PreviousEventChain* shared = new PreviousEventChain();  // never destroyed: used until exit
  return *shared;
}

// Uniform over 0 <= r < 2^63 - 1, from the system's random source.
int64_t randomPart() {
  // Each thread has its own device, so the source is never shared between threads.
  thread_local std::random_device source;
  std::uniform_int_distribution<int64_t> distribution(0, std::numeric_limits<int64_t>::max() - 1);
  return distribution(source);
}

void appendHex(std::string& text, int64_t number) {
  char digits[24];
  // Base 16 gives lower-case digits; 24 bytes hold any int64_t, which takes at most 16 hexadecimal
  // digits and a sign.
  auto [end, error] = std::to_chars(digits, digits + sizeof digits, number, 16);
  text.append(digits, end);
}

// Only a time before 1970 leaves something behind that is not a hexadecimal digit: its minus sign.
std::string eventId(int64_t milliseconds, int64_t random) {
  std::string id;
  appendHex(id, milliseconds);
  appendHex(id, random);
  // The two parts are joined with no separator, e.g. milliseconds 255 and random 16 give "ff" +
  // "10" = "ff10".
  std::erase(id, '-');
  return id;
}

// The first failure among the decoded keys, in key order; null when every key decoded.
template <class... Decoded>
const Error* firstFailure(const Decoded&... decoded) {
  // The pack expansion keeps argument order, so the array holds one slot per decoded key in the
  // order given.
  const Error* failures[] = {(decoded.ok() ? nullptr : &decoded.error())...};
  for (const Error* failure : failures) {
    if (failure != nullptr) return failure;
  }
  return nullptr;
}

}  // namespace

// The initialisers are listed in the members' declaration order, which is the order they run in.
EventData::EventData(std::string id, std::string key, int64_t time, std::string sessionId,
                     bool realtime, std::optional<std::string> data,
                     std::optional<std::string> preEvent, std::string appId)
    : id_(std::move(id)),
      key_(std::move(key)),
      time_(time),
      sessionId_(std::move(sessionId)),
      appId_(std::move(appId)),
      realtime_(realtime),
      data_(std::move(data).value_or("{}")),
      preEvent_(std::move(preEvent).value_or("")) {}

EventData EventData::makeEvent(std::string key, std::string sessionId, bool realtime,
                               const Dictionary* data) {
  // The clock reading in seconds is scaled to milliseconds and cut toward zero, e.g. 1.5 s gives
  // 1500.
  const auto milliseconds = static_cast<int64_t>(platform::current().clock().now() * 1000.0);
  std::string id = eventId(milliseconds, randomPart());
  std::string preEvent = joinsChain(key) ? chain().advance(id) : "";
  std::string dataText = toJsonString(data);
  // Integer division keeps whole seconds: 1500 ms is stored as time 1, while the id keeps the
  // milliseconds.
  return EventData(std::move(id), std::move(key), milliseconds / 1000, std::move(sessionId),
                   realtime, std::move(dataText), std::move(preEvent), DeviceInfo::getAppId());
}

// Storing the empty id makes it the preEvent of the next chained event.
void EventData::resetChainForTesting() { chain().advance(""); }

std::string EventData::toJsonString(const Dictionary* dictionary) {
  // Null and empty both answer "{}" without running the writer.
  if (dictionary == nullptr || dictionary->empty()) return "{}";
  json::Writer writer(json::Style::kCompact, kMaximumDataDepth);
  if (std::optional<Error> failure = writer.dictionary(*dictionary)) {
    Logger::log("Error converting dictionary to JSON string: " + failure->description());
    return "{}";
  }
  return std::move(writer).take();
}

std::optional<Dictionary> EventData::jsonStringToDict(std::string_view jsonString) {
  // A top-level list is accepted here and then turned into absent below, because dictionary() has
  // nothing to answer for it.
  Result<Value> document = json::readObjectOrList(jsonString, kMaximumDataDepth);
  if (!document) {
    Logger::log("Error converting JSON string to dictionary: " + document.error().description());
    return std::nullopt;
  }
  Dictionary* object = document.value().dictionary();
  if (object == nullptr) return std::nullopt;
  return std::move(*object);
}

std::string EventData::getSessionId() const {
  // This is read at each call, so an event built before a session existed picks up the session
  // stored by the time it is sent.
  return sessionId_.empty() ? storedSessionId() : sessionId_;
}

std::string EventData::storedSessionId() {
  std::optional<AuthData> auth = StorageHelper::shared().getAuthData();
  // Empty when there is no auth answer, or when the answer carries no data.
  return auth && auth->data ? auth->data->sessionId : "";
}

List EventData::dataList(std::string_view jsonString) {
  std::optional<Dictionary> data = jsonStringToDict(jsonString);
  return data ? keyValueList(std::move(*data)) : List();
}

Dictionary EventData::convertToDictionary(const EventData& event) {
  // Text that holds no object gives an empty list, so the form is still built.
  List data = dataList(event.data_);
  // Set one by one so that the data list is moved in, not copied as an initialiser list would.
  Dictionary form;
  form.reserve(8);
  form.set("id", event.id_);
  form.set("key", event.key_);
  // Whole seconds, as makeEvent stored them.
  form.set("time", event.time_);
  form.set("sessionId", event.getSessionId());
  form.set("realtime", event.realtime_);
  form.set("data", std::move(data));
  form.set("preEvent", event.preEvent_);
  form.set("appId", event.appId_);
  return form;
}

List EventData::convertToArray(const std::vector<EventData>& events) {
  List forms;
  forms.reserve(events.size());
  // One form per event, in the events' order.
  for (const EventData& event : events) forms.emplace_back(convertToDictionary(event));
  return forms;
}

void EventData::encode(KeyedEncoder& to) const {
  to.encodeText("id", id_);
  to.encodeText("key", key_);
  to.encodeInteger("time", time_);
  to.encodeText("sessionId", sessionId_);
  to.encodeText("appId", appId_);
  to.encodeBoolean("realtime", realtime_);
  to.encodeText("data", data_);
  to.encodeText("preEvent", preEvent_);
}

Result<EventData> EventData::decode(KeyedDecoder& from) {
  // All eight keys are read first, so that when "time" and "data" both fail, the error of "time"
  // is the one returned.
  Result<std::string> id = from.decodeText("id");
  Result<std::string> key = from.decodeText("key");
  Result<int64_t> time = from.decodeInteger("time");
  Result<std::string> sessionId = from.decodeText("sessionId");
  Result<std::string> appId = from.decodeText("appId");
  Result<bool> realtime = from.decodeBoolean("realtime");
  Result<std::string> data = from.decodeText("data");
  Result<std::string> preEvent = from.decodeText("preEvent");
  if (const Error* failure =
          firstFailure(id, key, time, sessionId, appId, realtime, data, preEvent)) {
    return *failure;
  }
  // The constructor takes appId last, unlike the key order used to decode.
  return EventData(std::move(id).value(), std::move(key).value(), time.value(),
                   std::move(sessionId).value(), realtime.value(), std::move(data).value(),
                   std::move(preEvent).value(), std::move(appId).value());
}

}  // namespace corvane::core
