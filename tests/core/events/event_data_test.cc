/*
 * Tests EventData: how makeEvent builds an id from the clock's milliseconds and a random hex part,
 * chains each event to an earlier one through preEvent, and turns a Dictionary into its data text.
 * They also cover how jsonStringToDict reads text back and how convertToDictionary and
 * convertToArray build the upload forms. Each test gets its own OptionsScope and FakePlatform from
 * the fixture, and sets the fake clock where the id or time depends on it. Tests of dev-mode
 * logging capture stdout around one call and count the lines it wrote.
 */
#include "core/events/event_data.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cstdint>
#include <limits>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "base/json.h"
#include "core/storage/storage_helper.h"
#include "support/dev_mode.h"
#include "support/fake_platform.h"
#include "support/nested_value.h"
#include "support/options_scope.h"

namespace corvane::core {
namespace {

class EventDataTest : public testing::Test {
 protected:
  // Builds a fresh event through makeEvent with an empty session id and realtime off; data stays
  // null unless a dictionary is given, and DataText shows that null becomes "{}".
  static EventData event(std::string key, const Dictionary* data = nullptr) {
    return EventData::makeEvent(std::move(key), "", false, data);
  }

  // Builds an event as read back from storage, with a fixed id, key, time 1 and app id, so that
  // only the stored data text and session id vary between cases.
  static EventData stored(std::string data, std::string sessionId = "") {
    return EventData("id", "key", 1, std::move(sessionId), false, std::move(data), "", "app");
  }

  // Writes a value as compact JSON; value() assumes the write succeeds, which holds for the values
  // these tests pass.
  static std::string compact(const Value& value) { return json::write(value).value(); }

  test::OptionsScope options;
  test::FakePlatform platform;
};

// True only for a non-empty run of lowercase hex digits; rejecting the empty string makes a
// missing random part fail.
bool isLowerHex(const std::string& text) {
  return !text.empty() && text.find_first_not_of("0123456789abcdef") == std::string::npos;
}

// The id is the milliseconds in lowercase hex, followed by a random hex part of at most 16 digits.
// For example, 0.75 s is 750 ms, which is "2ee", and 1.5 s before 1970 is 1500 ms, which is "5dc".
TEST_F(EventDataTest, IdIsTheMillisecondsThenARandomPartAndTimeTheWholeSeconds) {
  struct Case {
    double now;
    std::string millisecondsHex;
    int64_t time;
  };
  // Readings a double holds exactly, as the manual clock keeps wall time as an offset.
  const Case cases[] = {
      {0.75, "2ee", 0},
      {0.5, "1f4", 0},
      {1700000000.25, "18bcfe568fa", 1700000000},
      {-1.5, "5dc", -1},  // before 1970 the minus sign is dropped; time truncates toward zero
  };
  for (const Case& c : cases) {
    platform.time.setNow(c.now);
    EventData built = EventData::makeEvent("name", "s", true, nullptr);
    EXPECT_TRUE(built.id().starts_with(c.millisecondsHex)) << built.id();
    // The random part is whatever follows the millisecond prefix; its length varies, which is why
    // only an upper bound is checked.
    std::string randomPart = built.id().substr(c.millisecondsHex.size());
    EXPECT_TRUE(isLowerHex(randomPart)) << built.id();
    EXPECT_LE(randomPart.size(), 16u) << built.id();
    EXPECT_EQ(built.time(), c.time) << c.now;
  }
}

TEST_F(EventDataTest, RandomPartIsDrawnOverTheWholeRange) {
  std::set<std::string> ids;
  int sixteenDigits = 0;
  const int draws = 2000;
  platform.time.setNow(1.0);  // "3e8" for every id, so only the random part differs
  for (int i = 0; i < draws; ++i) {
    std::string id = event("e").id();
    ASSERT_TRUE(isLowerHex(id)) << id;
    // Skips the three-digit prefix that 1000 ms gives.
    std::string_view randomPart = std::string_view(id).substr(3);
    uint64_t r = 0;
    // The parse result is not checked; isLowerHex above has already required hex digits only.
    std::from_chars(randomPart.data(), randomPart.data() + randomPart.size(), r, 16);
    // Every random value stays below the largest int64, so the random part never needs more than
    // 16 hex digits.
    EXPECT_LT(r, static_cast<uint64_t>(std::numeric_limits<int64_t>::max()));
    // With r drawn evenly below 2^63, a 16-digit part needs r of at least 2^60, which happens with
    // probability 7/8. That is about 1750 of 2000 draws, and the bounds of 1600 and 1900 leave
    // room for chance.
    if (randomPart.size() == 16) ++sixteenDigits;
    ids.insert(id);
  }
  // All 2000 ids differ; with a shared prefix, this means no two random parts coincided.
  EXPECT_EQ(ids.size(), static_cast<size_t>(draws));
  // Seven draws in eight have a top digit of 1 to 7.
  EXPECT_GT(sixteenDigits, draws * 8 / 10);
  EXPECT_LT(sixteenDigits, draws * 95 / 100);
}

TEST_F(EventDataTest, FieldsOfABuiltEvent) {
  // Extra code "x" makes the app id the host's identifier with ".x" appended, as the expected
  // value shows.
  options.useExtraCode("x");
  Dictionary data{{"n", 1}, {"flag", true}, {"s", "x"}};
  EventData built = EventData::makeEvent("purchase", "session-1", true, &data);
  EXPECT_EQ(built.key(), "purchase");
  EXPECT_EQ(built.sessionId(), "session-1");
  EXPECT_EQ(built.appId(), "com.example.host.x");
  EXPECT_TRUE(built.realtime());
  // The data text keeps the dictionary's insertion order rather than sorting keys.
  EXPECT_EQ(built.data(), R"({"n":1,"flag":true,"s":"x"})");
}

// Events whose key is exactly qvt_mmp_screen_view or qvt_mmp_products get an empty preEvent and
// are skipped as links, so "b" points to "a" and not to the screen view between them. The match is
// case-sensitive: the upper-case name joins the chain, and "qvt_mmp_revenue" follows it.
TEST_F(EventDataTest, PreviousEventChainLeavesScreenViewsAndProductListsOut) {
  // Indexes into the events built so far; -1 for an empty preEvent.
  struct Step {
    std::string name;
    int previous;
  };
  const Step steps[] = {
      {"start", -2},  // whatever an earlier test of this process left
      {"a", 0},
      {"qvt_mmp_screen_view", -1},
      {"b", 1},
      {"qvt_mmp_products", -1},
      {"c", 3},
      {"QVT_MMP_SCREEN_VIEW", 5},
      {"qvt_mmp_revenue", 6},
      {"qvt_mmp_first_open", 7},
      {"qvt_mmp_start_session", 8},
  };
  std::vector<EventData> built;
  for (const Step& step : steps) {
    built.push_back(event(step.name));
    // The chain runs across the whole process, so the first event's predecessor depends on earlier
    // tests and is not checked; that event only anchors the rest.
    if (step.previous == -2) continue;
    std::string expected = step.previous == -1 ? "" : built[step.previous].id();
    EXPECT_EQ(built.back().preEvent(), expected) << step.name;
  }
}

// Four threads build 200 events each at the same time; the checks below require that no two events
// take the same predecessor.
TEST_F(EventDataTest, ConcurrentEventsFormOneChain) {
  const int threads = 4;
  const int perThread = 200;
  std::vector<std::vector<EventData>> built(threads);
  std::vector<std::thread> workers;
  for (int t = 0; t < threads; ++t) {
    workers.emplace_back([&built, t] {
      for (int i = 0; i < perThread; ++i) built[t].push_back(event("e"));
    });
  }
  for (std::thread& worker : workers) worker.join();

  // Every event follows exactly one other, and none is followed twice.
  std::set<std::string> ids, followed;
  for (const auto& list : built) {
    for (const EventData& e : list) {
      ids.insert(e.id());
      // set::insert returns false on a duplicate, so a preEvent seen twice means two events were
      // chained to the same one.
      EXPECT_TRUE(followed.insert(e.preEvent()).second) << "two events follow " << e.preEvent();
    }
  }
  // Only the first event of this test follows one built before it.
  EXPECT_EQ(std::count_if(followed.begin(), followed.end(),
                          [&ids](const std::string& id) { return !ids.contains(id); }),
            1);
}

// No dictionary and an empty dictionary both give "{}"; nested lists and objects keep their order,
// and null becomes JSON null.
TEST_F(EventDataTest, DataText) {
  Dictionary empty;
  Dictionary nested{{"list", List{1, "two", nullptr}}, {"object", Dictionary{{"k", 2.5}}}};
  EXPECT_EQ(event("e").data(), "{}");
  EXPECT_EQ(event("e", &empty).data(), "{}");
  EXPECT_EQ(event("e", &nested).data(), R"({"list":[1,"two",null],"object":{"k":2.5}})");
}

// An object value with no JSON form, used to make the conversion to data text fail.
class Opaque : public OpaqueObject {
 public:
  std::string description() const override { return "<Opaque>"; }
};

// No case has a JSON form, yet makeEvent still returns an event whose data is "{}", and in dev
// mode it logs exactly one error line.
TEST_F(EventDataTest, DataWithoutJsonFormStillMakesAnEvent) {
  test::DevModeScope devMode(true);
  const Dictionary cases[] = {
      {{"object", std::shared_ptr<const OpaqueObject>(std::make_shared<Opaque>())}},
      {{"text", "\xff"}},  // not UTF-8
      {{"number", std::numeric_limits<double>::quiet_NaN()}},
  };
  for (const Dictionary& data : cases) {
    testing::internal::CaptureStdout();
    EventData built = event("e", &data);
    std::string log = testing::internal::GetCapturedStdout();
    EXPECT_EQ(built.data(), "{}");
    EXPECT_TRUE(log.starts_with("MMP: Error converting dictionary to JSON string: Error Domain="))
        << log;
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
  }
}

// Runs at the bound and one level past it: at kMaximumDataDepth the data is kept, while one level
// deeper it becomes "{}" and the nesting message is logged.
TEST_F(EventDataTest, DataNestedUpToItsBoundUploadsAndDeeperDataIsRefused) {
  test::DevModeScope devMode(true);
  for (size_t depth : {EventData::kMaximumDataDepth, EventData::kMaximumDataDepth + 1}) {
    SCOPED_TRACE(depth);
    bool fits = depth <= EventData::kMaximumDataDepth;
    // The outermost level is a dictionary, which is moved out to serve as the event data.
    Dictionary data = std::move(*test::nestedValue(depth, true).dictionary());
    std::string tooDeep =
        "Nesting deeper than " + std::to_string(EventData::kMaximumDataDepth) + " levels.";

    testing::internal::CaptureStdout();
    EventData built = event("e", &data);
    std::string log = testing::internal::GetCapturedStdout();
    EXPECT_EQ(built.data() == "{}", !fits);
    EXPECT_EQ(log.find(tooDeep) != std::string::npos, !fits) << log;

    // Data stored deeper than the bound (by an older build) reads back as none.
    testing::internal::CaptureStdout();
    // jsonStringToDict applies the same depth bound when reading text as makeEvent applies when
    // writing it.
    std::optional<Dictionary> read = EventData::jsonStringToDict(compact(Value(data)));
    log = testing::internal::GetCapturedStdout();
    EXPECT_EQ(read.has_value(), fits);
    EXPECT_EQ(log.find(tooDeep) != std::string::npos, !fits) << log;

    // The upload body of the event, as the tracker sends it, has a JSON text that reads back.
    Dictionary body;
    // Even the too-deep case is wrapped in an upload body and written without error, so deep
    // stored data does not stop the body from being written.
    body.set("events", EventData::convertToArray({stored(compact(Value(data)), "s")}));
    Result<std::string> written = json::write(Value(std::move(body)));
    ASSERT_TRUE(written.ok()) << written.error().description();
    EXPECT_TRUE(json::read(written.value()).ok());
  }
}

// jsonStringToDict returns a dictionary only for a JSON object. An array gives none without
// logging, while text that is not JSON, empty text, a bare scalar or null gives none and logs one
// line.
TEST_F(EventDataTest, JsonStringToDict) {
  // The dictionary read, written back as JSON; absent when none was read.
  struct Case {
    std::string text;
    std::optional<std::string> dictionary;
    bool logged;
  };
  const Case cases[] = {
      {R"({"a":1,"b":{"c":[true]}})", R"({"a":1,"b":{"c":[true]}})", false},
      {"{}", "{}", false},
      {"[1,2]", std::nullopt, false},
      {"not json", std::nullopt, true},
      {"", std::nullopt, true},
      {"5", std::nullopt, true},  // a bare value is not a JSON document here
      {R"("text")", std::nullopt, true},
      {"null", std::nullopt, true},
  };
  test::DevModeScope devMode(true);
  for (const Case& c : cases) {
    testing::internal::CaptureStdout();
    std::optional<Dictionary> read = EventData::jsonStringToDict(c.text);
    std::string log = testing::internal::GetCapturedStdout();
    // The comparison writes the dictionary back as JSON, so key order and value types must survive
    // the read.
    EXPECT_EQ(read ? std::optional(compact(*read)) : std::nullopt, c.dictionary) << c.text;
    if (c.logged) {
      EXPECT_TRUE(log.starts_with("MMP: Error converting JSON string to dictionary: ")) << log;
      EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
    } else {
      EXPECT_EQ(log, "") << c.text;
    }
  }
}

// The upload form keeps the stored fields under their own names and turns the data object into a
// list of key/value pairs, in the order of the text; the nested null is kept.
TEST_F(EventDataTest, UploadForm) {
  EventData stored("1a2b", "purchase", 1700000000, "s1", true,
                   R"({"screen_name":"Home","n":1,"o":{"k":null}})", "0f0f", "com.example.host");
  EXPECT_EQ(compact(EventData::convertToDictionary(stored)),
            R"({"id":"1a2b","key":"purchase","time":1700000000,"sessionId":"s1","realtime":true,)"
            R"("data":[{"key":"screen_name","value":"Home"},{"key":"n","value":1},)"
            R"({"key":"o","value":{"k":null}}],"preEvent":"0f0f","appId":"com.example.host"})");
}

// An empty object, an array, or text that is not JSON each give an empty data list, and only the
// text that is not JSON logs a line; the form still has all 8 fields.
TEST_F(EventDataTest, UploadFormOfDataThatIsNoObjectHasAnEmptyList) {
  test::DevModeScope devMode(true);
  struct Case {
    std::string data;
    bool logged;
  };
  const Case cases[] = {{"{}", false}, {"[1,2]", false}, {"nope", true}};
  for (const Case& c : cases) {
    testing::internal::CaptureStdout();
    Dictionary form = EventData::convertToDictionary(stored(c.data));
    std::string log = testing::internal::GetCapturedStdout();
    EXPECT_EQ(*form.find("data"), Value(List())) << c.data;
    EXPECT_EQ(form.size(), 8u);
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), c.logged ? 1 : 0) << log;
  }
}

// convertToDictionary fills an empty sessionId from the stored auth answer at the time of
// conversion, without changing the event. An event's own id takes precedence, and an answer
// without data gives "" again.
TEST_F(EventDataTest, UploadFormTakesTheStoredSessionIdWhenTheEventHasNone) {
  auto sessionOf = [](const EventData& event) {
    return *EventData::convertToDictionary(event).find("sessionId")->text();
  };
  EXPECT_EQ(sessionOf(stored("{}")), "") << "no stored answer";
  StorageHelper::shared().saveAuthData(
      R"({"responseCode":200,"responseText":"OK","data":{"sessionId":"stored","token":"t",)"
      R"("sessionExpireTimeInSeconds":3600}})");
  EventData early = stored("{}");
  EXPECT_EQ(sessionOf(early), "stored");
  EXPECT_EQ(early.sessionId(), "") << "the event itself is not changed";
  EXPECT_EQ(sessionOf(stored("{}", "own")), "own");
  StorageHelper::shared().saveAuthData(R"({"responseCode":500,"responseText":"no session"})");
  // The same event now converts to "", so the stored id is read on every conversion rather than
  // captured once.
  EXPECT_EQ(sessionOf(early), "") << "an answer without session data";
}

// convertToArray keeps the order of its input and gives an empty list for no events.
TEST_F(EventDataTest, UploadFormsKeepTheListOrder) {
  List forms = EventData::convertToArray({stored("{}", "1"), stored("{}", "2")});
  ASSERT_EQ(forms.size(), 2u);
  EXPECT_EQ(*forms[0].dictionary()->find("sessionId"), Value("1"));
  EXPECT_EQ(*forms[1].dictionary()->find("sessionId"), Value("2"));
  EXPECT_TRUE(EventData::convertToArray({}).empty());
}

TEST_F(EventDataTest, AbsentDataAndPreEventTakeTheirDefaults) {
  EventData built("i", "k", 0, "", false, std::nullopt, std::nullopt, "a");
  EXPECT_EQ(built.data(), "{}");
  EXPECT_EQ(built.preEvent(), "");
}

}  // namespace
}  // namespace corvane::core
