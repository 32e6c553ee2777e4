/*
 * Reports a screen view as a tracking event, copying the name into the event's single
 * "screen_name" entry.
 */
#include "core/screen/screen_view.h"

#include <string>

#include "core/events/tracking_event.h"
#include "core/events/unchained_event_keys.h"

namespace corvane::core {

void trackScreenView(std::string_view screenName) {
  TrackingEvent::trackEvent(kScreenViewEvent, Dictionary{{"screen_name", std::string(screenName)}});
}

}  // namespace corvane::core
