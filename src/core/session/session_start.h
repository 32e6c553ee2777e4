#pragma once

#include "core/records/response_records.h"

namespace corvane::core {

// What every accepted auth answer starts, once the answer is stored: the device record gains the
// fingerprint and the device information and is uploaded a second later, the first open of the
// installation is marked, tracked and answered with a request for a deferred deep link (later
// opens report the attributed deep link instead), the session-start event is tracked, the
// attribution window the answer gives is saved and a crash report kept from earlier is sent.
void startSession(const AuthData& answer);

}  // namespace corvane::core
