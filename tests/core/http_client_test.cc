/*
 * Drives the shared HTTP client against a fake back end and a fake platform clock. The tests check
 * how a request URL is formed from the session's base URL, which header fields are sent, how
 * bodies and queries are encoded, which queue each completion runs on and what the debug log
 * prints. Each test makes its calls through run, which lets the fake clock run until idle so the
 * completion has run before the recorded requests and captured output are checked. SetUp clears
 * the session, so no base URL or token carries over from another test.
 */
#include "core/http/http_client.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "base/json.h"
#include "core/crypto/common.h"
#include "core/logging/logger.h"
#include "core/session/session_manager.h"
#include "core/storage/storage_helper.h"
#include "corvane_signing_salt.h"
#include "platform/defaults/user_defaults.h"
#include "platform/http/url_error.h"
#include "support/dev_mode.h"
#include "support/fake_back_end.h"
#include "support/fake_platform.h"
#include "support/options_scope.h"
#include "support/output_lines.h"

namespace corvane::core {
namespace {

using test::Fields;

// A handshake answer with a non-empty token, used both as the back end's auth reply and as a saved
// answer.
constexpr const char* kAnswerWithToken =
    R"({"responseCode":200,"responseText":"OK","data":{"sessionId":"s-1",)"
    R"("token":"tok-0123456789","sessionExpireTimeInSeconds":3600}})";
// Parses as an answer but has no data member, so no token can be read from it.
constexpr const char* kAnswerWithoutData = R"({"responseCode":200,"responseText":"OK"})";
// Same shape as the token answer, but the token is empty; the client still sends it as an empty
// Authorization field.
constexpr const char* kAnswerWithEmptyToken =
    R"({"responseCode":200,"responseText":"OK","data":{"sessionId":"s-1",)"
    R"("token":"","sessionExpireTimeInSeconds":3600}})";

// What one call's completion saw: its two arguments, how many times it ran, and whether it ran on
// the client's queue or on the transport's delegate queue.
struct Outcome {
  std::optional<std::string> body;
  std::optional<Error> error;
  int completions = 0;
  bool onClientQueue = false;
  bool onDelegateQueue = false;
};

class HttpClientTest : public testing::Test {
 protected:
  void SetUp() override { SessionManager::clear(); }

  // Makes the call and runs until its completion has run.
  Outcome run(const std::function<void(HttpCompletion)>& call) {
    // The completion may run on another thread than the test, so its writes and the final read of
    // outcome share this lock.
    std::mutex mutex;
    Outcome outcome;
    call([&](std::optional<std::string> body, std::optional<Error> error) {
      std::lock_guard lock(mutex);
      outcome.body = std::move(body);
      outcome.error = std::move(error);
      ++outcome.completions;
      // The queue checks are made inside the completion, since only there do they tell where it
      // ran.
      outcome.onClientQueue = HttpClient::shared().queue().isCurrent();
      outcome.onDelegateQueue = platform.httpTransport().delegateQueue().isCurrent();
    });
    // A false result means the fake clock never reached idle; the outcome is still returned with
    // whatever the completion had recorded.
    EXPECT_TRUE(platform.time.runUntilIdle());
    std::lock_guard lock(mutex);
    return outcome;
  }
  // Leaving params out means a POST with no body at all, as the body test checks.
  Outcome post(const std::string& url, std::optional<Dictionary> params = std::nullopt) {
    return run([&](HttpCompletion done) { HttpClient::shared().post(url, params, done); });
  }
  // Without query items the URL's own query is sent unchanged; with them it is replaced.
  Outcome get(const std::string& url, std::optional<QueryItems> params = std::nullopt) {
    return run([&](HttpCompletion done) { HttpClient::shared().get(url, params, done); });
  }

  std::string at(const std::string& path) const { return backEnd.baseUrl() + path; }

  // Completes a handshake, so that later base URLs are taken without posting another.
  void holdToken() {
    backEnd.answer("/public/partner/auth", 200, kAnswerWithToken);
    SessionManager::authWithBaseUrl("P-1", "unused", backEnd.baseUrl());
    ASSERT_TRUE(platform.time.runUntilIdle());
    ASSERT_FALSE(SessionManager::currentToken().empty());
  }

  test::OptionsScope options;
  test::FakePlatform platform;
  test::FakeBackEnd backEnd;
};

// The base URL and a relative url are joined by plain concatenation, so slashes are neither added
// nor merged: "partner/..." after "/api" becomes "/apipartner/...", and "/api/" followed by
// "/partner" keeps the double slash.
TEST_F(HttpClientTest, PathsGoRightAfterTheBaseUrlAndWebUrlsAreTakenAsTheyAre) {
  holdToken();
  struct Case {
    std::string baseUrl;
    std::string url;
    std::string receivedPath;
  };
  const Case cases[] = {
      {at("/api"), "/partner/event/log", "/api/partner/event/log"},
      {at("/api"), "partner/event/log", "/apipartner/event/log"},
      {at("/api/"), "/partner/event/log", "/api//partner/event/log"},
      {at("/api"), "HTTP://elsewhere/x", "/apiHTTP://elsewhere/x"},
      {"", at("/direct"), "/direct"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    // Each case switches the base URL; because holdToken left a token, this posts no new
    // handshake.
    SessionManager::authWithBaseUrl("P-1", "unused", c.baseUrl);
    post(c.url, Dictionary{});
    // The request is looked up by the path the back end received, so a wrong join fails here.
    ASSERT_TRUE(backEnd.waitForRequests(c.receivedPath, 1));
  }
  EXPECT_EQ(backEnd.requestsTo("/public/partner/auth").size(), 1u) << "the token stops handshakes";
}

// The auth POST carries no Authorization field but a time t and a signature v. The signature is
// the SHA-256 of the partner code stored under the extra-code prefix, the app id, the device id,
// the clock's whole seconds and the signing salt.
TEST_F(HttpClientTest, TheAuthPostIsSignedWithTheStoredPartnerCodeUnderTheKeyPrefix) {
  StorageHelper::shared().saveAuthData(kAnswerWithToken);  // signing ignores a stored answer
  // The clock's fraction is dropped: 1'700'000'123.9 is signed and sent as "1700000123", not
  // rounded up.
  platform.time.setNow(1'700'000'123.9);
  struct Case {
    std::string extraCode;
    std::string storedPartnerCodeKey;
    std::string signedPartnerCode;
  };
  // In the last case the code is stored under the unprefixed key while the prefix is "xyz", so the
  // signature covers an empty partner code even though the body still names P-1.
  const Case cases[] = {
      {"", "MMP_PartnerCode", "P-1"},
      {"abc", "abcMMP_PartnerCode", "P-1"},
      {"xyz", "MMP_PartnerCode", ""},  // nothing under the new prefix
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.extraCode);
    options.useExtraCode(c.extraCode);
    platform.userDefaults().setString(c.storedPartnerCodeKey, "P-1");
    // No device id exists beforehand, so the check after the post shows that signing itself stores
    // one under the prefixed key, taken from the platform's vendor identifier.
    ASSERT_EQ(platform.userDefaults().string(c.extraCode + "MMP_DeviceId"), std::nullopt);

    post(at("/public/partner/auth"), Dictionary{{"partnerCode", "P-1"}});

    std::string deviceId = *platform.deviceFake.vendorIdentifier;
    EXPECT_EQ(platform.userDefaults().string(c.extraCode + "MMP_DeviceId"), deviceId)
        << "signing creates the device id";
    // The app id gains a dot and the extra code only for a non-empty prefix, e.g.
    // "com.example.host.abc".
    std::string appId = "com.example.host" + (c.extraCode.empty() ? "" : "." + c.extraCode);
    std::string digest =
        Common::sha256(c.signedPartnerCode + appId + deviceId + "1700000123" + kSigningSalt);
    std::vector<test::RecordedRequest> received = backEnd.requestsTo("/public/partner/auth");
    // Auth posts accumulate across cases, so case i finds i + 1 of them and checks the newest.
    ASSERT_EQ(received.size(), i + 1);
    // Only these four fields are sent. If the digest is 64 characters long, v is its last ten
    // characters followed by its first ten, twenty in all, which the signature log test checks.
    EXPECT_EQ(received[i].fieldsAsSet(), (Fields{{"Content-Type", "application/json"},
                                                 {"Platform", "iOS"},
                                                 {"t", "1700000123"},
                                                 {"v", digest.substr(54) + digest.substr(0, 10)}}));
    // Both keys are removed so the next case starts with no stored code and no device id.
    platform.userDefaults().removeObject(c.storedPartnerCodeKey);
    platform.userDefaults().removeObject(c.extraCode + "MMP_DeviceId");
  }
}

// Every request except the signed auth POST, including a GET to the auth path, takes its fields
// only from the saved answer. When no token can be read from it, not even Content-Type is sent.
TEST_F(HttpClientTest, EveryOtherRequestCarriesTheStoredTokenAsItIsOrNoFieldsAtAll) {
  const Fields authorised = {{"Authorization", "tok-0123456789"},
                             {"Content-Type", "application/json"},
                             {"Platform", "iOS"}};
  struct Case {
    std::optional<std::string> storedAnswer;
    Fields expected;  // sorted
  };
  // The case with no saved answer must come first, because later cases only overwrite the saved
  // answer and nothing here removes it.
  const Case cases[] = {
      {std::nullopt, {}},
      {"not an answer", {}},
      {kAnswerWithoutData, {}},
      {kAnswerWithToken, authorised},
      {kAnswerWithEmptyToken,
       {{"Authorization", ""}, {"Content-Type", "application/json"}, {"Platform", "iOS"}}},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.storedAnswer.value_or("no stored answer"));
    if (c.storedAnswer) StorageHelper::shared().saveAuthData(*c.storedAnswer);

    post(at("/partner/event/log"), Dictionary{{"events", List{}}});
    get(at("/partner/flag-config/get-flags"), QueryItems{{"limit", "10"}});
    get(at("/public/partner/auth"));  // a GET is never signed

    for (const char* path :
         {"/partner/event/log", "/partner/flag-config/get-flags", "/public/partner/auth"}) {
      // Each path has received one request per case so far, and index i is this case's.
      ASSERT_EQ(backEnd.requestsTo(path).size(), i + 1) << path;
      EXPECT_EQ(backEnd.requestsTo(path)[i].fieldsAsSet(), c.expected) << path;
    }
    // Without a token the event body is still sent; only the header fields disappear.
    EXPECT_NE(backEnd.requestsTo("/partner/event/log")[i].body, "") << "the body goes all the same";
  }
}

// Parameters are written as JSON with two-space indentation and members in insertion order, so "z"
// precedes "a". A POST without parameters sends an empty body with Content-Length 0.
TEST_F(HttpClientTest, PostSendsThePrettyPrintedParametersInTheirOwnOrderAndNoBodyWithoutThem) {
  post(at("/partner/device-info/update"),
       Dictionary{{"z", 1}, {"a", Dictionary{{"y", true}, {"b", List{1.5, "x"}}}}});
  post(at("/partner/online-user/log"));

  std::vector<test::RecordedRequest> update = backEnd.requestsTo("/partner/device-info/update");
  ASSERT_EQ(update.size(), 1u);
  EXPECT_EQ(update[0].method, "POST");
  EXPECT_EQ(update[0].body,
            "{\n"
            "  \"z\": 1,\n"
            "  \"a\": {\n"
            "    \"y\": true,\n"
            "    \"b\": [\n"
            "      1.5,\n"
            "      \"x\"\n"
            "    ]\n"
            "  }\n"
            "}");
  std::vector<test::RecordedRequest> beat = backEnd.requestsTo("/partner/online-user/log");
  ASSERT_EQ(beat.size(), 1u);
  EXPECT_EQ(beat[0].body, "");
  EXPECT_EQ(beat[0].header("Content-Length"), "0");
}

// This post takes a body writer and a parameter supplier. The writer runs on the client's queue,
// and its result is sent as the body exactly as written. The supplier is called only to print the
// parameters while the log is on.
TEST_F(HttpClientTest, AWrittenBodyIsWrittenOnTheClientsQueueAndItsParametersAskedOnlyForTheLog) {
  std::atomic<int> asked = 0;
  std::atomic<bool> writtenOnClientQueue = false;
  // Builds the writer from a fixed result, so the same helper either sends a body or makes the
  // writing fail.
  auto postWritten = [&](Result<std::string> written) {
    return run([&](HttpCompletion done) {
      HttpClient::shared().post(
          at("/partner/event/log"),
          [&, written] {
            writtenOnClientQueue = HttpClient::shared().queue().isCurrent();
            return written;
          },
          [&] {
            ++asked;
            return Value(Dictionary{{"a", 1}});
          },
          done);
    });
  };

  Outcome sent = postWritten(std::string("{\n  \"a\": 1\n}"));
  EXPECT_TRUE(writtenOnClientQueue);
  EXPECT_EQ(asked, 0) << "the log is off";
  std::vector<test::RecordedRequest> posts = backEnd.requestsTo("/partner/event/log");
  ASSERT_EQ(posts.size(), 1u);
  EXPECT_EQ(posts[0].body, "{\n  \"a\": 1\n}");
  EXPECT_TRUE(sent.body.has_value());

  // From here on the log is on, so the failing post asks the supplier once and prints the URL and
  // parameters before the error.
  test::DevModeScope devMode(true);
  // An arbitrary error in the JSON domain; the client hands it on unchanged as the completion's
  // error.
  Error failure(json::kErrorDomain, 3840, "Invalid UTF-8");
  testing::internal::CaptureStdout();
  Outcome failed = postWritten(failure);
  std::vector<std::string> written = test::outputLines(testing::internal::GetCapturedStdout());
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(written, (std::vector<std::string>{
                         "MMP: ---- POST URL ----", "MMP: " + at("/partner/event/log"),
                         "MMP: ---- PARAMS ----", R"(MMP: ["a": 1])",
                         "MMP: Error serializing POST parameters: " + failure.description()}));
  // A writer failure completes once, on the client's queue. No header block is logged because
  // nothing is sent.
  EXPECT_EQ(failed.completions, 1);
  EXPECT_TRUE(failed.onClientQueue);
  ASSERT_TRUE(failed.error.has_value());
  EXPECT_EQ(failed.error->description(), failure.description());
  EXPECT_EQ(backEnd.requestsTo("/partner/event/log").size(), 1u) << "nothing more sent";
}

// Query items replace the URL's existing query, so old=1 is dropped, and they are written in their
// given order. Reserved characters in values are percent-encoded, '+' as %2B included, so "a
// b&limit=99+c#d%" reads back as one flag_key value instead of adding a limit.
TEST_F(HttpClientTest, GetParametersReplaceTheQueryInTheirOrderAndCannotChangeItsMeaning) {
  get(at("/partner/flag-config/search-flags?old=1"),
      QueryItems{{"flag_key", "a b&limit=99+c#d%"}, {"limit", "10"}, {"offset", "-1"}});
  get(at("/partner/flag-config/get-flags?limit=5&x=%20"));

  std::vector<test::RecordedRequest> search =
      backEnd.requestsTo("/partner/flag-config/search-flags");
  ASSERT_EQ(search.size(), 1u);
  EXPECT_EQ(search[0].method, "GET");
  EXPECT_EQ(search[0].rawQuery, "flag_key=a%20b%26limit%3D99%2Bc%23d%25&limit=10&offset=-1");
  EXPECT_EQ(search[0].query,
            (Fields{{"flag_key", "a b&limit=99+c#d%"}, {"limit", "10"}, {"offset", "-1"}}));
  std::vector<test::RecordedRequest> all = backEnd.requestsTo("/partner/flag-config/get-flags");
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0].rawQuery, "limit=5&x=%20") << "no parameters: the URL's own query stays";
}

// An answer with a body completes with that body and no error, whatever its status. A transport
// failure completes with the transport's URL error and no body. Both complete on the delegate
// queue.
TEST_F(HttpClientTest, AnyAnswerWithABodyIsThatBodyAndFailuresAreTheTransportsError) {
  backEnd.answer("/partner/event/log", 500, R"({"responseCode":500})");
  int closedPort = 0;
  {
    test::FakeBackEnd gone;
    closedPort = gone.port();
  }

  Outcome serverError = post(at("/partner/event/log"), Dictionary{});
  EXPECT_EQ(serverError.body, R"({"responseCode":500})");
  EXPECT_FALSE(serverError.error.has_value());
  EXPECT_TRUE(serverError.onDelegateQueue);

  struct Case {
    std::string url;
    int code;
  };
  // The bare path has no base URL because SetUp cleared the session. It still reaches the
  // transport, which rejects it as unsupported.
  const Case cases[] = {
      {"http://127.0.0.1:" + std::to_string(closedPort) + "/partner/event/log",
       platform::url_error::cannotConnectToHost},
      {"/partner/event/log", platform::url_error::unsupportedUrl},  // no base URL yet
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    Outcome outcome = post(c.url, Dictionary{});
    EXPECT_EQ(outcome.completions, 1);
    EXPECT_FALSE(outcome.body.has_value());
    ASSERT_TRUE(outcome.error.has_value());
    EXPECT_EQ(outcome.error->domain(), platform::url_error::domain);
    EXPECT_EQ(outcome.error->code(), c.code);
    EXPECT_TRUE(outcome.onDelegateQueue);
  }
}

// Requests that fail before anything is sent complete once on the client's queue, not the delegate
// queue. The error is either a code-0 error named after the step that failed or, for a parameter
// with no JSON form, the serializer's JSON error.
TEST_F(HttpClientTest, ARequestThatCannotBeBuiltCompletesOnTheClientsQueueAndSendsNothing) {
  test::DevModeScope devMode(true);
  struct Case {
    const char* name;
    bool post;
    std::string url;
    std::optional<Dictionary> body;
    std::optional<QueryItems> query;
    std::string domain;
    std::vector<std::string> log;
  };
  // The broken escape fails even though query items were given and would replace that query. A
  // query value that is not valid text passes URL parsing, so its parameters are logged before the
  // components error.
  const Case cases[] = {
      {"blank in the URL",
       true,
       at("/partner/event log"),
       Dictionary{},
       std::nullopt,
       "Invalid URL",
       {"MMP: Invalid URL: " + at("/partner/event log")}},
      {"empty URL", true, "", std::nullopt, std::nullopt, "Invalid URL", {"MMP: Invalid URL: "}},
      {"broken escape",
       false,
       at("/get-flags?x=%zz"),
       std::nullopt,
       QueryItems{{"limit", "1"}},
       "Invalid URL",
       {"MMP: Invalid URL: " + at("/get-flags?x=%zz")}},
      {"query value that is not text",
       false,
       at("/get-flags?old=1"),
       std::nullopt,
       QueryItems{{"flag_key", "\xff"}},
       "Invalid URL Components",
       {"MMP: ---- PARAMS ----", "MMP: [\"flag_key\": \"\xff\"]",
        "MMP: Invalid URL Components: " + at("/get-flags?old=1")}},
      {"parameter with no JSON form",
       true,
       at("/partner/event/log"),
       Dictionary{{"amount", std::nan("")}},
       std::nullopt,
       json::kErrorDomain,
       {"MMP: ---- POST URL ----", "MMP: " + at("/partner/event/log"), "MMP: ---- PARAMS ----",
        "MMP: [\"amount\": nan]"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::internal::CaptureStdout();
    Outcome outcome = c.post ? post(c.url, c.body) : get(c.url, c.query);
    std::vector<std::string> written = test::outputLines(testing::internal::GetCapturedStdout());

    EXPECT_EQ(outcome.completions, 1);
    EXPECT_TRUE(outcome.onClientQueue);
    EXPECT_FALSE(outcome.body.has_value());
    ASSERT_TRUE(outcome.error.has_value());
    EXPECT_EQ(outcome.error->domain(), c.domain);
    // The JSON error's text comes from the serializer, so its log line is compared with the
    // outcome's own description rather than a fixed string.
    if (c.domain != json::kErrorDomain) {
      EXPECT_EQ(outcome.error->code(), 0);
      EXPECT_EQ(written, c.log);
    } else {
      ASSERT_EQ(written.size(), c.log.size() + 1);
      EXPECT_EQ(std::vector(written.begin(), written.end() - 1), c.log);
      EXPECT_EQ(written.back(),
                "MMP: Error serializing POST parameters: " + outcome.error->description());
    }
  }
  // Across all five cases the back end received nothing.
  EXPECT_TRUE(backEnd.requests().empty());
}

// While the log is on, a POST prints its URL, parameters and headers in that order. A GET prints
// its parameters first and then the URL with the query already built. The token shows only its
// first four characters and an ellipsis.
TEST_F(HttpClientTest, TheDebugLogShowsEachRequestInOrderWithTheTokenShortened) {
  StorageHelper::shared().saveAuthData(kAnswerWithToken);
  const std::string headers =
      R"(MMP: ["Authorization": "tok-…", "Content-Type": "application/json", "Platform": "iOS"])";

  test::DevModeScope devMode(true);
  testing::internal::CaptureStdout();
  post(at("/partner/event/log"), Dictionary{{"a", 1}});
  get(at("/partner/flag-config/get-flags"), QueryItems{{"limit", "10"}, {"offset", "0"}});
  EXPECT_EQ(test::outputLines(testing::internal::GetCapturedStdout()),
            (std::vector<std::string>{
                "MMP: ---- POST URL ----",
                "MMP: " + at("/partner/event/log"),
                "MMP: ---- PARAMS ----",
                R"(MMP: ["a": 1])",
                "MMP: ---- HEADERS ----",
                headers,
                "MMP: ---- PARAMS ----",
                R"(MMP: ["limit": "10", "offset": "0"])",
                "MMP: ---- GET URL ----",
                "MMP: " + at("/partner/flag-config/get-flags?limit=10&offset=0"),
                "MMP: ---- HEADERS ----",
                headers,
            }));

  // With the log off and no token, neither a valid post nor one that cannot be built prints
  // anything.
  StorageHelper::shared().removeAuthData();
  Logger::setDevMode(false);
  testing::internal::CaptureStdout();
  post(at("/partner/event/log"), Dictionary{{"a", 1}});
  post("not a url");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

// The signature replays the handshake while the back end still accepts its time: the log shows
// it as it shows the token.
TEST_F(HttpClientTest, TheDebugLogShowsTheAuthSignatureShortenedAsTheToken) {
  // Same clock and stored partner code as the signing test, so the signature is built the same
  // way.
  platform.time.setNow(1'700'000'123.9);
  platform.userDefaults().setString("MMP_PartnerCode", "P-1");
  test::DevModeScope devMode(true);
  testing::internal::CaptureStdout();
  post(at("/public/partner/auth"), Dictionary{{"partnerCode", "P-1"}});
  std::string output = testing::internal::GetCapturedStdout();

  std::vector<test::RecordedRequest> received = backEnd.requestsTo("/public/partner/auth");
  ASSERT_EQ(received.size(), 1u);
  const std::string signature = received[0].header("v").value_or("");
  ASSERT_EQ(signature.size(), 20u);
  // The full signature appears nowhere in the output, only its first four characters and an
  // ellipsis, as a token would.
  EXPECT_EQ(output.find(signature), std::string::npos);
  std::vector<std::string> lines = test::outputLines(output);
  ASSERT_FALSE(lines.empty());
  // In the auth request's header line, t and v come before Content-Type and Platform.
  EXPECT_EQ(lines.back(), R"(MMP: ["t": "1700000123", "v": ")" + signature.substr(0, 4) +
                              R"(…", "Content-Type": "application/json", "Platform": "iOS"])");
}

}  // namespace
}  // namespace corvane::core
