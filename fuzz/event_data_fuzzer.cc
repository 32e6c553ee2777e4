// The data text of a stored event: read back as a dictionary, and turned into the form in which
// the back end receives the event, which always has a JSON text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "base/json.h"
#include "core/events/event_data.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using corvane::core::EventData;
  std::string text(reinterpret_cast<const char*>(data), size);
  (void)EventData::jsonStringToDict(text);
  // A session id of its own keeps the form from looking up the stored auth answer.
  EventData event("id", "key", 0, "session", false, text, std::nullopt, "app");
  corvane::Dictionary form = EventData::convertToDictionary(event);
  if (!corvane::json::write(corvane::Value(std::move(form)))) std::abort();
  return 0;
}
