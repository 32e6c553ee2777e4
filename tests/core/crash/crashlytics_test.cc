// Keeping and sending crash and error reports.
#include "corvane/crashlytics.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "base/json.h"
#include "core/crypto/common.h"
#include "core/identity/device_info.h"
#include "core/session/session_manager.h"
#include "platform/defaults/user_defaults.h"
#include "support/dev_mode.h"
#include "support/fake_back_end.h"
#include "support/fake_platform.h"
#include "support/options_scope.h"
#include "support/output_lines.h"

namespace corvane {
namespace {

using core::SessionManager;
using test::ScriptedAnswer;

// The upload and auth paths on the fake back end, and the store keys holding the kept report and
// its hash between starts.
constexpr const char* kCrashPath = "/partner/crash/log";
constexpr const char* kAuthPath = "/public/partner/auth";
constexpr const char* kReportKey = "VemoraMMP_last_crash";
constexpr const char* kHashKey = "VemoraMMP_last_crash_hash";
// An answer body whose responseCode falls in the accepted range of 200 to 299.
constexpr const char* kAccepted = R"({"responseCode":200,"responseText":"OK"})";

// Each test gets its own options, a fake platform with a manual clock and store, and a fake back
// end. The session is cleared before and after each test so that no token carries over.
class CrashlyticsTest : public testing::Test {
 protected:
  void SetUp() override { SessionManager::clear(); }
  void TearDown() override { SessionManager::clear(); }

  // The base URL is known; with `accepted`, an auth answer is stored as well.
  void startSession(bool accepted) {
    // Without a scripted auth answer, the handshake gets no token and only the base URL is known.
    if (accepted) {
      backEnd.answer(kAuthPath, 200,
                     R"({"responseCode":200,"responseText":"OK","data":{"sessionId":"s","token":)"
                     R"("tok-0123456789","sessionExpireTimeInSeconds":60}})");
    }
    SessionManager::authWithBaseUrl("PARTNER", "unused", backEnd.baseUrl());
    idle();
  }

  // Drains the fake clock's pending work. Uploads and their answers are handled only while this
  // runs.
  void idle() { ASSERT_TRUE(platform.time.runUntilIdle()); }

  // Writes the report and, if given, the hash as a crash would. With no hash, the hash key keeps
  // whatever it held.
  void keep(const std::string& report, std::optional<std::string> hash) {
    platform.userDefaults().setString(kReportKey, report);
    if (hash) platform.userDefaults().setString(kHashKey, *hash);
  }
  std::optional<std::string> keptReport() { return platform.userDefaults().string(kReportKey); }
  std::optional<std::string> keptHash() { return platform.userDefaults().string(kHashKey); }

  // Drains first, so any upload that check() started has reached the fake back end.
  std::vector<test::RecordedRequest> uploads() {
    idle();
    return backEnd.requestsTo(kCrashPath);
  }

  test::OptionsScope options;
  test::FakePlatform platform;
  test::FakeBackEnd backEnd;
};

// Nothing is sent when the report key is absent, when it holds empty text even with a hash
// present, or when it holds data instead of text.
TEST_F(CrashlyticsTest, NoKeptReportSendsNothing) {
  startSession(true);
  Crashlytics::check();
  platform.userDefaults().setString(kReportKey, "");
  platform.userDefaults().setString(kHashKey, "abc");
  Crashlytics::check();
  platform.userDefaults().setData(kReportKey, "bytes, not a text");
  Crashlytics::check();
  EXPECT_TRUE(uploads().empty());
}

// The body is the pretty-printed JSON of exactly six members. The token goes unprefixed in the
// Authorization header.
TEST_F(CrashlyticsTest, TheKeptReportGoesWithSixMembers) {
  startSession(true);
  backEnd.answer(kCrashPath, 200, kAccepted);
  keep("Signal 11 caught", "6512bd43d9caa6e02c990b0a82652dca");
  Crashlytics::check();
  std::vector<test::RecordedRequest> sent = uploads();
  ASSERT_EQ(sent.size(), 1u);
  // Values the fake platform supplies. The device model is whatever this system reports.
  Dictionary expected{
      {"platform", "ios"},
      {"hash", "6512bd43d9caa6e02c990b0a82652dca"},
      {"deviceModel", core::DeviceInfo::getDeviceIdentifier()},
      {"osVersion", "17.2"},
      {"appVersion", "1.2.3"},
      {"stackTrace", "Signal 11 caught"},
  };
  EXPECT_EQ(sent[0].body, json::write(Value(expected), json::Style::kPretty).value());
  EXPECT_EQ(sent[0].header("Authorization"), "tok-0123456789");
}

// With no kept hash, the MD5 of the report text is sent. A kept hash, even an empty one, is sent
// as it is.
TEST_F(CrashlyticsTest, TheHashSentIsTheKeptOneOrTheReportsDigest) {
  startSession(true);
  struct Case {
    std::optional<std::string> keptHash;
    std::string sentHash;
  };
  const Case cases[] = {
      {std::nullopt, core::Common::md5("a report")},
      {"", ""},
      {"kept", "kept"},
  };
  for (const Case& c : cases) {
    // Cleared first, so the nullopt case really has no hash key.
    platform.userDefaults().removeObject(kHashKey);
    keep("a report", c.keptHash);
    Crashlytics::check();
  }
  // The requests may reach the back end in any order.
  std::multiset<std::string> sentHashes;
  // All three checks send an upload, and their arrival order is not fixed, hence the multiset.
  for (const test::RecordedRequest& request : uploads()) {
    Result<Value> body = json::read(request.body);
    ASSERT_TRUE(body.ok());
    ASSERT_NE(body.value().dictionary(), nullptr);
    const Value* hash = body.value().dictionary()->find("hash");
    ASSERT_NE(hash, nullptr);
    ASSERT_NE(hash->text(), nullptr);
    sentHashes.insert(*hash->text());
  }
  std::multiset<std::string> expected;
  for (const Case& c : cases) expected.insert(c.sentHash);
  EXPECT_EQ(sentHashes, expected);
}

// Acceptance follows the body's responseCode, 200 to 299, not the HTTP status: a 200 status
// carrying code 300 is refused, and so is a 500 carrying code 199. Only acceptance empties both
// keys. Otherwise one line logs the responseText or the error.
TEST_F(CrashlyticsTest, OnlyAnAcceptedAnswerEmptiesTheKeptReport) {
  test::DevModeScope devMode(true);
  startSession(true);
  struct Case {
    const char* name;
    std::optional<ScriptedAnswer> answer;  // none: the connection is dropped
    bool emptied;
    std::string logLine;  // a line that begins so
  };
  const Case cases[] = {
      {"200", ScriptedAnswer{200, kAccepted}, true, ""},
      {"299", ScriptedAnswer{200, R"({"responseCode":299,"responseText":"odd"})"}, true, ""},
      {"300", ScriptedAnswer{200, R"({"responseCode":300,"responseText":"not now"})"}, false,
       "MMP: not now"},
      {"199", ScriptedAnswer{500, R"({"responseCode":199,"responseText":"early"})"}, false,
       "MMP: early"},
      {"not JSON", ScriptedAnswer{502, "<html>Bad gateway</html>"}, false, "MMP: Error Domain="},
      {"no body", std::nullopt, false, "MMP: "},
  };
  int round = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each round uses a base URL with its own path prefix, so the scripted answer applies to that
    // round only.
    std::string path = std::string("/").append(std::to_string(++round));
    SessionManager::clear();
    startSession(true);  // answered as scripted before
    SessionManager::authWithBaseUrl("PARTNER", "unused", backEnd.baseUrl() + path);
    idle();
    if (c.answer) {
      backEnd.script(path + kCrashPath, {*c.answer});
    } else {
      backEnd.dropConnection(path + kCrashPath);
    }
    // A distinct report and hash each round, so a value left over from an earlier round would
    // show.
    keep("report " + std::to_string(round), "hash " + std::to_string(round));

    testing::internal::CaptureStdout();
    Crashlytics::check();
    idle();
    std::vector<std::string> lines = test::outputLines(testing::internal::GetCapturedStdout());
    // The client's own lines on the request come first: URL, parameters and headers.
    ASSERT_GE(lines.size(), 6u);
    EXPECT_EQ(lines[0], "MMP: ---- POST URL ----");
    // Drops the six request lines, which leaves only the outcome line, if any.
    lines.erase(lines.begin(), lines.begin() + 6);

    EXPECT_EQ(backEnd.requestsTo(path + kCrashPath).size(), 1u);
    if (c.emptied) {
      // Accepted: both keys are set to empty text rather than removed.
      EXPECT_EQ(keptReport(), "");
      EXPECT_EQ(keptHash(), "");
      EXPECT_TRUE(lines.empty());
    } else {
      EXPECT_EQ(keptReport(), "report " + std::to_string(round));
      EXPECT_EQ(keptHash(), "hash " + std::to_string(round));
      ASSERT_EQ(lines.size(), 1u);
      EXPECT_TRUE(lines[0].starts_with(c.logLine)) << lines[0];
    }
  }
}

// While the answer is held, a second report is kept. After the failure the store holds the report
// that was actually sent, so "second" is replaced by "first".
TEST_F(CrashlyticsTest, AFailedUploadKeepsExactlyTheReportThatWasSent) {
  startSession(true);
  backEnd.answer(kCrashPath, 500, R"({"responseCode":500,"responseText":"down"})");
  backEnd.hold(kCrashPath);
  keep("first", "first hash");
  Crashlytics::check();
  ASSERT_TRUE(backEnd.waitForRequests(kCrashPath, 1));
  keep("second", "second hash");
  backEnd.release(kCrashPath);
  idle();
  EXPECT_EQ(keptReport(), "first");
  EXPECT_EQ(keptHash(), "first hash");
}

// A session start comes with every accepted handshake, and a host may re-authenticate before the
// kept report's upload has been answered: that report is not sent a second time meanwhile.
TEST_F(CrashlyticsTest, TheKeptReportHasAtMostOneUploadInFlight) {
  // Whatever the answer, repeated checks while the first upload is held send nothing more. A
  // different report goes at once. Keeping the first report again while its upload is held sends
  // nothing.
  struct Case {
    const char* name;
    ScriptedAnswer answer;
    size_t uploadsAfterTheAnswer;  // of a check made once the answer has been handled
  };
  const Case cases[] = {
      {"accepted: nothing is kept any more", ScriptedAnswer{200, kAccepted}, 0},
      {"refused: the report is kept and goes again",
       ScriptedAnswer{200, R"({"responseCode":500,"responseText":"down"})"}, 1},
      {"no answer: the report is kept and goes again", test::droppedConnection(), 1},
  };
  startSession(true);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    backEnd.script(kCrashPath, {c.answer});
    backEnd.hold(kCrashPath);
    size_t before = backEnd.requestsTo(kCrashPath).size();
    keep("Signal 11 caught", "6512bd43d9caa6e02c990b0a82652dca");
    Crashlytics::check();
    // Waits until the held request has arrived, so the following checks see an upload in flight.
    ASSERT_TRUE(backEnd.waitForRequests(kCrashPath, before + 1));
    Crashlytics::check();
    Crashlytics::check();
    keep("Signal 10 caught", "d3d9446802a44259755d38e6d163e820");
    Crashlytics::check();  // another report: it goes
    ASSERT_TRUE(backEnd.waitForRequests(kCrashPath, before + 2));
    keep("Signal 11 caught", "6512bd43d9caa6e02c990b0a82652dca");
    Crashlytics::check();
    backEnd.release(kCrashPath);
    std::vector<test::RecordedRequest> sent = uploads();
    ASSERT_EQ(sent.size(), before + 2);
    EXPECT_NE(sent[before].body.find("Signal 11 caught"), std::string::npos);
    EXPECT_NE(sent[before + 1].body.find("Signal 10 caught"), std::string::npos);

    // A fresh check after both answers sends nothing if the report was accepted, and sends it
    // again if it was refused or dropped.
    Crashlytics::check();  // the answers ended both uploads
    EXPECT_EQ(uploads().size(), before + 2 + c.uploadsAfterTheAnswer);
  }
}

TEST_F(CrashlyticsTest, AHandledErrorBeforeAuthenticationIsKeptAndSentAfterIt) {
  // The extra code is in force, yet the crash keys used below stay unprefixed.
  options.useExtraCode("abc");
  startSession(false);
  keep("an older report", "older");
  // Without a token the error is not sent, but it replaces the older kept report. Its hash is the
  // MD5 of the error name.
  Crashlytics::recordError("NetworkError", "at fetch()\nat main()");
  EXPECT_TRUE(uploads().empty());
  EXPECT_EQ(keptReport(), "at fetch()\nat main()") << "the keys carry no extra code";
  EXPECT_EQ(keptHash(), core::Common::md5("NetworkError"));

  SessionManager::clear();
  backEnd.answer(kCrashPath, 200, kAccepted);
  startSession(true);  // the accepted answer's session start sends the kept report
  std::vector<test::RecordedRequest> sent = uploads();
  ASSERT_EQ(sent.size(), 1u);
  // The newline in the trace appears escaped in the JSON body.
  EXPECT_NE(sent[0].body.find(R"x("stackTrace": "at fetch()\nat main()")x"), std::string::npos)
      << sent[0].body;
  EXPECT_EQ(keptReport(), "");
  EXPECT_EQ(keptHash(), "");
}

// With a session, an error goes at once. Acceptance leaves the report key empty, while a refusal
// keeps that error's trace and hash for a later check.
TEST_F(CrashlyticsTest, AHandledErrorAfterAuthenticationIsSentAtOnce) {
  startSession(true);
  backEnd.answer(kCrashPath, 200, kAccepted);
  Crashlytics::recordError("NetworkError", "at fetch()");
  std::vector<test::RecordedRequest> sent = uploads();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_NE(sent[0].body.find(core::Common::md5("NetworkError")), std::string::npos);
  EXPECT_EQ(keptReport(), "") << "accepted: nothing is kept";

  backEnd.answer(kCrashPath, 200, R"({"responseCode":400,"responseText":"bad"})");
  Crashlytics::recordError("ParseError", "at parse()");
  EXPECT_EQ(uploads().size(), 2u);
  EXPECT_EQ(keptReport(), "at parse()");
  EXPECT_EQ(keptHash(), core::Common::md5("ParseError"));
}

}  // namespace
}  // namespace corvane
