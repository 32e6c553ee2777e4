/*
 * Drives SessionManager's handshake against a scripted back end and checks what it posts, stores
 * and logs. A handshake posts a signed request to the partner auth path. An accepted answer's body
 * is stored under MMP_AuthData and its token is held for later requests. While a handshake is in
 * flight, every other entry point posts nothing until an answer of any kind arrives. The back end
 * can hold an answer to keep a handshake in flight, idle() runs the platform's queues dry, and
 * table rounds use their own path prefixes so their answers and counts stay apart.
 */
#include "core/session/session_manager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "base/json.h"
#include "core/crypto/common.h"
#include "core/events/tracking_event.h"
#include "core/storage/storage_helper.h"
#include "corvane_signing_salt.h"
#include "deeplink/deep_link_state.h"
#include "platform/defaults/user_defaults.h"
#include "support/app_secret.h"
#include "support/dev_mode.h"
#include "support/fake_back_end.h"
#include "support/fake_platform.h"
#include "support/options_scope.h"
#include "support/output_lines.h"
#include "support/stored_events.h"

namespace corvane::core {
namespace {

using test::Fields;
using test::ScriptedAnswer;

constexpr const char* kPartnerCode = "PARTNER-1";
constexpr const char* kAuthPath = "/public/partner/auth";
// Both tokens begin with tok-, so the masked form tok-… that logs show is the same for either
// token and never holds the whole token.
constexpr const char* kToken = "tok-first-0123456789";
constexpr const char* kOtherToken = "tok-other-9876543210";

// An accepted body whose deeplinkExpired of 7 gives a non-zero deep-link window once the session
// starts.
std::string acceptedAnswer(const std::string& token) {
  return R"({"responseCode":200,"responseText":"OK","data":{"sessionId":"s-1","token":")" + token +
         R"(","sessionExpireTimeInSeconds":3600,"deeplinkExpired":7}})";
}

// A bounded real wait for something that an answer in flight brings about.
bool eventually(const std::function<bool()>& condition) {
  // Up to 5000 sleeps of one millisecond, about five seconds. The final call lets a condition that
  // is met on the last pass still count.
  for (int i = 0; i < 5000 && !condition(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return condition();
}

class SessionManagerTest : public testing::Test {
 protected:
  // Session state and deep-link handler state outlive a single test, so each test starts from a
  // cleared manager.
  void SetUp() override {
    SessionManager::clear();
    deeplink::resetHandlerState();
    markOpenedBefore();
  }
  void TearDown() override { deeplink::resetHandlerState(); }

  // Not a first open: an accepted answer's session start then posts nothing of its own.
  void markOpenedBefore() { StorageHelper::shared().save("1", "___first_open"); }

  // Rounds pass a path such as "/3", so their URLs share the back end's host but differ in path.
  std::string at(const std::string& path) const { return backEnd.baseUrl() + path; }
  std::string secretFor(const std::string& baseUrl) const {
    return test::makeAppSecret(baseUrl, kPartnerCode);
  }
  // The raw answer body that user defaults hold under MMP_AuthData, or empty when none is stored.
  std::optional<std::string> storedAnswer() { return platform.userDefaults().data("MMP_AuthData"); }
  // An ASSERT inside a helper only returns from the helper, so the calling test goes on after a
  // failure here.
  void idle() { ASSERT_TRUE(platform.time.runUntilIdle()); }
  // The auth requests among everything posted (an accepted answer's session start posts too).
  std::vector<test::RecordedRequest> handshakes() {
    std::vector<test::RecordedRequest> found;
    for (test::RecordedRequest& request : backEnd.requests()) {
      if (request.path.ends_with(kAuthPath)) found.push_back(std::move(request));
    }
    return found;
  }

  // A completed handshake: the token is held and the answer stored.
  void signIn(const std::string& base) {
    backEnd.answer(base + kAuthPath, 200, acceptedAnswer(kToken));
    SessionManager::authWithBaseUrl(kPartnerCode, "unused", at(base));
    idle();
    ASSERT_EQ(SessionManager::currentToken(), kToken);
  }

  test::OptionsScope options;
  test::FakePlatform platform;
  test::FakeBackEnd backEnd;
};

// As at start-up, the partner code is saved first, then auth takes the base URL from the secret.
TEST_F(SessionManagerTest, StartUpPostsOneSignedHandshakeWithThePartnerCodeAppIdAndDeviceId) {
  StorageHelper::shared().savePartnerCode(kPartnerCode);  // as start-up does
  backEnd.answer(kAuthPath, 200, acceptedAnswer(kToken));

  // Dev mode turns on the MMP: debug lines that are captured from stdout.
  test::DevModeScope devMode(true);
  testing::internal::CaptureStdout();
  SessionManager::auth(kPartnerCode, secretFor(backEnd.baseUrl()));
  // Captured before idle(), so the base URL line must be written while auth itself runs.
  std::vector<std::string> written = test::outputLines(testing::internal::GetCapturedStdout());
  idle();

  ASSERT_FALSE(written.empty());
  EXPECT_EQ(written[0], "MMP: baseUrl " + backEnd.baseUrl()) << "the base URL the secret gave";
  EXPECT_EQ(SessionManager::baseUrl(), backEnd.baseUrl());
  std::vector<test::RecordedRequest> handshakes = backEnd.requestsTo(kAuthPath);
  ASSERT_EQ(handshakes.size(), 1u);
  const test::RecordedRequest& handshake = handshakes[0];
  std::string deviceId = *platform.deviceFake.vendorIdentifier;
  // The body is pretty-printed JSON with two-space indentation, with its keys in this order.
  EXPECT_EQ(handshake.body,
            "{\n  \"partnerCode\": \"PARTNER-1\",\n  \"appId\": \"com.example.host\",\n"
            "  \"deviceId\": \"" +
                deviceId + "\"\n}");

  // The signature hashes the partner code, app id, device id, the t field's value and the signing
  // salt, joined with no separator. The v field is the digest from index 54 to its end, followed
  // by its first ten characters.
  std::string digest = Common::sha256(std::string(kPartnerCode) + "com.example.host" + deviceId +
                                      "1700000000" + kSigningSalt);
  EXPECT_EQ(handshake.fieldsAsSet(), (Fields{{"Content-Type", "application/json"},
                                             {"Platform", "iOS"},
                                             {"t", "1700000000"},
                                             {"v", digest.substr(54) + digest.substr(0, 10)}}));
}

TEST_F(SessionManagerTest, AnAcceptedAnswerIsStoredAndLaterRequestsCarryItsTokenAlone) {
  backEnd.answer(kAuthPath, 200, acceptedAnswer(kToken));
  SessionManager::auth(kPartnerCode, secretFor(backEnd.baseUrl()));
  idle();

  EXPECT_EQ(SessionManager::currentToken(), kToken);
  // The stored value is the answer body byte for byte, not a re-encoding of the decoded record.
  EXPECT_EQ(storedAnswer(), acceptedAnswer(kToken)) << "the body as received";
  // A second auth while the token is held posts nothing.
  SessionManager::auth(kPartnerCode, secretFor(backEnd.baseUrl()));
  SessionManager::removeUserToken();
  idle();

  EXPECT_EQ(backEnd.requestsTo(kAuthPath).size(), 1u) << "a held token stops the handshake";
  std::vector<test::RecordedRequest> removal =
      backEnd.requestsTo("/partner/device-info/remove-firebase-token");
  ASSERT_EQ(removal.size(), 1u);
  // The Authorization field carries the bare token with no prefix, and the removal body is an
  // empty JSON object.
  EXPECT_EQ(removal[0].header("Authorization"), kToken);
  EXPECT_EQ(removal[0].body, "{}");
}

TEST_F(SessionManagerTest, WithoutAStoredAnswerAPostCarriesNoHeaderFields) {
  SessionManager::authWithBaseUrl(kPartnerCode, "unused", backEnd.baseUrl());  // answered 404
  SessionManager::removeUserToken();
  idle();
  std::vector<test::RecordedRequest> removal =
      backEnd.requestsTo("/partner/device-info/remove-firebase-token");
  ASSERT_EQ(removal.size(), 1u);
  // Only the HTTP client's own fields appear, because without a stored answer nothing else is
  // added.
  for (const auto& [name, value] : removal[0].headers) {
    EXPECT_TRUE(name == "Host" || name == "Content-Length") << name;
  }
}

TEST_F(SessionManagerTest, WhileAHandshakeIsInFlightNoOtherIsPosted) {
  // Credentials are stored, so every entry point below has what it needs to post if nothing
  // stopped it.
  StorageHelper::shared().savePartnerCode(kPartnerCode);
  StorageHelper::shared().saveAppSecret(secretFor(backEnd.baseUrl()));
  backEnd.answer(kAuthPath, 200, acceptedAnswer(kToken));
  // The held answer keeps the first handshake in flight until release.
  backEnd.hold(kAuthPath);
  test::StoredEvents events;

  SessionManager::auth(kPartnerCode, secretFor(backEnd.baseUrl()));
  // Waiting until the request reaches the back end means the handshake is already in flight before
  // the other calls run.
  ASSERT_TRUE(backEnd.waitForRequests(kAuthPath, 1));
  // Each of the four other entry points is tried while the first handshake is held, and none may
  // post.
  SessionManager::auth(kPartnerCode, secretFor(backEnd.baseUrl()));
  SessionManager::authWithBaseUrl(kPartnerCode, "unused", backEnd.baseUrl());
  SessionManager::retry();
  SessionManager::retryUnlessAuthenticated();
  backEnd.release(kAuthPath);
  idle();

  EXPECT_EQ(backEnd.requestsTo(kAuthPath).size(), 1u);
  EXPECT_EQ(SessionManager::currentToken(), kToken);
  EXPECT_EQ(storedAnswer(), acceptedAnswer(kToken));
  EXPECT_EQ(events.newData("qvt_mmp_start_session").size(), 1u) << "one session for one handshake";
}

// A session is held, then re-authenticated: the second handshake's answer is handled as the case
// says, and whatever it is, it ends the handshake in flight, so that the next re-authentication
// posts again. Until then, re-authenticating posts nothing.
TEST_F(SessionManagerTest, EveryAnswerEndsTheHandshakeInFlightAndIsHandled) {
  // Dev mode makes the answer handler write the MMP: lines that each case expects.
  test::DevModeScope devMode(true);
  struct Case {
    const char* name;
    std::string extraCode;
    ScriptedAnswer answer;
    std::optional<std::string> stored;
    std::string token;
    std::vector<std::string> log;  // an empty entry stands for the decoding error's line
  };
  const std::string rejected = R"({"responseCode":401,"responseText":"Unauthorized"})";
  const std::string withoutData = R"({"responseCode":200,"responseText":"OK"})";
  const std::string codeAsText = R"({"responseCode":"200","responseText":"OK"})";
  // 20,000 nested arrays under an extra key. The case expects a decoding error line, with the
  // earlier stored answer kept.
  const std::string nestedDeeply = R"({"responseCode":200,"responseText":"OK","x":)" +
                                   std::string(20'000, '[') + std::string(20'000, ']') + "}";
  // std::string(1, '\0') keeps the NUL in the body, where a C string literal joined in would end.
  // An accepted second document follows the NUL, and the case expects it to change nothing.
  const std::string trailingNul = withoutData + std::string(1, '\0') + acceptedAnswer(kOtherToken);
  // Re-authentication forgets the token first; only an accepted answer brings one back.
  const Case cases[] = {
      {"rejected", "", ScriptedAnswer{401, rejected}, std::nullopt, "", {"MMP: " + rejected}},
      {"rejected under an extra code",
       "abc",
       ScriptedAnswer{200, rejected},
       std::nullopt,
       "",
       {"MMP: " + rejected}},
      {"accepted again",
       "",
       ScriptedAnswer{200, acceptedAnswer(kOtherToken)},
       acceptedAnswer(kOtherToken),
       kOtherToken,
       {"MMP: " + acceptedAnswer("tok-…"), "MMP: tok-…"}},
      {"accepted without data",
       "",
       ScriptedAnswer{200, withoutData},
       withoutData,
       "",
       {"MMP: " + withoutData, "MMP: "}},
      {"not JSON",
       "",
       ScriptedAnswer{502, "<html>Bad gateway</html>"},
       acceptedAnswer(kToken),
       "",
       {"MMP: <html>Bad gateway</html>", ""}},
      {"not UTF-8",
       "",
       ScriptedAnswer{200, "\xff\xfe"},
       acceptedAnswer(kToken),
       "",
       {"MMP: Khong lay duoc du lieu", ""}},
      {"response code as text",
       "",
       ScriptedAnswer{200, codeAsText},
       acceptedAnswer(kToken),
       "",
       {"MMP: " + codeAsText, ""}},
      {"nested deeply",
       "",
       ScriptedAnswer{200, nestedDeeply},
       acceptedAnswer(kToken),
       "",
       {"MMP: " + nestedDeeply, ""}},
      {"a second document after a NUL byte",
       "",
       ScriptedAnswer{200, trailingNul},
       acceptedAnswer(kToken),
       "",
       {"MMP: " + withoutData + std::string(1, '\0') + acceptedAnswer("tok-…"), ""}},
      {"no body", "", test::droppedConnection(), acceptedAnswer(kToken), "", {}},
  };
  // Each round's number becomes its path prefix: /1, /2 and so on.
  int round = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SessionManager::clear();
    // The events earlier rounds' session starts tracked never add up to an upload, whose error
    // line could stand in for the one a case expects.
    TrackingEvent::resetForTesting();
    options.useExtraCode(c.extraCode);
    markOpenedBefore();
    StorageHelper::shared().savePartnerCode(kPartnerCode);
    StorageHelper::shared().saveAppSecret("00");  // never decrypted: the held base URL is used
    std::string base = "/";
    base += std::to_string(++round);
    // The first answer signs in. The case's answer goes to the second handshake, which retry posts
    // below.
    backEnd.script(base + kAuthPath, {ScriptedAnswer{200, acceptedAnswer(kToken)}, c.answer});
    SessionManager::authWithBaseUrl(kPartnerCode, "unused", at(base));
    idle();
    ASSERT_EQ(storedAnswer(), acceptedAnswer(kToken));

    // Held, so the re-authentication stays in flight while the next calls run.
    backEnd.hold(base + kAuthPath);
    SessionManager::retry();
    // Two requests: the sign-in and the one handshake that retry posted.
    ASSERT_TRUE(backEnd.waitForRequests(base + kAuthPath, 2));
    // Both calls come while the second handshake is in flight and must post nothing.
    SessionManager::retry();
    SessionManager::retryUnlessAuthenticated();
    // Capture begins only now, so only lines written for the second answer are caught.
    testing::internal::CaptureStdout();
    backEnd.release(base + kAuthPath);
    idle();
    std::vector<std::string> written = test::outputLines(testing::internal::GetCapturedStdout());

    EXPECT_EQ(backEnd.requestsTo(base + kAuthPath).size(), 2u) << "none while one was in flight";
    // A rejected answer removes the stored one, and an accepted answer replaces it. An undecodable
    // answer or no body at all leaves the first answer stored. The token stays empty in every case
    // but "accepted again".
    EXPECT_EQ(storedAnswer(), c.stored);
    EXPECT_EQ(SessionManager::currentToken(), c.token);
    // The handler's lines, in their order. Other threads write lines of their own meanwhile (the
    // HTTP client logs the requests of the session starts), which may fall between them.
    auto matches = [](const std::string& line, const std::string& expected) {
      // An empty expected line stands for any decoding error, which is matched by its "MMP: Error
      // Domain=" start.
      return expected.empty() ? line.starts_with("MMP: Error Domain=") : line == expected;
    };
    // Each expected line is searched for after the previous match, so the lines must appear in
    // order, with other lines allowed between them.
    auto next = written.begin();
    bool found = std::all_of(c.log.begin(), c.log.end(), [&](const std::string& expected) {
      next = std::find_if(next, written.end(),
                          [&](const std::string& line) { return matches(line, expected); });
      if (next == written.end()) return false;
      ++next;
      return true;
    });
    EXPECT_TRUE(found) << testing::PrintToString(written);
    // True only where a different answer got stored, namely "accepted again" and "accepted without
    // data". A rejected case stores nothing, and the failing cases keep the first answer.
    bool accepted = c.stored && *c.stored != acceptedAnswer(kToken);
    bool sessionStarted = std::count(written.begin(), written.end(),
                                     "MMP: tracking event: qvt_mmp_start_session") > 0;
    // A session starts exactly when such an answer is accepted, and for no other answer.
    EXPECT_EQ(sessionStarted, accepted);

    // The answer ended the handshake in flight, so this retry posts a third request.
    SessionManager::retry();
    idle();
    EXPECT_EQ(backEnd.requestsTo(base + kAuthPath).size(), 3u) << "the answer ended the mark";
  }
}

// A tracked event that found no stored answer re-authenticates, unless the answer to the
// handshake in flight has been stored since it looked.
TEST_F(SessionManagerTest, AnEventsReauthenticationPostsNothingOnceAnAnswerIsStored) {
  StorageHelper::shared().savePartnerCode(kPartnerCode);
  StorageHelper::shared().saveAppSecret("00");  // never decrypted: the held base URL is used
  signIn("");

  // An answer is stored, so this posts nothing.
  SessionManager::retryUnlessAuthenticated();
  idle();
  EXPECT_EQ(handshakes().size(), 1u);
  EXPECT_EQ(SessionManager::currentToken(), kToken);

  StorageHelper::shared().removeAuthData();  // as a rejected answer leaves it
  SessionManager::retryUnlessAuthenticated();
  idle();
  EXPECT_EQ(handshakes().size(), 2u);
}

// clear() while a handshake is in flight: that handshake belonged to the forgotten session. The
// next tracked event posts a new one at once, and only the new one's answer counts, whichever
// arrives first.
TEST_F(SessionManagerTest, AHandshakeInFlightAtClearChangesNothingWhenAnswered) {
  struct Case {
    const char* name;
    ScriptedAnswer stale;
    bool staleAnsweredFirst;  // before the new handshake is posted, or after its session started
  };
  const Case cases[] = {
      {"accepted, answered before the next handshake",
       ScriptedAnswer{200, acceptedAnswer(kOtherToken)}, true},
      {"accepted, answered after the next session started",
       ScriptedAnswer{200, acceptedAnswer(kOtherToken)}, false},
      {"rejected, answered after the next session started",
       ScriptedAnswer{401, R"({"responseCode":401,"responseText":"Unauthorized"})"}, false},
  };
  StorageHelper& storage = StorageHelper::shared();
  int round = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SessionManager::clear();
    TrackingEvent::resetForTesting();
    markOpenedBefore();
    // Zeroing the window lets the wait below tell when the fresh session start has saved its own
    // window.
    storage.saveDeeplinkExpireTime(0);
    std::string stale = "/";
    stale.append(std::to_string(++round)).append("-stale");
    std::string fresh = "/";
    fresh.append(std::to_string(round)).append("-fresh");
    // The stale path gives this case's answer and the fresh path an accepted one. Both are held,
    // so the test chooses which answer arrives first.
    backEnd.script(stale + kAuthPath, {c.stale});
    backEnd.answer(fresh + kAuthPath, 200, acceptedAnswer(kToken));
    backEnd.hold(stale + kAuthPath);
    backEnd.hold(fresh + kAuthPath);
    storage.savePartnerCode(kPartnerCode);
    // The secret is built for the fresh path, so re-authentication from stored credentials posts
    // there.
    storage.saveAppSecret(secretFor(at(fresh)));
    test::StoredEvents events;

    SessionManager::authWithBaseUrl(kPartnerCode, "unused", at(stale));
    ASSERT_TRUE(backEnd.waitForRequests(stale + kAuthPath, 1));
    // Cleared while the stale handshake is still held.
    SessionManager::clear();
    if (c.staleAnsweredFirst) {
      backEnd.release(stale + kAuthPath);
      idle();
      // A stale answer that arrives after clear stores nothing and brings no token, even when it
      // is accepted.
      EXPECT_EQ(storedAnswer(), std::nullopt);
      EXPECT_EQ(SessionManager::currentToken(), "");
    }
    TrackingEvent::trackEvent("after clear", std::nullopt);  // re-authenticates at once
    ASSERT_TRUE(backEnd.waitForRequests(fresh + kAuthPath, 1));
    // A second event while the new handshake is held must post nothing more.
    TrackingEvent::trackEvent("while the new handshake is in flight", std::nullopt);
    backEnd.release(fresh + kAuthPath);
    if (!c.staleAnsweredFirst) {
      // The stale request is still held, so the scheduler is not idle: wait for the new session
      // start, whose last steps save the answer's deep-link window.
      ASSERT_TRUE(eventually([&] {
        return storedAnswer() == acceptedAnswer(kToken) && storage.getDeeplinkExpireTime() != 0;
      }));
      backEnd.release(stale + kAuthPath);
    }
    idle();

    // Whatever the order, the stale answer changes nothing: the fresh answer, token and base URL
    // stand, and one session started.
    EXPECT_EQ(backEnd.requestsTo(stale + kAuthPath).size(), 1u);
    EXPECT_EQ(backEnd.requestsTo(fresh + kAuthPath).size(), 1u);
    EXPECT_EQ(storedAnswer(), acceptedAnswer(kToken));
    EXPECT_EQ(SessionManager::currentToken(), kToken);
    EXPECT_EQ(SessionManager::baseUrl(), at(fresh));
    EXPECT_EQ(events.newData("qvt_mmp_start_session").size(), 1u);
  }
}

// Signing in and removing the token both write debug lines, and the token may appear in them only
// in its masked form.
TEST_F(SessionManagerTest, NoDebugLineShowsAWholeToken) {
  test::DevModeScope devMode(true);
  testing::internal::CaptureStdout();
  signIn("");
  SessionManager::removeUserToken();
  idle();
  std::string written = testing::internal::GetCapturedStdout();
  EXPECT_EQ(written.find(kToken), std::string::npos) << written;
  EXPECT_NE(written.find("tok-…"), std::string::npos) << written;
}

// With a token held, a new base URL is taken and the removed device id is written again from the
// vendor identifier, but no second handshake is posted.
TEST_F(SessionManagerTest, AHeldTokenOnlyLetsTheBaseUrlChangeAndTheDeviceIdBeCreated) {
  signIn("");
  platform.userDefaults().removeObject("MMP_DeviceId");

  SessionManager::authWithBaseUrl(kPartnerCode, "unused", at("/elsewhere"));
  idle();

  EXPECT_EQ(SessionManager::baseUrl(), at("/elsewhere"));
  EXPECT_EQ(platform.userDefaults().string("MMP_DeviceId"), platform.deviceFake.vendorIdentifier);
  EXPECT_EQ(handshakes().size(), 1u) << "only the first handshake";
}

// retry forgets the token at once and re-authenticates from the stored partner code and secret. A
// held web base URL is used as it is, a stored web URL stands in when none is held, and otherwise
// the secret is decrypted. Without a stored secret nothing is posted.
TEST_F(SessionManagerTest, RetryForgetsTheTokenAndAuthenticatesFromTheStoredCredentials) {
  StorageHelper& storage = StorageHelper::shared();
  struct Case {
    const char* name;
    std::function<void()> arrange;
    std::optional<std::string> handshakePath;  // none: nothing is posted
    std::string baseUrl;
  };
  const Case cases[] = {
      {"a held web base URL is used without decrypting",
       [&] {
         signIn("/held");
         storage.savePartnerCode(kPartnerCode);
         storage.saveAppSecret("00");  // would not decrypt
       },
       "/held", at("/held")},
      {"no base URL and none stored: the secret is decrypted",
       [&] {
         storage.savePartnerCode(kPartnerCode);
         storage.saveAppSecret(secretFor(at("/decrypted")));
       },
       "/decrypted", at("/decrypted")},
      {"the stored base URL stands in for a missing one",
       [&] {
         storage.savePartnerCode(kPartnerCode);
         storage.saveAppSecret("00");
         storage.saveBaseUrl(at("/stored"));
       },
       "/stored", at("/stored")},
      {"a stored base URL that is not a web URL: the secret is decrypted",
       [&] {
         storage.savePartnerCode(kPartnerCode);
         storage.saveAppSecret(secretFor(at("/decrypted-again")));
         storage.saveBaseUrl("ftp://example.com");
       },
       "/decrypted-again", at("/decrypted-again")},
      {"no stored app secret: nothing is posted",
       [&] {
         signIn("/signed-in");
         storage.savePartnerCode(kPartnerCode);
         storage.saveBaseUrl(at("/unused"));
       },
       std::nullopt, at("/signed-in")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SessionManager::clear();
    // The events earlier rounds' session starts tracked never add up to an upload, whose error
    // line could stand in for the one a case expects.
    TrackingEvent::resetForTesting();
    // Stored credentials are deleted each round so that an earlier case's values cannot satisfy a
    // later one.
    for (const char* key : {"MMP_PartnerCode", "MMP_AppSecret", "MMP_BaseUrl"}) {
      storage.deleteValue(key);
    }
    c.arrange();
    // Counted before retry, because handshakes from earlier rounds and from a sign-in in arrange
    // stay recorded.
    size_t before = handshakes().size();

    SessionManager::retry();
    // Checked before idle(), since the token is forgotten inside retry itself.
    EXPECT_EQ(SessionManager::currentToken(), "");
    idle();

    std::vector<test::RecordedRequest> all = handshakes();
    if (c.handshakePath) {
      ASSERT_EQ(all.size(), before + 1);
      EXPECT_EQ(all.back().path, *c.handshakePath + kAuthPath);
    } else {
      EXPECT_EQ(all.size(), before);
    }
    // In the case without a secret, the base URL that sign-in set stays.
    EXPECT_EQ(SessionManager::baseUrl(), c.baseUrl);
  }
}

TEST_F(SessionManagerTest, ClearForgetsTheSessionButKeepsTheDeviceRecordAndCredentials) {
  StorageHelper::shared().savePartnerCode(kPartnerCode);
  signIn("");
  SessionManager::updateInfo(Dictionary{{"model", "iPhone"}});

  SessionManager::clear();

  EXPECT_EQ(SessionManager::baseUrl(), "");
  EXPECT_EQ(SessionManager::currentToken(), "");
  EXPECT_EQ(StorageHelper::shared().getAuthData(), std::nullopt);
  // The device record survives clear, as does the stored partner code.
  Dictionary info = SessionManager::currentInfo();
  ASSERT_TRUE(info.contains("model"));
  EXPECT_EQ(*info.find("model"), Value("iPhone"));
  EXPECT_EQ(StorageHelper::shared().getPartnerCode(), kPartnerCode);
}

// Updates arrive at 0, 0.4 and 0.8 seconds. The upload comes one second after the last of them, at
// 1.8, and not at 0.999 seconds after it.
TEST_F(SessionManagerTest, ABurstOfUpdatesUploadsTheMergedRecordOnceOneSecondAfterTheLast) {
  signIn("");
  const std::string update = "/partner/device-info/update";
  auto uploads = [&] {
    idle();
    return backEnd.requestsTo(update);
  };

  // The record outlives sessions (and earlier tests in this process): expect it merged in.
  Dictionary expected = SessionManager::currentInfo();
  const Dictionary updates[] = {
      {{"a", 1}, {"b", "one"}},
      {{"c", true}},
      {{"b", "two"}, {"d", Dictionary{{"e", 2}}}},
  };
  for (const Dictionary& update : updates) {
    // The address test skips the pause before the first update.
    if (&update != &updates[0]) platform.time.advanceBy(0.4);
    SessionManager::updateInfo(update);
    // Later keys win, so "b" ends as "two" and "d" is added as a nested dictionary.
    expected.merged(update);
  }
  platform.time.advanceBy(0.999);
  EXPECT_TRUE(uploads().empty());
  // This millisecond makes exactly one second since the last update.
  platform.time.advanceBy(0.001);
  std::vector<test::RecordedRequest> sent = uploads();
  ASSERT_EQ(sent.size(), 1u);
  // The body is the whole merged record as pretty JSON, not only the last update, and it carries
  // the held token.
  EXPECT_EQ(sent[0].body, json::write(Value(expected), json::Style::kPretty).value());
  EXPECT_EQ(sent[0].header("Authorization"), kToken);

  SessionManager::updateInfo(std::nullopt);  // merges nothing, uploads all the same
  platform.time.advanceBy(1.0);
  sent = uploads();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[1].body, sent[0].body);
}

TEST_F(SessionManagerTest, LoggedOnlyAnswersShowTheirBodyOrAFallbackLine) {
  signIn("");
  backEnd.answer("/partner/device-info/remove-firebase-token", 200, "removed");
  // A body that is not valid UTF-8, so the update answer logs its fixed fallback line instead of
  // the body.
  backEnd.answer("/partner/device-info/update", 200, "\xff");
  test::DevModeScope devMode(true);

  auto answerLines = [&](const std::function<void()>& call) {
    testing::internal::CaptureStdout();
    call();
    idle();
    std::vector<std::string> written = test::outputLines(testing::internal::GetCapturedStdout());
    std::erase_if(written, [](const std::string& line) {  // the client's own request lines
      return line.starts_with("MMP: ----") || line.starts_with("MMP: [") ||
             line.starts_with("MMP: http");
    });
    return written;
  };
  EXPECT_EQ(answerLines([] { SessionManager::removeUserToken(); }),
            std::vector<std::string>{"MMP: removed"});
  // The update posts only after its one-second pause, so the clock is advanced inside the captured
  // call.
  EXPECT_EQ(answerLines([&] {
              SessionManager::updateInfo(Dictionary{{"a", 1}});
              platform.time.advanceBy(1.0);
            }),
            std::vector<std::string>{"MMP: Loi"});
  // With the connection dropped there is no answer body, and no line is written at all.
  backEnd.dropConnection("/partner/device-info/remove-firebase-token");
  EXPECT_EQ(answerLines([] { SessionManager::removeUserToken(); }), std::vector<std::string>{});
}

}  // namespace
}  // namespace corvane::core
