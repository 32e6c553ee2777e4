#pragma once

#include <string>
#include <vector>

#include "base/result.h"
#include "core/events/event_data.h"
#include "corvane/value.h"

namespace corvane::core {

// The body of an event upload: {"events": the events in EventData::convertToDictionary's form}.
Dictionary eventsBody(const std::vector<EventData>& events);

// The session id an upload gives those of the events that were built before any was known:
// EventData::storedSessionId(), read only when one of them needs it.
std::string storedSessionIdFor(const std::vector<EventData>& events);

// The pretty-printed JSON text of eventsBody(events), byte for byte as json::write writes it (or
// the error it meets), written straight from the events' stored texts: a data text in the compact
// form the SDK writes is laid out again without being read into values. `storedSessionId` is
// storedSessionIdFor(events), read beforehand, so that the text may be written later elsewhere.
Result<std::string> writeEventsBody(const std::vector<EventData>& events,
                                    const std::string& storedSessionId);

}  // namespace corvane::core
