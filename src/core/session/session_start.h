#pragma once

#include "core/records/response_records.h"

namespace corvane::core {

// What every accepted auth answer starts, once the answer is stored: the first open of the
// installation is marked, tracked and answered with a request for a deferred deep link (later
// opens report the attributed deep link instead), the session-start event is tracked and the
// attribution window the answer gives is saved.
void startSession(const AuthData& answer);

}  // namespace corvane::core
