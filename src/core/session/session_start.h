#pragma once

#include <string>

#include "core/records/response_records.h"

// What the session hands to the SDK's top floor, where the subsystems meet: the session declares
// these and the top floor (src/sdk/) defines them, so that the session never reaches up to the
// deep links or the crash capture it sets going.
namespace corvane::core {

// What every accepted auth answer starts, once the answer is stored: the device record gains the
// fingerprint and the device information and is uploaded a second later, the first open of the
// installation is marked, tracked and answered with a request for a deferred deep link (later
// opens report the attributed deep link instead), the session-start event is tracked, the
// attribution window the answer gives is saved and a crash report kept from earlier is sent.
void startSession(const AuthData& answer);

// The deep link attributed to the session, refreshed from the stored link while its attribution
// window is open; the session deep-link report sends it when it is not empty.
std::string attributedDeepLink();

}  // namespace corvane::core
