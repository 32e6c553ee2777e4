/*
 * Tests writeEventsBody, which lays out the upload body for stored events straight from their data
 * texts. Each result is compared byte for byte with writing eventsBody's values in pretty style,
 * so the two paths must agree. storedSessionIdFor supplies the stored session id used by events
 * without one of their own. json::CompactObjectReader tells which data texts are in the SDK's own
 * compact form.
 */
#include "core/events/events_body.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "base/json.h"
#include "core/storage/storage_helper.h"
#include "support/fake_platform.h"
#include "support/nested_value.h"
#include "support/options_scope.h"

namespace corvane::core {
namespace {

class EventsBodyTest : public testing::Test {
 protected:
  // Builds a stored event in which only the data text, key and session id vary, so bodies differ
  // only there.
  static EventData stored(std::string data, std::string key = "purchase",
                          std::string sessionId = "s1") {
    return EventData("1a2b", std::move(key), 1700000000, std::move(sessionId), false,
                     std::move(data), "0f0f", "com.example.host");
  }

  // What the upload has always sent: the forms built as values, then written.
  static Result<std::string> writtenFromValues(const std::vector<EventData>& events) {
    // Pretty style, so the direct writer must match this layout, spacing included.
    return json::write(Value(eventsBody(events)), json::Style::kPretty);
  }

  static std::string compact(const Value& value) { return json::write(value).value(); }

  test::OptionsScope options;
  test::FakePlatform platform;
};

// Every data text must give the same body as the values, whether or not it is in the SDK's compact
// form. Texts outside that form include extra spacing, duplicate keys, escapes, other spellings of
// numbers, and nesting depths or key counts past the bounds.
TEST_F(EventsBodyTest, IsTheBodyOfTheFormsWhateverTheStoredDataText) {
  Dictionary written{{"text", "tab\tquote\"slash/\\ nul\x01 ünï €"},
                     {"int", -42},
                     {"wide", Value(std::numeric_limits<int64_t>::min())},
                     {"real", 0.1},
                     {"large", 1e100},
                     {"negativeZero", -0.0},
                     {"single", Value(2.5f)},
                     {"flag", true},
                     {"none", Value()},
                     {"list", List{1, "two", List{}, Dictionary{}}},
                     {"object", Dictionary{{"k", Dictionary{{"j", List{false}}}}}}};
  // Builds a data text with keys k0, k1 and so on through toJsonString; it probes the bound that
  // lies between 32 and 33 members.
  auto withKeys = [](int count) {
    Dictionary keys;
    for (int i = 0; i < count; ++i) {
      std::string key = "k";
      keys.set(key.append(std::to_string(i)), i);
    }
    return EventData::toJsonString(&keys);
  };
  // Texts at the depth bound and one level past it.
  std::string deepest = compact(test::nestedValue(EventData::kMaximumDataDepth, true));
  std::string tooDeep = compact(test::nestedValue(EventData::kMaximumDataDepth + 1, true));
  struct Case {
    std::string data;
    bool inWrittenForm;  // as the SDK writes data, so laid out without reading it into values
  };
  const Case cases[] = {
      {EventData::toJsonString(&written), true},
      {"{}", true},
      {R"({"unsigned":18446744073709551615})", true},
      {R"({"a":{"a":1},"k":[{"k":2},{"k":3}]})", true},  // each object has keys of its own
      {deepest, true},
      {tooDeep, false},
      {R"({ "a" : 1 })", false},
      {R"({"a":1,"b":2,"a":3})", false},  // one value per key, where the reader keeps it
      {R"({"o":{"k":1,"k":[2]}})", false},
      // Keys are one when canonically equivalent: a precomposed and a decomposed letter.
      {"{\"\xC3\xA9\":1,\"e\xCC\x81\":2}", false},
      {"{\"o\":{\"\xC3\xA9\":1,\"e\xCC\x81\":2}}", false},
      {"{\"\xC3\xA9\":1}", false},
      {withKeys(32), true},
      {withKeys(33), false},
      {R"({"a":"\/"})", false},
      {R"({"a":"\u0041"})", false},
      {R"({"a":"\u001F"})", false},
      {R"({"a":"\u000a"})", false},
      {"{\"a\":\"\x01\"}", false},
      {"{\"a\":\"\xff\"}", false},
      {R"({"a":1E5})", false},
      {R"({"a":1.50})", false},
      {R"({"a":-0})", false},
      {R"({"a":18446744073709551616})", false},
      {R"({"a":1e999})", false},
      {R"({"a":tru})", false},
      {R"({"a":1}x)", false},
      {"[1,2]", false},
      {"nope", false},
      {"", false},
  };
  // The reader uses the event data depth bound; members returns null for any text it will not lay
  // out directly.
  json::CompactObjectReader reader(EventData::kMaximumDataDepth);
  std::vector<EventData> all;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.data.substr(0, 80));
    // Only texts in the compact form are laid out directly; the others are read into values, and
    // the checks below hold both to the same output.
    EXPECT_EQ(reader.members(c.data) != nullptr, c.inWrittenForm);
    // A "{}" event after each case checks that nothing from the case carries over into the next
    // form.
    std::vector<EventData> events{stored(c.data), stored("{}")};
    Result<std::string> body = writeEventsBody(events, storedSessionIdFor(events));
    ASSERT_TRUE(body.ok()) << body.error().description();
    // value() assumes the values path succeeds for each of these texts.
    EXPECT_EQ(body.value(), writtenFromValues(events).value());
    all.push_back(stored(c.data));
  }
  // One body of them all: each text is taken apart after texts of every other form.
  EXPECT_EQ(writeEventsBody(all, storedSessionIdFor(all)).value(), writtenFromValues(all).value());
}

// A key that is not UTF-8 makes both paths fail, and both give the same error description.
TEST_F(EventsBodyTest, FailsAsTheValuesWouldOnATextThatIsNotUtf8) {
  std::vector<EventData> events{stored("{}"), stored(R"({"a":1})", "bad\xc3")};
  Result<std::string> body = writeEventsBody(events, storedSessionIdFor(events));
  ASSERT_FALSE(body.ok());
  EXPECT_EQ(body.error().description(), writtenFromValues(events).error().description());
}

// storedSessionIdFor gives the stored id only when some event lacks a session id; when every event
// has one, it gives "".
TEST_F(EventsBodyTest, EventsBuiltBeforeAnySessionTakeTheStoredOne) {
  StorageHelper::shared().saveAuthData(
      R"({"responseCode":200,"responseText":"OK","data":{"sessionId":"stored","token":"t",)"
      R"("sessionExpireTimeInSeconds":3600}})");
  std::vector<EventData> events{stored("{}", "early", ""), stored("{}", "later", "own")};
  EXPECT_EQ(storedSessionIdFor(events), "stored");
  EXPECT_EQ(storedSessionIdFor({events[1]}), "") << "none needs it";
  std::string body = writeEventsBody(events, storedSessionIdFor(events)).value();
  EXPECT_EQ(body, writtenFromValues(events).value());
  // The pretty layout puts a space after the colon, so this finds the stored id in the early
  // event's form.
  EXPECT_NE(body.find(R"("sessionId": "stored")"), std::string::npos) << body;
}

TEST_F(EventsBodyTest, OfNoEvents) {
  EXPECT_EQ(writeEventsBody({}, "").value(), writtenFromValues({}).value());
}

}  // namespace
}  // namespace corvane::core
