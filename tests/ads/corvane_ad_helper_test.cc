/*
 * Tests CorvaneAdHelper against a fake back end. A fetch posts the ad id and type to the list path
 * and hands its callback one optional AdItem; tracking calls post an action to the tracking path
 * and ignore the answer. fetch() starts a request, waits for the fixture to go idle and returns
 * what the callback saw. It reads that record under a mutex because the callback runs on the
 * transport's delegate queue. The cases pin which JSON shapes become an AdItem and which failures
 * print a line.
 */
#include "corvane/corvane_ad_helper.h"

#include <gtest/gtest.h>

#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "ads/ad_answer.h"
#include "base/json.h"
#include "support/back_end_fixture.h"
#include "support/dev_mode.h"
#include "support/output_lines.h"

namespace corvane {
namespace {

constexpr const char* kAdList = "/retail-media/sdk/a/list";
constexpr const char* kTracking = "/retail-media/sdk/a/tracking-action";
constexpr const char* kTwoPages =
    R"({"adData": ["one", "two"], "adDataJson": "{}", "size": {"width": 320, "height": 100}})";

// One fetch's record: the ad the callback got, how many times it ran, and whether it ran on the
// delegate queue.
struct Fetched {
  std::optional<AdItem> ad;
  int calls = 0;
  bool onDelegateQueue = false;
};

class CorvaneAdHelperTest : public test::BackEndFixture {
 protected:
  Fetched fetch(const std::string& adId = "A-1", const std::string& adType = "BANNER") {
    // The callback may run on another thread, so the record is written and read under this lock;
    // idle() returns only after the answer is handled.
    std::mutex mutex;
    Fetched fetched;
    CorvaneAdHelper::getAd(adId, adType, [&](std::optional<AdItem> ad) {
      std::lock_guard lock(mutex);
      fetched.ad = std::move(ad);
      ++fetched.calls;
      fetched.onDelegateQueue = platform.transport.delegateQueue().isCurrent();
    });
    idle();
    std::lock_guard lock(mutex);
    return fetched;
  }

  // The body of the one request the path has received.
  Value onlyBodyTo(const std::string& path) {
    std::vector<test::RecordedRequest> received = backEnd.requestsTo(path);
    // Each check expects exactly one request; with none, a null Value makes the later comparison
    // fail instead of indexing an empty vector.
    EXPECT_EQ(received.size(), 1u);
    if (received.empty()) return Value();
    EXPECT_EQ(received[0].method, "POST");
    Result<Value> body = json::read(received[0].body);
    return body ? body.value() : Value();
  }
};

TEST_F(CorvaneAdHelperTest, AFetchPostsThePlacementAndCallsBackOnceWithTheAd) {
  backEnd.answer(kAdList, 200, kTwoPages);
  // An empty ad id is still sent, as "", next to the type.
  Fetched fetched = fetch("", "PRODUCT");

  EXPECT_EQ(onlyBodyTo(kAdList), Value(Dictionary{{"ad_id", ""}, {"ad_type", "PRODUCT"}}));
  EXPECT_EQ(fetched.calls, 1);
  EXPECT_TRUE(fetched.onDelegateQueue);
  ASSERT_TRUE(fetched.ad.has_value());
  EXPECT_EQ(fetched.ad->adData(), (std::vector<std::string>{"one", "two"}));
  EXPECT_EQ(fetched.ad->adDataJson(), "{}");
  EXPECT_EQ(fetched.ad->size(), AdItem::AdSize(320, 100));
  EXPECT_EQ(
      fetched.ad->description(),
      R"(AdItem(adData: ["one", "two"], adDataJson: {}, size: AdSize(width: 320, height: 100)))");
}

TEST_F(CorvaneAdHelperTest, OnlyABareObjectOfTheRightKindsIsAnAdAndOnlyNonJsonPrints) {
  struct Case {
    const char* name;
    std::string body;
    std::optional<AdItem> ad;
    bool printsParseError = false;
  };
  const AdItem twoPages({"one", "two"}, "{}", AdItem::AdSize(320, 100));
  // Only a bare object becomes an ad: adData a list of text, adDataJson text, and size with width
  // and height that are integral and fit 64 bits, with no other member in size. Wrapped or listed
  // payloads and wrong kinds give nullopt silently. Only bodies that are not a JSON object or list
  // print the reader's error.
  const Case cases[] = {
      {"two pages", kTwoPages, twoPages},
      {"no pages", R"({"adData": [], "adDataJson": "", "size": {"width": 1, "height": -2}})",
       AdItem({}, "", AdItem::AdSize(1, -2))},
      {"integral number written with a fraction and other members ignored",
       R"({"adData": ["one", "two"], "adDataJson": "{}", "size": {"width": 320.0, "height": 1e2},)"
       R"( "responseCode": 200})",
       twoPages},
      {"extra text member in size",
       R"({"adData": [], "adDataJson": "", "size": {"width": 320, "height": 100, "unit": "px"}})",
       std::nullopt},
      {"fractional width",
       R"({"adData": [], "adDataJson": "", "size": {"width": 320.5, "height": 100}})",
       std::nullopt},
      {"width as text",
       R"({"adData": [], "adDataJson": "", "size": {"width": "320", "height": 100}})",
       std::nullopt},
      {"width past 64 bits",
       R"({"adData": [], "adDataJson": "", "size": {"width": 1e19, "height": 100}})", std::nullopt},
      {"no height", R"({"adData": [], "adDataJson": "", "size": {"width": 320}})", std::nullopt},
      {"number among the pages",
       R"({"adData": ["one", 2], "adDataJson": "", "size": {"width": 320, "height": 100}})",
       std::nullopt},
      {"companion text missing", R"({"adData": [], "size": {"width": 320, "height": 100}})",
       std::nullopt},
      {"companion as object",
       R"({"adData": [], "adDataJson": {}, "size": {"width": 320, "height": 100}})", std::nullopt},
      {"envelope", std::string(R"({"responseCode": 200, "data": )") + kTwoPages + "}",
       std::nullopt},
      {"top-level array", std::string("[") + kTwoPages + "]", std::nullopt},
      {"not UTF-8", "{\"adData\": [\"\xff\"]}", std::nullopt},
      {"not JSON", "<html>busy</html>", std::nullopt, true},
      {"bare number", "42", std::nullopt, true},
      {"empty body", "", std::nullopt, true},
  };
  // Each case answers the same path with a new canned body and fetches again with the default id
  // "A-1" and type "BANNER".
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    backEnd.answer(kAdList, 200, c.body);
    testing::internal::CaptureStdout();
    Fetched fetched = fetch();
    std::vector<std::string> printed = test::outputLines(testing::internal::GetCapturedStdout());

    EXPECT_EQ(fetched.calls, 1);
    EXPECT_EQ(fetched.ad, c.ad);
    if (c.printsParseError) {
      // The expected line is the error text json::readObjectOrList gives for the same body, so the
      // test follows that reader's wording.
      Result<Value> parsed = json::readObjectOrList(c.body);
      ASSERT_FALSE(parsed.ok());
      EXPECT_EQ(printed, std::vector<std::string>{parsed.error().localizedDescription()});
    } else {
      EXPECT_EQ(printed, std::vector<std::string>{});
    }
  }
}

TEST_F(CorvaneAdHelperTest, TheParseErrorLineHasNoPrefixWhenTheDebugLogIsOn) {
  // With dev mode on, other lines carry the "MMP: " prefix. Those lines are dropped before
  // comparing, and the parse error must still be the one line left without a prefix.
  test::DevModeScope devMode(true);
  backEnd.answer(kAdList, 200, "not json");
  testing::internal::CaptureStdout();
  Fetched fetched = fetch();
  std::vector<std::string> printed = test::outputLines(testing::internal::GetCapturedStdout());

  EXPECT_FALSE(fetched.ad.has_value());
  std::vector<std::string> unprefixed;
  for (const std::string& line : printed) {
    if (!line.starts_with("MMP: ")) unprefixed.push_back(line);
  }
  EXPECT_EQ(unprefixed,
            std::vector<std::string>{json::read("not json").error().localizedDescription()});
}

TEST_F(CorvaneAdHelperTest, AnErrorMeansNoAdEvenWithABody) {
  // Two failing routes: a dropped connection, and a cleared session whose missing base URL leaves
  // only the bare path.
  backEnd.dropConnection(kAdList);
  Fetched dropped = fetch();
  EXPECT_EQ(dropped.calls, 1);
  EXPECT_FALSE(dropped.ad.has_value());

  core::SessionManager::clear();  // no base URL: the path alone cannot be reached
  Fetched unreachable = fetch();
  EXPECT_EQ(unreachable.calls, 1);
  EXPECT_FALSE(unreachable.ad.has_value());

  // adFromAnswer needs a body and no error; an error wins over a body that would parse, and no
  // body with no error is still no ad.
  const Error failure("NSURLErrorDomain", -1001, "The request timed out.");
  EXPECT_FALSE(ads::adFromAnswer(std::string(kTwoPages), failure).has_value());
  EXPECT_FALSE(ads::adFromAnswer(std::nullopt, std::nullopt).has_value());
  EXPECT_TRUE(ads::adFromAnswer(std::string(kTwoPages), std::nullopt).has_value());
}

TEST_F(CorvaneAdHelperTest, TheJsonFormsCarryTheThreeMembersAndTheDescriptionEscapesPages) {
  // The pages hold quotes, a backslash, a newline, a tab and the byte 0x01, to test escaping in
  // both printed forms.
  const AdItem ad({"<p class=\"x\">a\\b</p>\n", "\t\x01"}, "{\"k\": 1}", AdItem::AdSize(300, 250));

  std::optional<std::string> text = ad.toJsonString();
  ASSERT_TRUE(text.has_value());
  EXPECT_NE(text->find('\n'), std::string::npos) << "pretty-printed";
  Result<Value> parsed = json::read(*text);
  ASSERT_TRUE(parsed.ok());
  ASSERT_NE(parsed.value().dictionary(), nullptr);
  // The JSON form has exactly three members and reads back into an equal AdItem.
  EXPECT_EQ(parsed.value().dictionary()->size(), 3u);
  EXPECT_EQ(ads::parseAdItem(*text), ad);

  EXPECT_EQ(ad.description(),
            R"(AdItem(adData: ["<p class=\"x\">a\\b</p>\n", "\t\u{1}"], adDataJson: {"k": 1}, )"
            R"(size: AdSize(width: 300, height: 250)))");
  EXPECT_EQ(AdItem({}, "", AdItem::AdSize(0, 0)).description(),
            "AdItem(adData: [], adDataJson: , size: AdSize(width: 0, height: 0))");

  EXPECT_FALSE(AdItem({"\xff"}, "", AdItem::AdSize(1, 1)).toJsonString().has_value())
      << "a page that is not text has no JSON form";
}

TEST_F(CorvaneAdHelperTest, ImpressionsAndClicksPostTheActionAndIgnoreTheAnswer) {
  // A 500 answer with a body that is not JSON still prints nothing, because tracking ignores the
  // answer.
  backEnd.answer(kTracking, 500, "not json");
  testing::internal::CaptureStdout();
  CorvaneAdHelper::trackImpression("A-1", "P-9");
  idle();
  CorvaneAdHelper::trackClick("A-1", "");
  idle();
  // showAd adds no tracking request and prints nothing.
  CorvaneAdHelper::showAd();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");

  std::vector<test::RecordedRequest> received = backEnd.requestsTo(kTracking);
  ASSERT_EQ(received.size(), 2u);
  // An empty product id is sent as "", not left out.
  const Dictionary expected[] = {
      {{"ad_id", "A-1"}, {"action", "IMPRESSION"}, {"product_id", "P-9"}},
      {{"ad_id", "A-1"}, {"action", "CLICK"}, {"product_id", ""}},
  };
  for (size_t i = 0; i < received.size(); ++i) {
    EXPECT_EQ(received[i].method, "POST");
    Result<Value> body = json::read(received[i].body);
    ASSERT_TRUE(body.ok());
    EXPECT_EQ(body.value(), Value(expected[i]));
  }
}

}  // namespace
}  // namespace corvane
