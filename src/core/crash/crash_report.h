#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The texts of crash reports and the user-defaults keys they are kept under.
namespace corvane::core::crash_report {

// Not prefixed by extraCode: the report belongs to the installation.
inline constexpr std::string_view kReportKey = "VemoraMMP_last_crash";
inline constexpr std::string_view kHashKey = "VemoraMMP_last_crash_hash";

struct Report {
  std::string text;
  std::string hash;
};

// "Signal <number> caught", hashed by the MD5 text of the decimal number.
Report signalReport(int signalNumber);

// "Unhandled exception: <description>" and a line feed, then the call stack in list form; hashed
// by the MD5 text of exceptionHashNumber(description) in decimal. Of a description longer than
// 64 KB only the first 64 KB are kept, cut between characters; the hash is the whole one's.
Report exceptionReport(std::string_view description, const std::vector<std::string>& callStack);

// The exception's hash number: the same for the same type and message, in every run and build.
uint64_t exceptionHashNumber(std::string_view description);

// The exception in flight on this thread as "<demangled type>: <what()>", or the type alone when
// it is not a std::exception; absent when none is in flight.
std::optional<std::string> describeCurrentException();

// The calling thread's call stack, one symbol line per frame (C++ names demangled), innermost
// first.
std::vector<std::string> currentCallStack();

}  // namespace corvane::core::crash_report
