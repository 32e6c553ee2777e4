// The texts and hashes of crash reports.
#include "core/crash/crash_report.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <stdexcept>

#include "core/crypto/common.h"

namespace corvane::core::crash_report {
namespace {

// Texts use this system's numeric values of the signals, here 11 for SIGSEGV and 7 for SIGBUS.
TEST(CrashReport, SignalsUseThisPlatformsNumbers) {
  Report segv = signalReport(SIGSEGV);
  EXPECT_EQ(segv.text, "Signal 11 caught");
  EXPECT_EQ(segv.hash, "6512bd43d9caa6e02c990b0a82652dca");
  Report bus = signalReport(SIGBUS);
  EXPECT_EQ(bus.text, "Signal 7 caught");
  EXPECT_EQ(bus.hash, "8f14e45fceea167a5a36dedd4bea2543");
}

// Thrown to check that a type outside std::exception is still named by its type alone, with no
// message.
struct NotAStandardException {};

class NamedFailure : public std::exception {
 public:
  const char* what() const noexcept override { return "named failure"; }
};

// Outside any handler there is nothing to describe. Inside a catch, the description is the
// demangled type, then ": " and what() for std::exception types, so an empty message still keeps
// the colon and space.
TEST(CrashReport, TheExceptionInFlightIsDescribedByTypeAndMessage) {
  EXPECT_EQ(describeCurrentException(), std::nullopt);
  // Calls describeCurrentException from inside catch (...), where an exception is in flight. A
  // thrower that returns normally gives a marker text instead.
  auto describe = [](auto thrower) -> std::optional<std::string> {
    try {
      thrower();
    } catch (...) {
      return describeCurrentException();
    }
    return "nothing thrown";
  };
  EXPECT_EQ(describe([] { throw std::runtime_error("the disk is on fire"); }),
            "std::runtime_error: the disk is on fire");
  EXPECT_EQ(describe([] { throw std::out_of_range(""); }), "std::out_of_range: ");
  EXPECT_EQ(describe([] { throw NamedFailure(); }),
            "corvane::core::crash_report::(anonymous namespace)::NamedFailure: named failure");
  EXPECT_EQ(describe([] { throw NotAStandardException(); }),
            "corvane::core::crash_report::(anonymous namespace)::NotAStandardException");
  EXPECT_EQ(describe([] { throw 42; }), "int");
}

// The hash number is the 64-bit FNV-1a of the description, and the empty input gives the offset
// basis. The report's hash is the MD5 of that number's decimal text, so it follows the description
// alone and never the frames.
TEST(CrashReport, AnExceptionsReportAndItsStableHash) {
  // 64-bit FNV-1a, the same in every build.
  EXPECT_EQ(exceptionHashNumber(""), 14695981039346656037ull);
  EXPECT_EQ(exceptionHashNumber("a"), 0xaf63dc4c8601ec8cull);

  // The frames follow a newline as a bracketed list of quoted texts, with inner quotes escaped.
  Report report = exceptionReport("std::runtime_error: boom", {"frame 0", "frame \"1\""});
  EXPECT_EQ(report.text,
            "Unhandled exception: std::runtime_error: boom\n[\"frame 0\", \"frame \\\"1\\\"\"]");
  EXPECT_EQ(report.hash,
            Common::md5(std::to_string(exceptionHashNumber("std::runtime_error: boom"))));
  EXPECT_NE(report.hash, exceptionReport("std::runtime_error: bang", {}).hash);
  EXPECT_EQ(report.hash, exceptionReport("std::runtime_error: boom", {"elsewhere"}).hash);
}

// An exception's message and a binary's path are any bytes: the kept report must be sendable.
TEST(CrashReport, BytesThatAreNotUtf8AreRepairedInTheReport) {
  // 0xE9 and 0xFF alone are not valid UTF-8, so each becomes U+FFFD, the bytes EF BF BD, in the
  // text. The hash is still taken over the raw bytes.
  Report report = exceptionReport("std::runtime_error: caf\xe9", {"/opt/\xff/app(+0x1) [0x2]"});
  EXPECT_EQ(report.text,
            "Unhandled exception: std::runtime_error: caf\xEF\xBF\xBD\n"
            "[\"/opt/\xEF\xBF\xBD/app(+0x1) [0x2]\"]");
  EXPECT_EQ(report.hash,
            Common::md5(std::to_string(exceptionHashNumber("std::runtime_error: caf\xe9"))))
      << "the hash is that of the message as thrown";
}

// A message of megabytes would make a report of megabytes, kept and sent again at each start.
TEST(CrashReport, OnlyTheFirst64KBOfTheMessageAreKept) {
  const std::string prefix = "std::runtime_error: ";
  const std::string euro = "\xE2\x82\xAC";
  struct Case {
    std::string description;
    size_t keptBytes;
  };
  // With the 20-byte prefix, the first description is exactly 65,536 bytes and is kept whole, and
  // the second is cut to 65,536. In the third, the three-byte euro sign would fill bytes 65,535 to
  // 65,537, so the cut falls before it at 65,534.
  const Case cases[] = {
      {prefix + std::string(65536 - prefix.size(), 'x'), 65536},
      {prefix + std::string(16 * 1024 * 1024, 'x'), 65536},
      // 65,534 bytes, then a character that would end past the bound: it goes whole.
      {prefix + std::string(65534 - prefix.size(), 'x') + euro + "tail", 65534},
  };
  for (const Case& c : cases) {
    Report report = exceptionReport(c.description, {"frame"});
    const std::string start = "Unhandled exception: ";
    ASSERT_TRUE(report.text.starts_with(start));
    EXPECT_EQ(report.text.substr(start.size()),
              c.description.substr(0, c.keptBytes) + "\n[\"frame\"]");
    // The hash is taken over the whole description, so truncating the text does not change it.
    EXPECT_EQ(report.hash, Common::md5(std::to_string(exceptionHashNumber(c.description))));
  }
}

// Only the shape is checked, at least two frames and no empty line, since frame texts depend on
// the build.
TEST(CrashReport, TheCallStackHasOneLinePerFrame) {
  std::vector<std::string> stack = currentCallStack();
  ASSERT_GE(stack.size(), 2u);
  for (const std::string& line : stack) EXPECT_FALSE(line.empty());
}

}  // namespace
}  // namespace corvane::core::crash_report
