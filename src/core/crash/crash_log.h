#pragma once

#include <string>

// Keeping and sending the one crash or error report.
namespace corvane::core::crash_log {

// Stores the report text, then its hash, under the unprefixed crash keys and makes both durable
// before it returns.
void save(const std::string& text, const std::string& hash);

// Posts the report to "/partner/crash/log". An accepted answer (response code 200 to 299) empties
// the kept report; any other outcome is logged and keeps exactly the report that was sent.
void send(const std::string& text, const std::string& hash);

}  // namespace corvane::core::crash_log
