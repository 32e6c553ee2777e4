/*
 * Builds the body of an event upload in two ways: eventsBody as values, and writeEventsBody as
 * pretty JSON text written straight from each event's stored fields. writeForm writes each event's
 * members and puts the stored session id in place of an empty one. writeDataList lays a compact
 * data text out again as key/value pairs, and falls back to EventData::dataList for any other
 * text. Any error from a writer step stops the writing and is handed back to the caller.
 */
#include "core/events/events_body.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <utility>

#include "base/json.h"

namespace corvane::core {
namespace {

// A data text in any other form goes through the values, as convertToDictionary takes it.
std::optional<Error> writeDataList(json::Writer& writer, json::CompactObjectReader& reader,
                                   const std::string& data) {
  // Null when the text is not in the compact form the reader takes; dataList then parses it and
  // answers an empty list for text that holds no object.
  const json::CompactObjectReader::Members* members = reader.members(data);
  if (members == nullptr) return writer.value(Value(EventData::dataList(data)));
  if (std::optional<Error> failure = writer.beginList()) return failure;
  for (const auto& [key, value] : *members) {
    if (std::optional<Error> failure = writer.beginDictionary()) return failure;
    if (std::optional<Error> failure = writer.key("key")) return failure;
    // The key and the value are taken from the data text itself, so they are never parsed into
    // Values.
    if (std::optional<Error> failure = writer.compactValue(key)) return failure;
    if (std::optional<Error> failure = writer.key("value")) return failure;
    if (std::optional<Error> failure = writer.compactValue(value)) return failure;
    // Closes the pair's dictionary; the end after the loop closes the list.
    writer.end();
  }
  writer.end();
  return std::nullopt;
}

std::optional<Error> writeTextMember(json::Writer& writer, std::string_view key,
                                     std::string_view text) {
  if (std::optional<Error> failure = writer.key(key)) return failure;
  return writer.text(text);
}

// The members in convertToDictionary's order.
std::optional<Error> writeForm(json::Writer& writer, json::CompactObjectReader& dataReader,
                               const EventData& event, const std::string& storedSessionId) {
  if (std::optional<Error> failure = writer.beginDictionary()) return failure;
  if (std::optional<Error> failure = writeTextMember(writer, "id", event.id())) return failure;
  if (std::optional<Error> failure = writeTextMember(writer, "key", event.key())) return failure;
  if (std::optional<Error> failure = writer.key("time")) return failure;
  writer.integer(event.time());
  if (std::optional<Error> failure = writeTextMember(
          writer, "sessionId", event.sessionId().empty() ? storedSessionId : event.sessionId())) {
    return failure;
  }
  if (std::optional<Error> failure = writer.key("realtime")) return failure;
  writer.boolean(event.realtime());
  if (std::optional<Error> failure = writer.key("data")) return failure;
  if (std::optional<Error> failure = writeDataList(writer, dataReader, event.data())) {
    return failure;
  }
  if (std::optional<Error> failure = writeTextMember(writer, "preEvent", event.preEvent())) {
    return failure;
  }
  if (std::optional<Error> failure = writeTextMember(writer, "appId", event.appId())) {
    return failure;
  }
  writer.end();
  return std::nullopt;
}

// About the size of the pretty-printed body: each event's texts, its data laid out again as a list
// of key-value pairs on lines of their own, and the indented member names around them.
size_t expectedBodySize(const std::vector<EventData>& events) {
  constexpr size_t kLaidOutData = 4;  // bytes per byte of compact data, once indented as pairs
  constexpr size_t kMemberNames = 256;
  // E.g. one event with an id of 32 bytes, a key of 10, an appId of 8, empty session and preEvent
  // texts and data of 20 bytes: 32 + 256 + 32 + 10 + 8 + 4 × 20 = 418.
  size_t bytes = 32;
  for (const EventData& event : events) {
    bytes += kMemberNames + event.id().size() + event.key().size() + event.sessionId().size() +
             event.appId().size() + event.preEvent().size() + kLaidOutData * event.data().size();
  }
  return bytes;
}

}  // namespace

Dictionary eventsBody(const std::vector<EventData>& events) {
  Dictionary body;
  body.set("events", EventData::convertToArray(events));  // moved in: the forms are not copied
  return body;
}

std::string storedSessionIdFor(const std::vector<EventData>& events) {
  // The auth answer is read only if at least one event lacks a session id of its own.
  bool needed = std::any_of(events.begin(), events.end(),
                            [](const EventData& event) { return event.sessionId().empty(); });
  return needed ? EventData::storedSessionId() : std::string();
}

Result<std::string> writeEventsBody(const std::vector<EventData>& events,
                                    const std::string& storedSessionId) {
  json::Writer writer(json::Style::kPretty);
  // The estimate only sizes the buffer up front; the writer still grows past it when needed.
  writer.reserve(expectedBodySize(events));
  // One reader serves every event, bounded at the data depth an upload allows.
  json::CompactObjectReader dataReader(EventData::kMaximumDataDepth);
  if (std::optional<Error> failure = writer.beginDictionary()) return *std::move(failure);
  if (std::optional<Error> failure = writer.key("events")) return *std::move(failure);
  if (std::optional<Error> failure = writer.beginList()) return *std::move(failure);
  for (const EventData& event : events) {
    if (std::optional<Error> failure = writeForm(writer, dataReader, event, storedSessionId))
      return *std::move(failure);
  }
  // The first end closes the event list and the second closes the body.
  writer.end();
  writer.end();
  return std::move(writer).take();
}

}  // namespace corvane::core
