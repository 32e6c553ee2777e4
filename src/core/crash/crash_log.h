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

// Sends the kept report, if one is kept (a kept hash counts even when empty; without one the
// report's MD5 text stands in), unless an upload of that same report is still waiting for its
// answer: the kept report goes to the back end once, however often it is asked for meanwhile.
void sendKept();

// For test fixtures, once no upload can be answered any more: no upload in flight.
void resetForTesting();

}  // namespace corvane::core::crash_log
