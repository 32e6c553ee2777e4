/*
 * Tests DeepLinkHandler's shared static state: the last and current deep links, the stored link
 * and the end of its window kept in StorageHelper under two keys, and the verification request
 * built from device values. The tests also cover how the verification answer reaches the host
 * callback and is reported, and the selectors reachable through the runtime class table. The state
 * outlives a single test, so SetUp, TearDown and the table-driven cases reset it and clear the two
 * stored keys before acting. Requests go to a fake back end that answers by path, and the fake
 * clock is drained with idle() before results are read. With dev mode on, the handler's log lines
 * on standard output are captured and filtered by their MMP prefix and path.
 */
#include "corvane/deep_link_handler.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "base/json.h"
#include "core/session/session_manager.h"
#include "core/storage/storage_helper.h"
#include "deeplink/deep_link_state.h"
#include "platform/runtime/class_table.h"
#include "support/dev_mode.h"
#include "support/fake_back_end.h"
#include "support/fake_interface_addresses.h"
#include "support/fake_platform.h"
#include "support/options_scope.h"
#include "support/output_lines.h"

namespace corvane {
namespace {

using core::SessionManager;
using core::StorageHelper;
using platform::AddressFamily;

constexpr const char* kVerifyPath = "/partner/unified-deeplink/verify";
constexpr const char* kReportPath = "/partner/session-deeplink";
constexpr int64_t kNow = 1'700'000'000;  // the manual clock's wall time
// Shows that window ends computed from kNow stop at the largest int64 instead of wrapping around.
constexpr int64_t kMax = std::numeric_limits<int64_t>::max();

// The interface list is set per case through addresses.entries, and nullopt there means the
// platform gives no list at all.
class HandlerPlatform : public test::FakePlatform {
 public:
  platform::InterfaceAddresses& interfaceAddresses() override { return addresses; }
  test::FakeInterfaceAddresses addresses;
};

// The calls the host's callback received, from whichever thread; `alsoDo` runs under the same
// lock, so what it records is safe to read once the calls are over.
class CallbackLog {
 public:
  // The returned callback captures this, so the log must outlive every use of the callback by the
  // handler.
  DeepLinkHandler::Callback callback(std::function<void(const std::string&)> alsoDo = nullptr) {
    return [this, alsoDo](const std::string& link) {
      std::lock_guard lock(mutex_);
      if (alsoDo) alsoDo(link);
      links_.push_back(link);
    };
  }
  std::vector<std::string> links() {
    std::lock_guard lock(mutex_);
    return links_;
  }

 private:
  std::mutex mutex_;
  std::vector<std::string> links_;
};

class DeepLinkHandlerTest : public testing::Test {
 protected:
  void SetUp() override {
    // Reset first, so no link, window or callback held in memory by an earlier test carries into
    // this one.
    deeplink::resetHandlerState();
    // Relative paths go to the fake back end; the handshake this posts is refused with 404.
    SessionManager::clear();
    SessionManager::authWithBaseUrl("PARTNER-1", "", backEnd.baseUrl());
    idle();
  }
  void TearDown() override { deeplink::resetHandlerState(); }

  void idle() { ASSERT_TRUE(platform.time.runUntilIdle()); }
  StorageHelper& storage() { return StorageHelper::shared(); }
  // The handler keeps the link and the Unix second its window ends as text under these keys; an
  // end of "0" means there is no window.
  std::optional<std::string> storedLink() { return storage().getValue("MMP_Deeplink"); }
  std::optional<std::string> storedEnd() {
    return storage().getValue("MMP_SessionExpireTimeInSeconds_Deeplink");
  }
  // A nullopt half leaves that key as it is, so a case can store only the link or only the end.
  void storePair(const std::optional<std::string>& link, const std::optional<std::string>& end) {
    if (link) storage().save(*link, "MMP_Deeplink");
    if (end) storage().save(*end, "MMP_SessionExpireTimeInSeconds_Deeplink");
  }

  test::OptionsScope options;
  HandlerPlatform platform;
  test::FakeBackEnd backEnd;
};

// setDeepLink sets the last and current link to the same value and stores a non-empty link without
// touching the window end. An empty link clears both in memory but leaves the stored link in
// place.
TEST_F(DeepLinkHandlerTest, SetDeepLinkSetsBothLinksAndStoresOnlyANonEmptyLink) {
  storePair("https://stored", "123");
  DeepLinkHandler::setDeepLink("https://opened");
  EXPECT_EQ(DeepLinkHandler::getLastDeepLink(), "https://opened");
  EXPECT_EQ(DeepLinkHandler::getCurrentDeepLink(), "https://opened");
  EXPECT_EQ(storedLink(), "https://opened");
  EXPECT_EQ(storedEnd(), "123") << "the window is left alone";

  DeepLinkHandler::setDeepLink("");
  EXPECT_EQ(DeepLinkHandler::getLastDeepLink(), "");
  EXPECT_EQ(DeepLinkHandler::getCurrentDeepLink(), "");
  EXPECT_EQ(storedLink(), "https://opened");
}

// initDeeplink takes up the stored link as the last link only if no link is held in memory and the
// stored end parses as a number above the current time. With a window still open but no stored
// link, the pair is left alone and the last link stays empty. In every other case both keys are
// rewritten to an empty link and "0". The current link is never changed.
TEST_F(DeepLinkHandlerTest, InitDeeplinkTakesUpAnOpenStoredLinkOrClearsThePair) {
  struct Case {
    const char* name;
    std::string held;
    std::optional<std::string> link;
    std::optional<std::string> end;
    std::string lastAfter;
    std::optional<std::string> linkAfter;
    std::optional<std::string> endAfter;
  };
  // One second past the fake clock's wall time, the earliest end that still counts as open; an end
  // of kNow itself counts as closed.
  const std::string open = std::to_string(kNow + 1);
  const std::string lowest = std::to_string(std::numeric_limits<int64_t>::min());
  const Case cases[] = {
      {"open window", "", "https://s", open, "https://s", "https://s", open},
      {"open window, no stored link", "", std::nullopt, open, "", std::nullopt, open},
      {"window ends now", "", "https://s", std::to_string(kNow), "", "", "0"},
      {"no window", "", "https://s", "0", "", "", "0"},
      {"nothing stored", "", std::nullopt, std::nullopt, "", "", "0"},
      {"window not a number", "", "https://s", "soon", "", "", "0"},
      {"window at the lowest second", "", "https://s", lowest, "", "", "0"},
      {"window at the last second", "", "https://s", std::to_string(kMax), "https://s", "https://s",
       std::to_string(kMax)},
      {"a link held", "https://held", "https://s", open, "https://held", "", "0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    deeplink::resetHandlerState();
    storage().deleteValue("MMP_Deeplink");
    storage().deleteValue("MMP_SessionExpireTimeInSeconds_Deeplink");
    // setDeepLink writes a non-empty link to the store, so storePair runs after it to overwrite
    // that link with the one the case wants stored.
    DeepLinkHandler::setDeepLink(c.held);
    storePair(c.link, c.end);

    DeepLinkHandler::initDeeplink();

    EXPECT_EQ(DeepLinkHandler::getLastDeepLink(), c.lastAfter);
    EXPECT_EQ(DeepLinkHandler::getCurrentDeepLink(), c.held) << "the current link is not touched";
    EXPECT_EQ(storedLink(), c.linkAfter);
    EXPECT_EQ(storedEnd(), c.endAfter);
  }
}

// saveDeeplink does nothing for zero or negative days. It also does nothing when the stored link
// equals the held link and has a non-zero end, even one already past; the equality holds between
// composed and decomposed forms of the same accented text. Otherwise it stores the held link with
// an end of now plus days times 86400, stopping at the int64 maximum. For example, one day gives
// kNow + 86400.
TEST_F(DeepLinkHandlerTest, SaveDeeplinkSetsAWindowOnceForALink) {
  struct Case {
    const char* name;
    std::string held;
    std::optional<std::string> link;
    std::optional<std::string> end;
    int64_t days;
    std::optional<std::string> linkAfter;
    std::optional<std::string> endAfter;
  };
  const std::string past = std::to_string(kNow - 10);
  const Case cases[] = {
      {"no days", "https://a", "https://s", "0", 0, "https://s", "0"},
      {"negative days", "https://a", std::nullopt, std::nullopt, -3, std::nullopt, std::nullopt},
      {"same link with a window", "https://a", "https://a", past, 7, "https://a", past},
      {"same link, canonically", "caf\u00e9", "cafe\u0301", past, 7, "cafe\u0301", past},
      {"same link without a window", "https://a", "https://a", "0", 7, "https://a",
       std::to_string(kNow + 7 * 86400)},
      {"another link", "https://a", "https://s", past, 1, "https://a",
       std::to_string(kNow + 86400)},
      {"no link held, no window", "", "", "0", 2, "", std::to_string(kNow + 2 * 86400)},
      {"days past the end of time", "https://a", "https://s", "0", kMax, "https://a",
       std::to_string(kMax)},
      {"a window ending just past the end of time", "https://a", "https://s", "0", kMax / 86400,
       "https://a", std::to_string(kMax)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    deeplink::resetHandlerState();
    storage().deleteValue("MMP_Deeplink");
    storage().deleteValue("MMP_SessionExpireTimeInSeconds_Deeplink");
    DeepLinkHandler::setDeepLink(c.held);
    // setDeepLink has just stored the held link, so it is removed again and only what storePair
    // writes is in the store.
    storage().deleteValue("MMP_Deeplink");
    storePair(c.link, c.end);

    DeepLinkHandler::saveDeeplink(c.days);

    EXPECT_EQ(storedLink(), c.linkAfter);
    EXPECT_EQ(storedEnd(), c.endAfter);
  }
  // The longest window stays open: the next session takes its link up.
  deeplink::resetHandlerState();
  DeepLinkHandler::initDeeplink();
  EXPECT_EQ(DeepLinkHandler::getLastDeepLink(), "https://a");
}

// The body carries the lowercased model as platform, the address only when one is found, and the
// lowercased system version and system name, in that key order. en0 is chosen over pdp_ip0 even
// when it comes later in the list. pdp_ip0 is used alone, with an IPv6 address too. Other
// interfaces, or no list at all, leave ip_address out.
TEST_F(DeepLinkHandlerTest, VerificationRequestCarriesTheLowerCasedDeviceValues) {
  platform.deviceFake.modelName = "iPhone";
  platform.deviceFake.systemNameText = "iOS";
  platform.deviceFake.systemVersionText = "17.2 Beta";
  struct Case {
    const char* name;
    std::optional<std::vector<platform::InterfaceAddress>> entries;
    std::optional<std::string> address;
  };
  const Case cases[] = {
      {"Wi-Fi first",
       std::vector<platform::InterfaceAddress>{{"pdp_ip0", AddressFamily::kIPv4, "10.0.0.9"},
                                               {"en0", AddressFamily::kIPv4, "192.168.1.4"}},
       "192.168.1.4"},
      {"cellular alone",
       std::vector<platform::InterfaceAddress>{{"pdp_ip0", AddressFamily::kIPv6, "fe80::1"}},
       "fe80::1"},
      {"neither", std::vector<platform::InterfaceAddress>{{"lo", AddressFamily::kIPv4, "1.1.1.1"}},
       std::nullopt},
      {"no list", std::nullopt, std::nullopt},
  };
  size_t sent = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    platform.addresses.entries = c.entries;
    DeepLinkHandler::getUDL();
    idle();
    std::vector<test::RecordedRequest> requests = backEnd.requestsTo(kVerifyPath);
    // Each getUDL posts one verification request, so the count grows by exactly one per case.
    ASSERT_EQ(requests.size(), ++sent);
    Result<Value> body = json::read(requests.back().body);
    ASSERT_TRUE(body.ok());
    Dictionary expected{{"platform", "iphone"}};
    if (c.address) expected.set("ip_address", *c.address);
    expected.set("version", "17.2 beta");
    expected.set("os", "ios");
    EXPECT_EQ(body.value(), Value(expected)) << requests.back().body;
    // The keys are also compared as sequences, so that the order of the keys in the body is
    // checked as well as their values.
    std::vector<std::string> keys;
    for (const auto& entry : *body.value().dictionary()) keys.push_back(entry.key);
    std::vector<std::string> expectedKeys;
    for (const auto& entry : expected) expectedKeys.push_back(entry.key);
    EXPECT_EQ(keys, expectedKeys);
  }
  // After the loop the handler reports the values from the last request: the lowercased model, and
  // no address because the last case had no list.
  EXPECT_EQ(DeepLinkHandler::deviceIdentifier(), "iphone");
  EXPECT_EQ(DeepLinkHandler::ipAddress(), std::nullopt);
}

// One deferred-link answer after a link may have been opened in this run; the callback, when set,
// must see the link before the session report starts (which clears the stored window it reads).
TEST_F(DeepLinkHandlerTest, VerificationAnswerHandsTheCurrentLinkToTheHostThenReports) {
  // Dev mode is on so the handler writes the log lines this test checks.
  test::DevModeScope devMode(true);
  struct Case {
    const char* name;
    std::optional<std::string> body;  // none: the connection is dropped
    std::string opened;               // a link opened earlier in this run
    bool callbackSet;
    std::string linksAfter;
    std::vector<std::string> calls;  // also the links reported, one report per call
    std::vector<std::string> log;    // after the body's own line; "" stands for an error text
  };
  // The text logged for JSON that parses but is not an object holding an object under data, such
  // as "[1]", "{}" or {"data":3}.
  const std::string failed = "Failed to convert JSON data to dictionary.";
  const std::string found = R"({"data":{"deeplink":"https://x/found"}})";
  const Case cases[] = {
      {"a link, with a callback", found, "", true, "https://x/found", {"https://x/found"}, {}},
      {"a link, no callback", found, "", false, "https://x/found", {}, {}},
      {"a link replaces one opened",
       found,
       "https://x/opened",
       true,
       "https://x/found",
       {"https://x/found"},
       {}},
      {"an empty link", R"({"data":{"deeplink":""}})", "https://x/opened", true, "", {}, {}},
      {"no link after one opened",
       R"({"data":{}})",
       "https://x/opened",
       true,
       "https://x/opened",
       {"https://x/opened"},
       {}},
      {"a link that is a number",
       R"({"data":{"deeplink":5}})",
       "https://x/opened",
       true,
       "https://x/opened",
       {"https://x/opened"},
       {}},
      {"an array",
       "[1]",
       "https://x/opened",
       true,
       "https://x/opened",
       {"https://x/opened"},
       {failed}},
      {"an empty object",
       "{}",
       "https://x/opened",
       true,
       "https://x/opened",
       {"https://x/opened"},
       {failed}},
      {"data a number",
       R"({"data":3})",
       "https://x/opened",
       true,
       "https://x/opened",
       {"https://x/opened"},
       {failed}},
      {"nothing held", "{}", "", true, "", {}, {failed}},
      {"not JSON", "<html>", "https://x/opened", true, "https://x/opened", {}, {""}},
      {"a bare number", "7", "https://x/opened", true, "https://x/opened", {}, {""}},
      {"no body", std::nullopt, "https://x/opened", true, "https://x/opened", {}, {}},
  };
  int round = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    deeplink::resetHandlerState();
    // A base URL per round keeps each case's verify and report paths apart on the shared back end.
    std::string prefix = "/" + std::to_string(++round);
    SessionManager::authWithBaseUrl("PARTNER-1", "", backEnd.baseUrl() + prefix);
    // Drains the handshake that the new authentication posts, so it does not mix with this case's
    // requests.
    idle();
    if (c.body) {
      backEnd.answer(prefix + kVerifyPath, 200, *c.body);
    } else {
      backEnd.dropConnection(prefix + kVerifyPath);
    }
    DeepLinkHandler::setDeepLink(c.opened);
    // Only the end is stored, 100 seconds ahead so that the window is open; the callback records
    // it to show that the report has not yet reset it.
    storePair(std::nullopt, std::to_string(kNow + 100));
    CallbackLog calls;
    std::vector<std::optional<std::string>> windowSeenByCallback;
    if (c.callbackSet) {
      DeepLinkHandler::setHandleDeeplink(calls.callback([&](const std::string&) {
        // The state is not locked while the host runs: it may read it.
        windowSeenByCallback.push_back(storedEnd());
        DeepLinkHandler::getCurrentDeepLink();
      }));
    }

    testing::internal::CaptureStdout();
    DeepLinkHandler::getUDL();
    idle();
    std::vector<std::string> written = test::outputLines(testing::internal::GetCapturedStdout());

    EXPECT_EQ(DeepLinkHandler::getLastDeepLink(), c.linksAfter);
    EXPECT_EQ(DeepLinkHandler::getCurrentDeepLink(), c.linksAfter);
    EXPECT_EQ(calls.links(), c.calls);
    std::vector<test::RecordedRequest> reports = backEnd.requestsTo(prefix + kReportPath);
    // There is one report per callback call, so a case with no callback, or with no link to give,
    // expects no report at all.
    ASSERT_EQ(reports.size(), c.calls.size());
    for (size_t i = 0; i < reports.size(); ++i) {
      EXPECT_EQ(reports[i].body, "{\n  \"deeplink\": \"" + c.calls[i] + "\"\n}");
      // Each value the callback saw must still be the stored end, which shows the callback ran
      // before the report rewrote the pair.
      EXPECT_EQ(windowSeenByCallback[i], std::to_string(kNow + 100));
    }
    if (!reports.empty()) {
      EXPECT_EQ(storedEnd(), "0") << "the report refreshed the stored pair";
    }

    std::vector<std::string> verifyLines;
    for (const std::string& line : written) {
      // Only lines under the verify path are kept, so handshake and report logging do not affect
      // the counts.
      if (line.starts_with(std::string("MMP: ") + kVerifyPath)) verifyLines.push_back(line);
    }
    // A dropped connection logs nothing under the verify path.
    if (!c.body) {
      EXPECT_TRUE(verifyLines.empty());
      continue;
    }
    ASSERT_EQ(verifyLines.size(), 1 + c.log.size());
    const std::string head = std::string("MMP: ") + kVerifyPath + ": ";
    // The first line always echoes the raw body; any parse message follows it.
    EXPECT_EQ(verifyLines[0], head + *c.body);
    for (size_t i = 0; i < c.log.size(); ++i) {
      // An empty entry in the expected log stands for an error description, which is matched only
      // by its start.
      if (c.log[i].empty()) {
        EXPECT_TRUE(verifyLines[i + 1].starts_with(head + "Error Domain=")) << verifyLines[i + 1];
      } else {
        EXPECT_EQ(verifyLines[i + 1], head + c.log[i]);
      }
    }
  }
}

// A body whose bytes are not valid UTF-8 is logged as "No data", followed by one error description
// line.
TEST_F(DeepLinkHandlerTest, AVerificationAnswerThatIsNotUtf8IsLoggedAsNoData) {
  test::DevModeScope devMode(true);
  backEnd.answer(kVerifyPath, 200, "\xff\xfe");
  testing::internal::CaptureStdout();
  DeepLinkHandler::getUDL();
  idle();
  std::vector<std::string> written;
  for (const std::string& line : test::outputLines(testing::internal::GetCapturedStdout())) {
    if (line.starts_with(std::string("MMP: ") + kVerifyPath)) written.push_back(line);
  }
  ASSERT_EQ(written.size(), 2u);
  EXPECT_EQ(written[0], std::string("MMP: ") + kVerifyPath + ": No data");
  EXPECT_TRUE(written[1].starts_with(std::string("MMP: ") + kVerifyPath + ": Error Domain="));
}

// The slot keeps only the last callback set. Setting nullptr empties it, and handleDeeplink() then
// converts to false.
TEST_F(DeepLinkHandlerTest, TheCallbackSlotHoldsTheLastCallbackSetOrNone) {
  CallbackLog first;
  DeepLinkHandler::setHandleDeeplink(first.callback());
  ASSERT_TRUE(DeepLinkHandler::handleDeeplink());
  DeepLinkHandler::handleDeeplink()("https://x");
  EXPECT_EQ(first.links(), std::vector<std::string>{"https://x"});
  DeepLinkHandler::setHandleDeeplink(nullptr);
  EXPECT_FALSE(DeepLinkHandler::handleDeeplink());
}

// Finds the handler in the runtime class table by name and sends each selector to the class. Every
// send must succeed and return what the static API returns. A count of 1 sent to
// saveDeeplinkWithDeeplinkCountDate: gives an end of kNow + 86400, initDeeplink sent after a reset
// takes the stored link up, and getUDL posts one verification request.
TEST_F(DeepLinkHandlerTest, TheRuntimeReachesEveryRegisteredSelector) {
  using platform::runtime::RuntimeValue;
  const platform::runtime::RuntimeClass* handler =
      platform::runtime::ClassTable::shared().find("DeepLinkHandler");
  ASSERT_NE(handler, nullptr);
  auto send = [&](const char* selector, std::vector<RuntimeValue> arguments = {}) {
    platform::runtime::Outcome sent = handler->sendToClass(selector, arguments);
    EXPECT_TRUE(sent.ok()) << selector << ": " << sent.message;
    return sent.value;
  };
  auto optionalText = [](const RuntimeValue& value) {
    return value.text() != nullptr ? std::optional<std::string>(*value.text()) : std::nullopt;
  };
  // Making an instance through the init selector must yield an object, even though the tests use
  // only class-level sends.
  EXPECT_NE(handler->makeInstance("init", {}).value.object(), nullptr);

  CallbackLog calls;
  send("setHandleDeeplink:", {RuntimeValue::callback(calls.callback())});
  RuntimeValue slot = send("handleDeeplink");
  ASSERT_NE(slot.callback(), nullptr);
  (*slot.callback())("https://x");
  EXPECT_EQ(calls.links(), std::vector<std::string>{"https://x"});

  EXPECT_EQ(optionalText(send("deviceIdentifier")), DeepLinkHandler::deviceIdentifier());
  EXPECT_EQ(optionalText(send("osVersion")), DeepLinkHandler::osVersion());
  EXPECT_EQ(optionalText(send("osName")), DeepLinkHandler::osName());
  EXPECT_EQ(optionalText(send("ipAddress")), DeepLinkHandler::ipAddress());

  send("setDeepLinkWithUrl:", {RuntimeValue::text("https://opened")});
  EXPECT_EQ(optionalText(send("getLastDeepLink")), "https://opened");
  EXPECT_EQ(optionalText(send("getCurrentDeepLink")), "https://opened");
  send("saveDeeplinkWithDeeplinkCountDate:", {RuntimeValue::int64(1)});
  EXPECT_EQ(storedEnd(), std::to_string(kNow + 24 * 60 * 60));
  deeplink::resetHandlerState();
  send("initDeeplink");
  EXPECT_EQ(DeepLinkHandler::getLastDeepLink(), "https://opened") << "taken up from the store";
  send("getUDL");
  idle();
  EXPECT_EQ(backEnd.requestsTo(kVerifyPath).size(), 1u);
}

}  // namespace
}  // namespace corvane
