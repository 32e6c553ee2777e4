/*
 * Tests that DeepLinkBuilder turns its parameter objects, or a dictionary from the caller, into
 * the JSON body it posts to the create or shorten path of a fake back end, and that it reports
 * each answer through its completion. Every test runs on a fake platform whose clock is drained
 * with idle(), so requests and completions have finished before the assertions read them. The
 * fixture authenticates SessionManager against the fake back end's base URL before each test.
 * Outcomes keeps what a completion received under a mutex, so the test thread can read it
 * afterwards. The tests cover the merge of the parameter sets, which store links are accepted, how
 * answers are parsed, and a parameter that cannot be written as JSON.
 */
#include "corvane/deep_link_builder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "base/json.h"
#include "core/session/session_manager.h"
#include "support/fake_back_end.h"
#include "support/fake_platform.h"
#include "support/options_scope.h"

namespace corvane {
namespace {

using core::SessionManager;

// Paths the builder posts to, relative to the base URL given in SetUp; lastBody and requestsTo
// find requests by these exact strings.
constexpr const char* kCreatePath = "/partner/deeplink/create";
constexpr const char* kShortenPath = "/partner/deeplink/shorten-link";

// What the completions of one request received, from whichever thread they ran on.
class Outcomes {
 public:
  // The returned callback captures this, so the Outcomes object must outlive every request that
  // can still complete. Each call counts itself and overwrites the stored result and error, so a
  // test can check for exactly one call and then read what that call carried.
  DeepLinkBuilder::Completion completion() {
    return [this](std::optional<DeepLinkBuilderResult> result,
                  std::optional<DeepLinkBuilderError> error) {
      std::lock_guard lock(mutex_);
      ++calls_;
      result_ = std::move(result);
      error_ = std::move(error);
    };
  }
  int calls() {
    std::lock_guard lock(mutex_);
    return calls_;
  }
  // Returns a copy taken under the lock rather than a reference, so the value a test inspects
  // cannot change under it if a completion runs late.
  std::optional<DeepLinkBuilderResult> result() {
    std::lock_guard lock(mutex_);
    return result_;
  }
  std::optional<DeepLinkBuilderError> error() {
    std::lock_guard lock(mutex_);
    return error_;
  }

 private:
  std::mutex mutex_;
  int calls_ = 0;
  std::optional<DeepLinkBuilderResult> result_;
  std::optional<DeepLinkBuilderError> error_;
};

class DeepLinkBuilderTest : public testing::Test {
 protected:
  void SetUp() override {
    // Relative paths go to the fake back end; the handshake this posts is refused with 404.
    SessionManager::clear();
    SessionManager::authWithBaseUrl("PARTNER-1", "", backEnd.baseUrl());
    // Drains the handshake here, so its request and answer are done before a test makes its own
    // requests.
    idle();
  }

  // Runs all pending work on the fake clock and fails if runUntilIdle returns false. An ASSERT
  // inside a helper returns only from the helper, so the calling test goes on after such a
  // failure.
  void idle() { ASSERT_TRUE(platform.time.runUntilIdle()); }

  // The body of the last request to the path, read back as JSON.
  Value lastBody(const std::string& path) {
    std::vector<test::RecordedRequest> requests = backEnd.requestsTo(path);
    // Without this check, back() on an empty vector would be undefined; here no request, like a
    // body that does not parse, yields an empty Value, so the case fails its comparison instead.
    if (requests.empty()) return Value();
    Result<Value> body = json::read(requests.back().body);
    return body ? body.value() : Value();
  }

  test::OptionsScope options;
  test::FakePlatform platform;
  test::FakeBackEnd backEnd;
};

// Builds the body shape that createLink sends for parameter objects: one "fields" list of {key,
// value} dictionaries in the order given. Because a list compares in order, the expectations also
// fix the key order. For example, fields({{"a","b"}}) gives {"fields":[{"key":"a","value":"b"}]}.
Value fields(std::initializer_list<std::pair<const char*, const char*>> entries) {
  List list;
  for (const auto& [key, value] : entries)
    list.push_back(Dictionary{{"key", key}, {"value", value}});
  return Dictionary{{"fields", list}};
}

// Each case configures a fresh builder, sends createLink and compares the posted body. The
// expectations show the build order: iOS keys, then Android keys, then custom parameters, then
// campaign fields. A later set replaces the value of a key that already exists in its place and
// appends keys that are new. With no parameter objects at all, an empty fields list is still sent.
TEST_F(DeepLinkBuilderTest, FieldsMergeCampaignOverCustomOverAndroidOverIOS) {
  struct Case {
    const char* name;
    std::function<void(DeepLinkBuilder&)> configure;
    Value expected;
  };
  // The constructor's argument order, read off the "every campaign field" case, is name, source,
  // code, medium, campaign and redirect URL. This set has no code and no campaign, and absent
  // fields are left out of the body rather than sent as null.
  auto campaign = [] {
    return std::make_shared<DeepLinkCorvaneParameters>("spring", "mail", std::nullopt, "email",
                                                       std::nullopt, "https://r");
  };
  const Case cases[] = {
      {"no parameter objects", [](DeepLinkBuilder&) {}, fields({})},
      {"every campaign field",
       [](DeepLinkBuilder& builder) {
         auto all = std::make_shared<DeepLinkCorvaneParameters>("n", "s", "c", "m", "k", "r");
         all->shortLinkCode = "sl";
         all->term = "t";
         all->content = "ct";
         builder.corvaneParameters = all;
       },
       fields({{"short_link_id", "sl"},
               {"name", "n"},
               {"utm_source", "s"},
               {"utm_medium", "m"},
               {"utm_campaign", "k"},
               {"utm_content", "ct"},
               {"utm_term", "t"},
               {"code", "c"},
               {"redirect_url", "r"}})},
      {"a present field replaces a custom parameter, an absent one leaves it",
       [&](DeepLinkBuilder& builder) {
         builder.corvaneParameters = campaign();
         builder.corvaneParameters->addCustomParam("utm_term", "kept");
         // The campaign also sets name and utm_source, so its values replace these two custom
         // entries in their positions. utm_term has no campaign value and keeps "kept", first in
         // the list.
         builder.corvaneParameters->addCustomParams(
             Dictionary{{"name", "replaced"}, {"utm_source", "replaced"}});
       },
       fields({{"utm_term", "kept"},
               {"name", "spring"},
               {"utm_source", "mail"},
               {"utm_medium", "email"},
               {"redirect_url", "https://r"}})},
      {"a later custom parameter wins",
       [&](DeepLinkBuilder& builder) {
         builder.corvaneParameters = campaign();
         builder.corvaneParameters->addCustomParam("utm_term", "first");
         builder.corvaneParameters->addCustomParams(Dictionary{{"utm_term", "second"}});
         // The second custom value replaces the first in place, and then the campaign's own term
         // wins over both.
         builder.corvaneParameters->term = "own";
       },
       fields({{"utm_term", "own"},
               {"name", "spring"},
               {"utm_source", "mail"},
               {"utm_medium", "email"},
               {"redirect_url", "https://r"}})},
      {"the campaign set overrides both targets",
       [&](DeepLinkBuilder& builder) {
         // No store link is set on either target, so ios_store and android_store in the
         // expectation are the pages built from the App Store id 123 and the package name
         // com.droid.
         builder.iOSParameters = std::make_shared<DeepLinkIOSParameters>("com.ios", "123");
         builder.androidParameters = std::make_shared<DeepLinkAndroidParameters>("com.droid");
         builder.corvaneParameters = campaign();
         builder.corvaneParameters->addCustomParams(
             Dictionary{{"bundle_id", "custom"}, {"package_name", "custom"}});
       },
       fields({{"bundle_id", "custom"},
               {"appstore_id", "123"},
               {"ios_store", "https://apps.apple.com/app/id123?mt=8"},
               {"package_name", "custom"},
               {"android_store", "https://play.google.com/store/apps/details?id=com.droid"},
               {"name", "spring"},
               {"utm_source", "mail"},
               {"utm_medium", "email"},
               {"redirect_url", "https://r"}})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DeepLinkBuilder builder;
    c.configure(builder);
    // The completion is ignored here; only the posted body is checked.
    builder.createLink([](auto, auto) {});
    idle();
    // The raw body is streamed so that a mismatch shows exactly what was sent.
    EXPECT_EQ(lastBody(kCreatePath), c.expected) << backEnd.requestsTo(kCreatePath).back().body;
  }
}

// Feeds each case to both an iOS and an Android parameter object with the same id, store URL and
// scheme, and checks buildParams directly without a request. A URL with a lowercase http or https
// scheme on either store host is taken as the store link on both platforms, even when the other
// host appears in its path or query. A URL with an uppercase scheme falls back to the page built
// from the id, even an empty id. A URL on another host with no id yields no keys at all.
TEST_F(DeepLinkBuilderTest, StoreLinksAreTakenOnlyAsWebLinksOnTheStoresHost) {
  struct Case {
    const char* name;
    std::optional<std::string> id;  // the App Store id, or the package name
    std::optional<std::string> url;
    std::optional<std::string> schema;
    Dictionary ios;
    Dictionary android;
  };
  const Case cases[] = {
      {"only a store link", std::nullopt, "https://apps.apple.com/us/app/x/id9?play.google.com",
       std::nullopt,
       Dictionary{{"ios_store", "https://apps.apple.com/us/app/x/id9?play.google.com"}},
       Dictionary{{"android_store", "https://apps.apple.com/us/app/x/id9?play.google.com"}}},
      {"a store link replaces the built page", "42", "http://play.google.com/apps.apple.com",
       "app://open",
       Dictionary{{"appstore_id", "42"},
                  {"ios_store", "http://play.google.com/apps.apple.com"},
                  {"ios_custom_protocol", "app://open"}},
       Dictionary{{"package_name", "42"},
                  {"android_store", "http://play.google.com/apps.apple.com"},
                  {"android_custom_protocol", "app://open"}}},
      {"a scheme in capitals is no web link", "", "HTTPS://apps.apple.com/play.google.com",
       std::nullopt,
       Dictionary{{"appstore_id", ""}, {"ios_store", "https://apps.apple.com/app/id?mt=8"}},
       Dictionary{{"package_name", ""},
                  {"android_store", "https://play.google.com/store/apps/details?id="}}},
      {"another host", std::nullopt, "https://example.com/store", std::nullopt, Dictionary{},
       Dictionary{}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The first argument, the bundle id, is left empty, so only the store-related keys and the
    // custom protocol appear.
    DeepLinkIOSParameters ios(std::nullopt, c.id);
    ios.appStoreURL = c.url;
    ios.customSchema = c.schema;
    EXPECT_EQ(Value(ios.buildParams()), Value(c.ios));
    DeepLinkAndroidParameters android(c.id);
    android.playStoreURL = c.url;
    android.customSchema = c.schema;
    EXPECT_EQ(Value(android.buildParams()), Value(c.android));
  }
}

// createShortLink with three empty strings still posts name, short_link_id and redirect_url in
// that order, pretty-printed with a two-space indent. The builder's campaign name "unread" does
// not reach that body. createLink given a dictionary posts that dictionary as it is, including the
// nested list, instead of a fields list.
TEST_F(DeepLinkBuilderTest, ShortLinksAndCallerDictionariesAreSentAsGiven) {
  DeepLinkBuilder builder;
  builder.corvaneParameters = std::make_shared<DeepLinkCorvaneParameters>(
      "unread", std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt);
  builder.createShortLink("", "", "", [](auto, auto) {});
  builder.createLink(Dictionary{{"custom", List{1, "two"}}}, [](auto, auto) {});
  idle();
  std::vector<test::RecordedRequest> shortened = backEnd.requestsTo(kShortenPath);
  ASSERT_EQ(shortened.size(), 1u);
  EXPECT_EQ(shortened[0].body,
            "{\n  \"name\": \"\",\n  \"short_link_id\": \"\",\n  \"redirect_url\": \"\"\n}");
  // The body is written back in compact form, so the comparison ignores the spacing the request
  // used.
  EXPECT_EQ(json::write(lastBody(kCreatePath)).value(), R"({"custom":[1,"two"]})");
}

// Every answer comes with HTTP status 200, so the JSON envelope alone decides the outcome. A
// responseCode of 200 or 298 is accepted, while 199 and 299 become errors whose code is the
// responseCode as text and whose message is responseText. Every other failure, whether data is
// missing or incomplete, responseText is missing, the body is not JSON or the connection drops,
// gives code "0". Each case expects exactly one completion call carrying exactly one of a result
// or an error.
TEST_F(DeepLinkBuilderTest, AnswersGiveExactlyOneOfAResultAndAnError) {
  // A data member holding all three links a result needs, spliced into a body after the comma that
  // ends responseText.
  const std::string link = R"("data":{"short_link":"s","long_link":"l","qr_link":"q"})";
  struct Case {
    const char* name;
    std::optional<std::string> body;     // none: the connection is dropped
    std::optional<std::string> code;     // none: a result is expected
    std::optional<std::string> message;  // none: any non-empty text
  };
  const Case cases[] = {
      {"accepted", R"({"responseCode":200,"responseText":"OK",)" + link + "}", {}, {}},
      {"accepted at 298", R"({"responseCode":298,"responseText":"OK",)" + link + "}", {}, {}},
      {"refused at 299", R"({"responseCode":299,"responseText":"Taken",)" + link + "}", "299",
       "Taken"},
      {"refused at 199", R"({"responseCode":199,"responseText":"Early"})", "199", "Early"},
      {"data null", R"({"responseCode":200,"responseText":"OK","data":null})", "0", "data is null"},
      {"no data", R"({"responseCode":200,"responseText":"OK"})", "0", "data is null"},
      {"data lacking a link",
       R"({"responseCode":200,"responseText":"OK","data":{"short_link":"s"}})", "0", std::nullopt},
      {"no response text", R"({"responseCode":200})", "0", std::nullopt},
      {"not JSON", "<html>", "0", std::nullopt},
      {"no answer", std::nullopt, "0", std::nullopt},
  };
  int round = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Prefixing the round number gives each case its own canned answer on the one fake back end;
    // round 3, for example, is answered at /3/partner/deeplink/create.
    std::string path = "/" + std::to_string(++round) + kCreatePath;
    if (c.body) {
      backEnd.answer(path, 200, *c.body);
    } else {
      backEnd.dropConnection(path);
    }
    // Each case under a base URL of its own, so that each path has its own answer.
    SessionManager::authWithBaseUrl("PARTNER-1", "",
                                    backEnd.baseUrl() + "/" + std::to_string(round));
    Outcomes outcomes;
    // The builder is a temporary that is destroyed before idle() runs, and the test still expects
    // its completion to arrive during idle().
    DeepLinkBuilder().createLink(Dictionary{}, outcomes.completion());
    idle();

    // ASSERT ends the test on a missing or repeated call, before result() or error() is
    // dereferenced.
    ASSERT_EQ(outcomes.calls(), 1);
    if (!c.code) {
      ASSERT_TRUE(outcomes.result().has_value());
      EXPECT_FALSE(outcomes.error().has_value());
      EXPECT_EQ(outcomes.result()->shortLink, "s");
      EXPECT_EQ(outcomes.result()->longLink, "l");
      EXPECT_EQ(outcomes.result()->qrLink, "q");
      continue;
    }
    EXPECT_FALSE(outcomes.result().has_value());
    ASSERT_TRUE(outcomes.error().has_value());
    EXPECT_EQ(outcomes.error()->code, *c.code);
    if (c.message) {
      EXPECT_EQ(outcomes.error()->message, *c.message);
    } else {
      EXPECT_FALSE(outcomes.error()->message.empty());
    }
  }
}

// A NaN custom parameter has no JSON form. createLink must therefore end in a completion with code
// "0" and a non-empty message, and the back end must record no create request.
TEST_F(DeepLinkBuilderTest, AParameterWithoutJsonFormEndsInAnErrorWithoutARequest) {
  DeepLinkBuilder builder;
  builder.corvaneParameters = std::make_shared<DeepLinkCorvaneParameters>(
      "n", std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt);
  builder.corvaneParameters->addCustomParam("ratio", std::nan(""));
  Outcomes outcomes;
  builder.createLink(outcomes.completion());
  idle();
  ASSERT_EQ(outcomes.calls(), 1);
  EXPECT_FALSE(outcomes.result().has_value());
  ASSERT_TRUE(outcomes.error().has_value());
  EXPECT_EQ(outcomes.error()->code, "0");
  EXPECT_FALSE(outcomes.error()->message.empty());
  EXPECT_TRUE(backEnd.requestsTo(kCreatePath).empty());
}

}  // namespace
}  // namespace corvane
