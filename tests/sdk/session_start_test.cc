/*
 * Tests what an accepted handshake sets going: marking the first open, storing first-open and
 * session-start events, asking for a deferred link, reporting an attributed link, uploading a kept
 * crash report and the debounced device record. Each test calls SessionManager::authWithBaseUrl
 * against the fake back end and runs the fake clock until idle. It then reads the event store, the
 * recorded requests and the values StorageHelper keeps. Cases put their handshake under a numbered
 * path prefix, so requests from earlier cases never count toward a later case's checks.
 */
#include "core/session/session_start.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/json.h"
#include "core/events/database_helper.h"
#include "core/events/event_data.h"
#include "core/session/session_manager.h"
#include "core/storage/storage_helper.h"
#include "corvane/deep_link_handler.h"
#include "deeplink/deep_link_state.h"
#include "support/dev_mode.h"
#include "support/fake_back_end.h"
#include "support/fake_interface_addresses.h"
#include "support/fake_platform.h"
#include "support/options_scope.h"
#include "support/output_lines.h"

namespace corvane::core {
namespace {

using platform::AddressFamily;

// These paths are joined to a per-case prefix, so each case can answer the same path in its own
// way.
constexpr const char* kAuthPath = "/public/partner/auth";
constexpr const char* kVerifyPath = "/partner/unified-deeplink/verify";
constexpr const char* kReportPath = "/partner/session-deeplink";
constexpr const char* kDeviceInfoPath = "/partner/device-info/update";
constexpr int64_t kNow = 1'700'000'000;  // the manual clock's wall time

// With a value, deeplinkExpired is added to data. For example, 7 yields an answer ending in
// "sessionExpireTimeInSeconds":3600,"deeplinkExpired":7}}, which the later-open cases expect to
// set a window ending a week after kNow.
std::string acceptedAnswer(std::optional<int64_t> deeplinkExpired) {
  std::string window =
      deeplinkExpired ? R"(,"deeplinkExpired":)" + std::to_string(*deeplinkExpired) : "";
  return R"({"responseCode":200,"responseText":"OK","data":{"sessionId":"s-1",)"
         R"("token":"tok-0123456789","sessionExpireTimeInSeconds":3600)" +
         window + "}}";
}

// One event as the store keeps it.
struct Tracked {
  std::string id;
  std::string key;
  std::string preEvent;
  std::string deeplink;  // the data's "deeplink", or "<none>"
};

// Addresses the test sets itself, so the ip_address in the deferred-link request is known in
// advance.
class StartPlatform : public test::FakePlatform {
 public:
  platform::InterfaceAddresses& interfaceAddresses() override { return addresses; }
  test::FakeInterfaceAddresses addresses;
};

class SessionStartTest : public testing::Test {
 protected:
  void SetUp() override {
    deeplink::resetHandlerState();
    SessionManager::clear();
    DatabaseHelper& store = DatabaseHelper::shared();
    // Removes up to 100'000 stored events; a failed read counts as no events.
    store.removeEvents(store.getEvents(100'000).value_or(std::vector<EventData>{}));
  }
  void TearDown() override {
    deeplink::resetHandlerState();
    SessionManager::clear();
  }

  void idle() { ASSERT_TRUE(platform.time.runUntilIdle()); }
  StorageHelper& storage() { return StorageHelper::shared(); }

  // An accepted handshake under a base URL of its own, with everything it starts finished.
  void accept(const std::string& prefix, const std::string& answer) {
    SessionManager::clear();
    backEnd.answer(prefix + kAuthPath, 200, answer);
    SessionManager::authWithBaseUrl("PARTNER-1", "", backEnd.baseUrl() + prefix);
    idle();
  }

  std::vector<Tracked> tracked() {
    std::vector<Tracked> events;
    for (const EventData& event :
         DatabaseHelper::shared().getEvents(100'000).value_or(std::vector<EventData>{})) {
      std::optional<Dictionary> data = EventData::jsonStringToDict(event.data());
      const Value* link = data ? data->find("deeplink") : nullptr;
      const std::string* text = link != nullptr ? link->text() : nullptr;
      events.push_back({event.id(), event.key(), event.preEvent(), text ? *text : "<none>"});
    }
    return events;
  }

  test::OptionsScope options;
  StartPlatform platform;
  test::FakeBackEnd backEnd;
};

TEST_F(SessionStartTest, TheFirstAcceptedAnswerMarksTheFirstOpenAndAsksForADeferredLink) {
  // A single IPv4 interface supplies the address the verify body below must carry.
  platform.addresses.entries =
      std::vector<platform::InterfaceAddress>{{"en0", AddressFamily::kIPv4, "192.168.1.4"}};
  // A crash report kept from an earlier run.
  platform.userDefaults().setString("VemoraMMP_last_crash", "Signal 11 caught");
  platform.userDefaults().setString("VemoraMMP_last_crash_hash",
                                    "6512bd43d9caa6e02c990b0a82652dca");
  accept("", acceptedAnswer(std::nullopt));

  EXPECT_EQ(storage().getValue("___first_open"), "1");
  std::vector<Tracked> events = tracked();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].key, "qvt_mmp_first_open");
  // With no link held in this run and none stored, both events carry an empty deeplink rather than
  // none.
  EXPECT_EQ(events[0].deeplink, "");
  EXPECT_EQ(events[1].key, "qvt_mmp_start_session");
  EXPECT_EQ(events[1].deeplink, "");
  EXPECT_EQ(events[1].preEvent, events[0].id) << "the session start comes second";

  std::vector<test::RecordedRequest> verify = backEnd.requestsTo(kVerifyPath);
  ASSERT_EQ(verify.size(), 1u);
  // Compared as exact text: pretty-printed with two-space indents and keys in this order.
  EXPECT_EQ(verify[0].body,
            "{\n  \"platform\": \"iphone\",\n  \"ip_address\": \"192.168.1.4\",\n"
            "  \"version\": \"17.2\",\n  \"os\": \"ios\"\n}");
  // No link is held and none is stored, so no session link is reported.
  EXPECT_TRUE(backEnd.requestsTo(kReportPath).empty());
  EXPECT_EQ(storage().getValue("MMP_Deeplink"), std::nullopt) << "no window in the answer";

  std::vector<test::RecordedRequest> crashes = backEnd.requestsTo("/partner/crash/log");
  ASSERT_EQ(crashes.size(), 1u);
  EXPECT_NE(crashes[0].body.find("Signal 11 caught"), std::string::npos);

  // The device record leaves once, a second after the session start merged into it.
  platform.time.advanceBy(0.9);
  idle();
  EXPECT_TRUE(backEnd.requestsTo(kDeviceInfoPath).empty());
  // The extra 0.1 makes a full second, when the debounce fires. The further 3 seconds let a second
  // upload show, so a count of one means something.
  platform.time.advanceBy(0.1);
  idle();
  platform.time.advanceBy(3);
  idle();
  std::vector<test::RecordedRequest> records = backEnd.requestsTo(kDeviceInfoPath);
  ASSERT_EQ(records.size(), 1u);
  Result<Value> record = json::read(records[0].body);
  ASSERT_TRUE(record.ok() && record.value().dictionary() != nullptr) << records[0].body;
  // Exactly 26 top-level keys, so a field added or lost fails here.
  EXPECT_EQ(record.value().dictionary()->size(), 26u) << records[0].body;
}

// Later opens: the stored attribution window decides what the session reports and carries.
TEST_F(SessionStartTest, LaterAnswersReportTheAttributedLinkWhileItsWindowIsOpen) {
  // mark is the stored first-open value, where none means deleted. held is a link opened in this
  // run; link and end are the stored window. The fields from carried on are the expected results.
  struct Case {
    const char* name;
    std::optional<std::string> mark;
    std::string held;  // a link opened in this run
    std::string link;
    int64_t end;
    std::optional<int64_t> deeplinkExpired;
    bool firstOpen;
    std::string carried;  // by the session-start event, and reported when not empty
    std::string linkAfter;
    int64_t endAfter;
  };
  // Seven days in seconds. An answer with deeplinkExpired 7 moves the stored end to kNow + week.
  const int64_t week = 7 * 86400;
  // Worked cases: an end equal to kNow already counts as lapsed, so the link and end are cleared
  // to "" and 0. A mark of "0" makes a first open, which keeps the stored window but reports
  // nothing.
  const Case cases[] = {
      {"open window", "1", "", "https://stored", kNow + 100, 7, false, "https://stored",
       "https://stored", kNow + 100},
      {"lapsed window", "1", "", "https://stored", kNow, std::nullopt, false, "", "", 0},
      {"lapsed window, a new one from the answer", "1", "", "https://stored", kNow - 5, 7, false,
       "", "", kNow + week},
      {"a link opened in this run", "1", "app://opened", "https://stored", kNow + 100, 7, false,
       "app://opened", "app://opened", kNow + week},
      {"an empty mark is a later open", "", "", "https://stored", 0, std::nullopt, false, "", "",
       0},
      {"a mark of 0 is a first open", "0", "", "https://stored", kNow + 100, std::nullopt, true, "",
       "https://stored", kNow + 100},
  };
  int round = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    deeplink::resetHandlerState();
    DatabaseHelper& store = DatabaseHelper::shared();
    store.removeEvents(store.getEvents(100'000).value_or(std::vector<EventData>{}));
    if (c.mark) {
      storage().save(*c.mark, "___first_open");
    } else {
      storage().deleteValue("___first_open");
    }
    DeepLinkHandler::setDeepLink(c.held);
    storage().saveDeeplink(c.link);
    storage().saveDeeplinkExpireTime(c.end);
    // For example, round 3 gives "/3", so this case's answer and requests live apart from the
    // others.
    std::string prefix = std::string("/").append(std::to_string(++round));

    accept(prefix, acceptedAnswer(c.deeplinkExpired));

    std::vector<std::string> keys;
    for (const Tracked& event : tracked()) keys.push_back(event.key);
    std::vector<std::string> expectedKeys{"qvt_mmp_start_session"};
    if (c.firstOpen) expectedKeys.insert(expectedKeys.begin(), "qvt_mmp_first_open");
    EXPECT_EQ(keys, expectedKeys);
    ASSERT_FALSE(tracked().empty());
    EXPECT_EQ(tracked().back().deeplink, c.carried);
    // The deferred-link request is sent only on a first open.
    EXPECT_EQ(backEnd.requestsTo(prefix + kVerifyPath).size(), c.firstOpen ? 1u : 0u);
    std::vector<test::RecordedRequest> reports = backEnd.requestsTo(prefix + kReportPath);
    ASSERT_EQ(reports.size(), c.carried.empty() ? 0u : 1u);
    if (!reports.empty()) {
      EXPECT_EQ(reports[0].body, "{\n  \"deeplink\": \"" + c.carried + "\"\n}");
    }
    EXPECT_EQ(storage().getDeeplink(), c.linkAfter);
    EXPECT_EQ(storage().getDeeplinkExpireTime(), c.endAfter);
    // A first open stores "1" whatever the mark was. Otherwise the mark is left as it was.
    EXPECT_EQ(storage().getValue("___first_open"), c.firstOpen ? "1" : c.mark);
  }
}

// The answer to the link report only changes the log. A text body is logged behind "MMP: ", a body
// that isn't UTF-8 logs "MMP: No data", and a dropped connection logs nothing.
TEST_F(SessionStartTest, TheReportsAnswerIsOnlyLogged) {
  // Dev mode is on so the request and its answer are written to standard output, which this test
  // captures.
  test::DevModeScope devMode(true);
  struct Case {
    const char* name;
    std::optional<std::string> body;  // none: the connection is dropped
    std::vector<std::string> log;
  };
  const Case cases[] = {
      {"a text", R"({"responseCode":200})", {R"(MMP: {"responseCode":200})"}},
      {"not UTF-8", "\xff\xfe", {"MMP: No data"}},
      {"no answer", std::nullopt, {}},
  };
  int round = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string prefix = std::string("/").append(std::to_string(++round));
    SessionManager::authWithBaseUrl("PARTNER-1", "", backEnd.baseUrl() + prefix);
    idle();
    if (c.body) {
      backEnd.answer(prefix + kReportPath, 200, *c.body);
    } else {
      backEnd.dropConnection(prefix + kReportPath);
    }
    // The held link is what sendSessionDeeplink posts.
    DeepLinkHandler::setDeepLink("app://opened");

    testing::internal::CaptureStdout();
    SessionManager::sendSessionDeeplink();
    idle();
    std::vector<std::string> written = test::outputLines(testing::internal::GetCapturedStdout());

    ASSERT_EQ(backEnd.requestsTo(prefix + kReportPath).size(), 1u);
    // What follows the request's own lines (its header fields come last) is the answer's.
    size_t headers = 0;
    while (headers < written.size() && written[headers] != "MMP: ---- HEADERS ----") ++headers;
    // With the marker at index h, line h+1 is still the request's, and the answer starts at h+2.
    // For a dropped connection that start equals the end, which gives the empty list.
    ASSERT_LT(headers + 1, written.size());
    std::vector<std::string> answerLines(written.begin() + static_cast<std::ptrdiff_t>(headers + 2),
                                         written.end());
    EXPECT_EQ(answerLines, c.log);
  }
  size_t sent = backEnd.requests().size();
  // Dropping the held link leaves sendSessionDeeplink nothing to send, so the request count must
  // not grow.
  deeplink::resetHandlerState();
  SessionManager::sendSessionDeeplink();
  idle();
  EXPECT_EQ(backEnd.requests().size(), sent) << "without a link nothing is posted";
}

}  // namespace
}  // namespace corvane::core
