/*
 * Tests TrackingEvent against a fake back end. Events are stored, a timer ticks every
 * kTickInterval and uploads a batch, the tenth event since the last batch starts one at once,
 * realtime events are posted alone, and a heartbeat runs on an interval of its own. Helpers read
 * each recorded upload back into Uploaded values and judge whether its answer counts as accepted.
 * Before each test the fixture stores a signed-in answer and sets accepting answers, so each test
 * scripts only the answers it examines; idle() runs the fake clock's queued work until none is
 * left. Further tests cover a batch lock shared with other processes, a full disk, tracking from
 * many threads, and the lines logged.
 */
#include "core/events/tracking_event.h"

#include <SQLiteCpp/SQLiteCpp.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "base/json.h"
#include "core/events/database_helper.h"
#include "core/events/event_data.h"
#include "core/session/session_manager.h"
#include "core/storage/storage_helper.h"
#include "platform/dispatch/queue.h"
#include "platform/http/http_transport.h"
#include "support/app_secret.h"
#include "support/batch_lock_process.h"
#include "support/dev_mode.h"
#include "support/fake_back_end.h"
#include "support/fake_platform.h"
#include "support/nested_value.h"
#include "support/options_scope.h"
#include "support/output_lines.h"
#include "support/sqlite_full_disk.h"

namespace corvane::core {
namespace {

using test::RecordedRequest;
using test::ScriptedAnswer;

// Paths the fake back end answers: event uploads, heartbeats and authentication.
constexpr const char* kEventLog = "/partner/event/log";
constexpr const char* kHeartBeat = "/partner/online-user/log";
constexpr const char* kAuth = "/public/partner/auth";
constexpr const char* kPartnerCode = "PARTNER-1";
// The smallest answer these tests treat as accepted; accepted() below also requires a responseText
// field.
constexpr const char* kAccepted = R"({"responseCode":200,"responseText":"OK"})";

// One event as an upload carried it.
struct Uploaded {
  std::string id;
  std::string key;
  bool realtime = false;
  Dictionary data;  // the key-value list folded back into a dictionary
};

// The field of an object, or null (a failure of the test) when the value is no object or lacks it.
const Value* fieldOf(const Value& object, std::string_view name) {
  const Value* field = object.dictionary() ? object.dictionary()->find(name) : nullptr;
  if (field == nullptr) ADD_FAILURE() << "an uploaded form without \"" << name << "\"";
  return field;
}

// The text of a field, or "" when the field is missing or is not text; a missing field also fails
// the test through fieldOf.
std::string textOf(const Value& object, std::string_view name) {
  const Value* field = fieldOf(object, name);
  return field != nullptr && field->text() != nullptr ? *field->text() : std::string();
}

// Reads the events list back from an upload body; a body that is not a JSON object with an
// "events" list gives no events rather than an error.
std::vector<Uploaded> eventsIn(const RecordedRequest& request) {
  std::vector<Uploaded> events;
  Result<Value> body = json::read(request.body);
  if (!body || !body.value().dictionary()) return events;
  const Value* list = body.value().dictionary()->find("events");
  if (list == nullptr || list->list() == nullptr) return events;
  for (const Value& form : *list->list()) {
    const Value* realtime = fieldOf(form, "realtime");
    Uploaded event{textOf(form, "id"),
                   textOf(form, "key"),
                   realtime != nullptr && realtime->boolean().value_or(false),
                   {}};
    const Value* data = fieldOf(form, "data");
    // A missing data field, or one that is not a list, folds to an empty dictionary, and pairs
    // without a value are skipped.
    for (const Value& pair : data != nullptr && data->list() ? *data->list() : List{}) {
      const Value* value = fieldOf(pair, "value");
      if (value != nullptr) event.data.set(textOf(pair, "key"), *value);
    }
    events.push_back(std::move(event));
  }
  return events;
}

std::vector<std::string> keysIn(const RecordedRequest& request) {
  std::vector<std::string> keys;
  for (const Uploaded& event : eventsIn(request)) keys.push_back(event.key);
  return keys;
}

// An answer counts as accepted only if it arrived, kept its connection, has a body, and that body
// is JSON with responseCode 200 and some responseText. These are the cases that the refused
// answers below vary one at a time.
bool accepted(const RecordedRequest& request) {
  if (!request.answered || request.answer.dropConnection || request.answer.body.empty()) {
    return false;
  }
  Result<Value> body = json::read(request.answer.body);
  const Value* code =
      body && body.value().dictionary() ? body.value().dictionary()->find("responseCode") : nullptr;
  return code != nullptr && code->int64() == 200 &&
         body.value().dictionary()->find("responseText") != nullptr;
}

// The fake platform, whose app-id read (the first step of the store's batch read) can be made to
// take time when it runs on the main queue, as a tick's batch read does.
class PlatformWithSlowReads : public test::FakePlatform {
 public:
  class SlowBundle : public test::FakeBundle {
   public:
    explicit SlowBundle(test::ManualClock& clock) : clock_(clock) {}
    std::optional<std::string> bundleIdentifier() override {
      // Only reads on the main queue take time, and only while readSeconds is positive.
      if (readSeconds > 0 && platform::dispatch::mainQueue().isCurrent()) {
        clock_.advanceBy(readSeconds);
      }
      return test::FakeBundle::bundleIdentifier();
    }
    // Atomic because the test thread sets it while queue threads read it.
    std::atomic<double> readSeconds{0};

   private:
    test::ManualClock& clock_;
  };

  platform::Bundle& bundle() override { return slowBundle; }
  // Declared after the base class's clock, so the clock it holds has already been built.
  SlowBundle slowBundle{time};
};

class TrackingEventTest : public testing::Test {
 protected:
  void SetUp() override {
    // Signed in as an accepted answer leaves the SDK, but without the session start that such an
    // answer runs, whose own events would mix with the ones under test: the handshake that sets
    // the base URL is refused, and the answer is stored as the handshake would store it.
    SessionManager::authWithBaseUrl(kPartnerCode, "", backEnd.baseUrl());
    // Lets the refused handshake finish before the answers below are set, so that it cannot
    // receive them.
    idle();
    const std::string accepted =
        R"({"responseCode":200,"responseText":"OK","data":{"sessionId":"s-1",)"
        R"("token":"tok-0123456789","sessionExpireTimeInSeconds":3600}})";
    // Stores the signed-in answer directly, so later uploads carry the token from this answer as
    // Authorization.
    StorageHelper::shared().saveAuthData(accepted);
    // From here on, the back end accepts authentication, uploads and heartbeats until a test
    // scripts other answers.
    backEnd.answer(kAuth, 200, accepted);
    backEnd.answer(kEventLog, 200, kAccepted);
    backEnd.answer(kHeartBeat, 200, R"({"responseCode":200,"responseText":"OK"})");
  }

  // ASSERT inside a void helper returns only from idle() itself, so a queue that does not drain
  // records a failure but does not stop the calling test.
  void idle() { ASSERT_TRUE(platform.time.runUntilIdle()); }

  // Moves the clock in whole ticks, letting every answer arrive after each.
  void advanceTicks(int ticks) {
    for (int i = 0; i < ticks; ++i) {
      platform.time.advanceBy(TrackingEvent::kTickInterval);
      idle();
    }
  }

  // Drains pending work first, so every upload already sent is counted.
  std::vector<RecordedRequest> uploads() {
    idle();
    return backEnd.requestsTo(kEventLog);
  }

  // Reads up to 100000 rows, more than any test stores; a failed read counts as 0.
  size_t stored() {
    return DatabaseHelper::shared().getEvents(100'000).value_or(std::vector<EventData>{}).size();
  }

  void track(std::string_view name, std::optional<Dictionary> data = std::nullopt) {
    TrackingEvent::trackEvent(name, data);
  }

  test::OptionsScope options;
  PlatformWithSlowReads platform;
  test::FakeBackEnd backEnd;
};

// The first event logs its name, starts the timer once and is stored without an upload. The first
// tick uploads it with the stored token as Authorization and removes it from the store.
TEST_F(TrackingEventTest, TheFirstEventStartsTheTimerAndTheFirstTickUploadsIt) {
  test::DevModeScope devMode(true);
  testing::internal::CaptureStdout();
  track("a", Dictionary{{"n", 1}});
  idle();
  std::vector<std::string> lines = test::outputLines(testing::internal::GetCapturedStdout());
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.front(), "MMP: tracking event: a");
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "MMP: startSyncTimer"), 1);
  EXPECT_TRUE(uploads().empty());
  EXPECT_EQ(stored(), 1u);

  // At 4.9 s no tick has fired yet; the further 0.1 s reaches the first tick.
  platform.time.advanceBy(4.9);
  EXPECT_TRUE(uploads().empty());
  testing::internal::CaptureStdout();
  platform.time.advanceBy(0.1);
  std::vector<RecordedRequest> sent = uploads();
  lines = test::outputLines(testing::internal::GetCapturedStdout());
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(keysIn(sent[0]), std::vector<std::string>{"a"});
  EXPECT_EQ(sent[0].header("Authorization"), "tok-0123456789");
  EXPECT_EQ(stored(), 0u);
  for (const char* line : {"MMP: time to sync", "MMP: ----- syncing: 1 events -----",
                           "MMP: ----- sync successful -----"}) {
    EXPECT_EQ(std::count(lines.begin(), lines.end(), line), 1) << line;
  }

  // With nothing stored the next tick's batch reads nothing and posts nothing.
  testing::internal::CaptureStdout();
  advanceTicks(1);
  lines = test::outputLines(testing::internal::GetCapturedStdout());
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "MMP: ----- syncing: 0 events -----"), 1);
  // Still only the one upload from before.
  EXPECT_EQ(uploads().size(), 1u);
}

// A backlog leaves a batch per tick: a tick one interval after the tick that began the last batch
// begins the next, although each batch's read takes time and one tick runs late behind other work
// of the main queue.
TEST_F(TrackingEventTest, EachTickOneIntervalAfterTheLastBatchBeganBeginsTheNext) {
  // Four times kBatchSize events wait, plus "first", so four batches of kBatchSize leave exactly
  // one event.
  for (int i = 0; i < 4 * TrackingEvent::kBatchSize; ++i) {
    DatabaseHelper::shared().addEvent(EventData::makeEvent("waiting", "s-1", false, nullptr));
  }
  track("first");  // starts the timer
  idle();
  // Ticks are counted from here, just after the first event started the timer.
  const double started = platform.time.uptime();
  // From now on, each batch read on the main queue moves the clock forward 0.4 s.
  platform.slowBundle.readSeconds = 0.4;
  // Other main-queue work moves the clock 0.3 s just before the second tick, so that tick runs
  // late.
  platform::dispatch::mainQueue().asyncAfter(2 * TrackingEvent::kTickInterval - 0.1,
                                             [this] { platform.time.advanceBy(0.3); });
  for (int tick = 1; tick <= 4; ++tick) {
    SCOPED_TRACE(tick);
    // Moves the clock to exactly tick intervals after the start, less whatever the reads and the
    // late work have already moved it.
    platform.time.advanceBy(started + tick * TrackingEvent::kTickInterval - platform.time.uptime());
    EXPECT_EQ(uploads().size(), static_cast<size_t>(tick));
  }
  EXPECT_EQ(stored(), 1u);
}

// An event name that is not UTF-8 (written by an older version, or another program) could never
// be sent: its row leaves the store, and the events after it leave in the batch.
TEST_F(TrackingEventTest, AStoredRowThatCannotBeSentNeverHoldsBackTheOthers) {
  track("before");
  idle();
  // Writes a row straight into the store's file, bypassing the SDK, with a key whose bytes are not
  // UTF-8.
  SQLite::Database(platform.directories.documents() / DatabaseHelper::kFileName,
                   SQLite::OPEN_READWRITE)
      .exec(R"(INSERT INTO "EventData" VALUES ('bad', CAST(x'6576ff' AS TEXT), 0, 's-1', 0, )"
            R"('{}', 'com.example.host', ''))");
  track("after");
  advanceTicks(1);
  std::vector<RecordedRequest> sent = uploads();
  ASSERT_EQ(sent.size(), 1u);
  // The bad row is missing from the upload, yet it leaves the store together with the two events
  // around it.
  EXPECT_EQ(keysIn(sent[0]), (std::vector<std::string>{"before", "after"}));
  EXPECT_EQ(stored(), 0u);
}

TEST_F(TrackingEventTest, TheTenthEventSinceTheLastBatchStartsOneAtOnce) {
  // Nine events stay stored; the tenth starts a batch without waiting for a tick.
  for (int i = 1; i <= 9; ++i) track(std::string("e").append(std::to_string(i)));
  EXPECT_TRUE(uploads().empty());
  track("e10");
  std::vector<RecordedRequest> sent = uploads();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(keysIn(sent[0]).size(), 10u);
  EXPECT_EQ(stored(), 0u);

  for (int i = 11; i <= 19; ++i) track(std::string("e").append(std::to_string(i)));
  // Nine more events after that batch stay below the count, so no second batch starts.
  EXPECT_EQ(uploads().size(), 1u) << "the counter started again from the batch";
}

TEST_F(TrackingEventTest, OnlyAnAcceptedBatchLeavesTheStoreAndOnlyWithTheEventsItCarried) {
  track("kept");
  idle();
  // Every one of these answers must leave the event stored: an error status, a refused code, an
  // empty body, a missing responseText, a body that is not JSON, and a dropped connection.
  const std::vector<ScriptedAnswer> refused = {
      {500, R"({"responseCode":500,"responseText":"server error"})"},
      {200, R"({"responseCode":500,"responseText":"refused"})"},
      {200, ""},
      {200, R"({"responseCode":200})"},
      {200, "not json"},
      {200, "", std::chrono::milliseconds(0), true},
  };
  for (const ScriptedAnswer& answer : refused) {
    SCOPED_TRACE(answer.body);
    size_t before = uploads().size();
    backEnd.script(kEventLog, {answer});
    advanceTicks(1);
    // Each tick posts the same event again.
    EXPECT_EQ(uploads().size(), before + 1);
    EXPECT_EQ(stored(), 1u);
  }

  backEnd.answer(kEventLog, 200, kAccepted);
  // hold keeps the request at the back end until release, so an event can be tracked while the
  // batch waits for its answer.
  backEnd.hold(kEventLog);
  platform.time.advanceBy(TrackingEvent::kTickInterval);  // the batch leaves with "kept"
  // The six refused posts plus this one.
  ASSERT_TRUE(backEnd.waitForRequests(kEventLog, refused.size() + 1));
  track("tracked while the batch is in flight");
  backEnd.release(kEventLog);
  idle();
  std::optional<std::vector<EventData>> left = DatabaseHelper::shared().getEvents(10);
  ASSERT_TRUE(left.has_value());
  ASSERT_EQ(left->size(), 1u);
  // Only the events the batch carried are deleted, so the event tracked while it was in flight
  // stays.
  EXPECT_EQ(left->front().key(), "tracked while the batch is in flight");
}

// On a full disk the back end's acceptance cannot delete what it accepted: no later batch of this
// process sends those events again, a batch passes over them to the events after them, and once
// the disk has room again their delete succeeds.
TEST_F(TrackingEventTest, AnAcceptedEventWhoseDeleteFailsIsNeverSentAgain) {
  test::SqliteFullDisk disk;
  platform.directories.keepDocumentsInMemory();
  DatabaseHelper::resetSharedForTesting();  // opened afresh, on the disk that fills
  const size_t waiting = TrackingEvent::kBatchSize + 10;
  for (size_t i = 0; i < waiting; ++i) {
    DatabaseHelper::shared().addEvent(EventData::makeEvent("waiting", "s-1", false, nullptr));
  }
  backEnd.hold(kEventLog);
  // The held realtime post also starts the timer; the disk fills while the post is in flight, so
  // its accepted answer cannot delete the event.
  track("realtime", Dictionary{{"cvRealtime", true}});  // starts the timer too
  ASSERT_TRUE(backEnd.waitForRequests(kEventLog, 1));
  disk.fill();
  backEnd.release(kEventLog);
  // Four ticks carry the waiting events out in batches that pass over the ones already accepted.
  advanceTicks(4);

  std::map<std::string, int> copies;
  size_t sent = 0;
  for (const RecordedRequest& request : uploads()) {
    ASSERT_TRUE(accepted(request));
    for (const Uploaded& event : eventsIn(request)) {
      ++copies[event.id];
      ++sent;
    }
  }
  // waiting + 1 distinct ids went out in waiting + 1 events, so each was sent once.
  EXPECT_EQ(copies.size(), waiting + 1);
  EXPECT_EQ(sent, waiting + 1) << "each accepted event once";
  EXPECT_EQ(stored(), waiting + 1) << "the disk is full: nothing could be deleted";

  disk.free();
  // The first tick after the disk has room deletes all of them without sending any of them again.
  advanceTicks(1);
  EXPECT_EQ(stored(), 0u);
  size_t sentAfterwards = 0;
  for (const RecordedRequest& request : uploads()) sentAfterwards += eventsIn(request).size();
  EXPECT_EQ(sentAfterwards, sent);
}

TEST_F(TrackingEventTest, RealtimeEventsArePostedAloneAtOnce) {
  // Only the boolean true and the strings "TRUE" and "True" mark an event realtime; other strings,
  // false, a leading space and the number 1 do not.
  const std::vector<std::pair<Value, bool>> markers = {
      {true, true},   {"TRUE", true},   {"True", true}, {"yes", false},
      {false, false}, {" true", false}, {1, false},
  };
  std::set<std::string> expected;
  for (size_t i = 0; i < markers.size(); ++i) {
    std::string name = "event" + std::to_string(i);
    track(name, Dictionary{{"cvRealtime", markers[i].first}});
    if (markers[i].second) expected.insert(name);
  }
  std::set<std::string> posted;
  for (const RecordedRequest& request : uploads()) {
    std::vector<Uploaded> events = eventsIn(request);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_TRUE(events[0].realtime);
    EXPECT_TRUE(events[0].data.contains("cvRealtime")) << "the marker travels with the data";
    posted.insert(events[0].key);
  }
  EXPECT_EQ(posted, expected);
  // Seven markers, three of them realtime: four events stay stored for the timer.
  EXPECT_EQ(stored(), markers.size() - expected.size()) << "accepted realtime events leave";
}

TEST_F(TrackingEventTest, EachAnswerToARealtimePostIsLoggedAndOnlyAnAcceptedOneRemovesTheEvent) {
  test::DevModeScope devMode(true);
  struct Case {
    int status;
    const char* body;
    std::vector<std::string> lines;  // what the answer logs; each line starts so
    bool leaves;
    bool dropConnection = false;
  };
  const std::vector<Case> cases = {
      {500,
       R"({"responseCode":500,"responseText":"server error"})",
       {"MMP: ----- sync error -----", "MMP: server error"},
       false},
      {200,
       R"({"responseCode":500,"responseText":"refused"})",
       {"MMP: ----- sync error -----", "MMP: refused"},
       false},
      {200,
       R"({"responseCode":200})",
       {"MMP: ----- sync error -----", "MMP: Error Domain="},
       false},
      {200, "not json", {"MMP: ----- sync error -----", "MMP: Error Domain="}, false},
      {200, "", {"MMP: ----- sync error -----", "MMP: Error Domain="}, false},
      {200,
       "",
       {"MMP: ----- sync error -----", "MMP: Error Domain=NSURLErrorDomain Code=-1005 "},
       false,
       true},
      {200, kAccepted, {"MMP: ----- sync successful -----"}, true},
  };
  size_t posts = 0;
  size_t kept = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    backEnd.script(kEventLog, {ScriptedAnswer{c.status, c.body, {}, c.dropConnection}});
    backEnd.hold(kEventLog);
    track("realtime", Dictionary{{"cvRealtime", true}});
    // Everything the event and its request log is written once the request has arrived.
    ASSERT_TRUE(backEnd.waitForRequests(kEventLog, ++posts));
    testing::internal::CaptureStdout();
    backEnd.release(kEventLog);
    idle();
    std::vector<std::string> lines = test::outputLines(testing::internal::GetCapturedStdout());
    ASSERT_EQ(lines.size(), c.lines.size());
    // Each captured line must start with the expected prefix; the details after it may vary.
    for (size_t i = 0; i < lines.size(); ++i) EXPECT_TRUE(lines[i].starts_with(c.lines[i]));
    // kept grows by one for every refused answer, so only the accepted last case leaves the
    // store's count unchanged.
    if (!c.leaves) ++kept;
    EXPECT_EQ(stored(), kept);
  }
}

// A transport that keeps every request and completes them, when told, with neither a body nor an
// error: no real transport does so, but the pipeline must still say what happened.
class TransportWithoutAnswers : public platform::HttpTransport {
 public:
  // Keeps the completion and gives no answer until completeAllWithNothing runs.
  void send(platform::HttpRequest, platform::HttpCompletion completion) override {
    std::lock_guard lock(mutex_);
    waiting_.push_back(std::move(completion));
  }
  const platform::dispatch::SerialQueue& delegateQueue() const override { return delegate_; }

  // Swaps the waiting completions out under the lock, then runs each one on the delegate queue
  // with neither a body nor an error, and returns how many there were.
  size_t completeAllWithNothing() {
    std::vector<platform::HttpCompletion> waiting;
    {
      std::lock_guard lock(mutex_);
      waiting.swap(waiting_);
    }
    for (platform::HttpCompletion& completion : waiting) {
      // The completion is copied into the task, so it can run after this local vector is gone.
      delegate_.async([completion] { completion(std::nullopt, std::nullopt); });
    }
    return waiting.size();
  }

 private:
  const platform::dispatch::SerialQueue delegate_{"com.example.without-answers"};
  std::mutex mutex_;
  std::vector<platform::HttpCompletion> waiting_;
};

class PlatformWithoutAnswers : public test::FakePlatform {
 public:
  platform::HttpTransport& httpTransport() override { return withoutAnswers; }
  TransportWithoutAnswers withoutAnswers;
};

// A realtime post answered with nothing logs a sync error followed by "Error from request". Once
// kFirstBeatInterval has passed, the tick's batch and the first heartbeat are also pending, and
// both log the same error.
TEST(TrackingEvent, AnAnswerWithNeitherBodyNorErrorIsLoggedAsAnErrorFromTheRequest) {
  test::OptionsScope options;
  PlatformWithoutAnswers platform;
  test::DevModeScope devMode(true);
  TrackingEvent::trackEvent("realtime", Dictionary{{"cvRealtime", true}});
  ASSERT_TRUE(platform.time.runUntilIdle());
  testing::internal::CaptureStdout();
  EXPECT_EQ(platform.withoutAnswers.completeAllWithNothing(), 1u);
  ASSERT_TRUE(platform.time.runUntilIdle());
  EXPECT_EQ(test::outputLines(testing::internal::GetCapturedStdout()),
            (std::vector<std::string>{"MMP: ----- sync error -----", "MMP: Error from request"}));

  // The first tick's batch, then the first heartbeat.
  platform.time.advanceBy(TrackingEvent::kFirstBeatInterval);
  ASSERT_TRUE(platform.time.runUntilIdle());
  testing::internal::CaptureStdout();
  EXPECT_EQ(platform.withoutAnswers.completeAllWithNothing(), 2u);
  ASSERT_TRUE(platform.time.runUntilIdle());
  EXPECT_EQ(test::outputLines(testing::internal::GetCapturedStdout()),
            (std::vector<std::string>{"MMP: ----- sync error -----", "MMP: Error from request",
                                      "MMP: Error from request"}));
}

// The user id stored under "Vemora_MMP_UserID" replaces the caller's qvt_mmp_user_id, and once the
// stored id is "" no user id is added.
TEST_F(TrackingEventTest, TheStoredUserIdOverridesTheCallersOne) {
  StorageHelper::shared().save("u-42", "Vemora_MMP_UserID");
  track("a", Dictionary{{"qvt_mmp_user_id", "caller"}, {"cvRealtime", true}});
  // Storing "" removes the stored id for the next event.
  StorageHelper::shared().save("", "Vemora_MMP_UserID");
  track("b", Dictionary{{"cvRealtime", true}});

  std::map<std::string, Dictionary> data;
  for (const RecordedRequest& request : uploads()) {
    for (Uploaded& event : eventsIn(request)) data[event.key] = event.data;
  }
  ASSERT_EQ(data.size(), 2u);
  EXPECT_EQ(*data["a"].find("qvt_mmp_user_id"), Value("u-42"));
  EXPECT_FALSE(data["b"].contains("qvt_mmp_user_id"));
}

TEST_F(TrackingEventTest, AUserIdStoredAsBytesThatAreNotUtf8IsRepairedInEveryEvent) {
  // As an earlier version could have stored it; unrepaired, no event could ever be sent.
  StorageHelper::shared().save("u-\xff", "Vemora_MMP_UserID");
  track("a", Dictionary{{"cvRealtime", true}});

  std::vector<RecordedRequest> sent = uploads();
  ASSERT_EQ(sent.size(), 1u);
  std::vector<Uploaded> events = eventsIn(sent[0]);
  ASSERT_EQ(events.size(), 1u);
  // The byte that is not UTF-8 becomes the replacement character, so the event can be sent.
  EXPECT_EQ(*events[0].data.find("qvt_mmp_user_id"), Value("u-\xEF\xBF\xBD"));
}

TEST_F(TrackingEventTest, DeepAnswersAndDeepEventDataAreRefusedAndTrackingGoesOn) {
  test::DevModeScope devMode(true);
  // An accepted answer nested 20000 arrays deep, far past the data bound, returned to uploads and
  // heartbeats alike.
  const std::string deepAnswer = R"({"responseCode":200,"responseText":"OK","x":)" +
                                 std::string(20'000, '[') + std::string(20'000, ']') + "}";
  backEnd.answer(kEventLog, 200, deepAnswer);
  backEnd.script(kHeartBeat, {{200, deepAnswer}});
  // Event data nested 20000 levels deep.
  Dictionary deepData = std::move(*test::nestedValue(20'000, true).dictionary());

  testing::internal::CaptureStdout();
  TrackingEvent::trackEvent("deep", std::move(deepData));
  advanceTicks(6);  // a batch every 5 s and the first heartbeat at 30 s, all answered too deeply
  std::vector<std::string> lines = test::outputLines(testing::internal::GetCapturedStdout());
  std::vector<RecordedRequest> sent = uploads();
  ASSERT_EQ(sent.size(), 6u);
  ASSERT_EQ(backEnd.requestsTo(kHeartBeat).size(), 1u);

  auto logged = [&](const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  };
  const std::string tooDeep = "Nesting deeper than ";
  // The event's data fails to convert, and the full message, with the bound, is logged.
  EXPECT_TRUE(logged("MMP: Error converting dictionary to JSON string: Error Domain=" +
                     std::string(json::kErrorDomain) +
                     " Code=3840 \"Invalid value in JSON write: Nesting deeper than " +
                     std::to_string(EventData::kMaximumDataDepth) + " levels.\""));
  // The line after the first sync error carries the nesting error from the answer.
  auto sync = std::find(lines.begin(), lines.end(), "MMP: ----- sync error -----");
  ASSERT_NE(sync, lines.end());
  ASSERT_NE(sync + 1, lines.end());
  EXPECT_NE((sync + 1)->find(tooDeep), std::string::npos) << *(sync + 1);
  EXPECT_EQ(std::count_if(
                lines.begin(), lines.end(),
                [&](const std::string& line) { return line.find(tooDeep) != std::string::npos; }),
            1 + 6 + 1)
      << "the event data, each batch's answer and the heartbeat's answer";

  // The last batch still carried the event, with empty data, and the event stays stored because no
  // answer was accepted.
  std::vector<Uploaded> events = eventsIn(sent.back());
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].key, "deep");
  EXPECT_TRUE(events[0].data.empty()) << "data with no JSON form travels as an empty object";
  EXPECT_EQ(stored(), 1u);

  backEnd.answer(kEventLog, 200, kAccepted);
  track("after");
  advanceTicks(1);
  sent = uploads();
  ASSERT_EQ(sent.size(), 7u);
  // Once answers are accepted, the deep event leaves together with the next one.
  EXPECT_EQ(keysIn(sent.back()), (std::vector<std::string>{"deep", "after"}));
  EXPECT_EQ(stored(), 0u);
}

TEST_F(TrackingEventTest, TheHeartBeatFollowsTheIntervalTheBackEndSets) {
  // Scripted heartbeat answers, in order: an interval of 60 s, null data, data without "second",
  // and an error code.
  backEnd.script(kHeartBeat,
                 {{200, R"({"responseCode":200,"responseText":"","data":{"second":60}})"},
                  {200, R"({"responseCode":200,"responseText":"","data":null})"},
                  {200, R"({"responseCode":200,"responseText":"","data":{}})"},
                  {500, R"({"responseCode":500,"responseText":"busy"})"}});
  track("a");
  idle();
  test::DevModeScope devMode(true);
  testing::internal::CaptureStdout();
  std::vector<int> beats;  // seconds after the first event at which a heartbeat went out
  for (int tick = 1; tick <= 36; ++tick) {
    size_t before = backEnd.requestsTo(kHeartBeat).size();
    advanceTicks(1);
    // tick * 5 takes kTickInterval to be 5 s, as the comments above state.
    if (backEnd.requestsTo(kHeartBeat).size() > before) beats.push_back(tick * 5);
  }
  std::vector<std::string> lines = test::outputLines(testing::internal::GetCapturedStdout());
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "MMP: Corvane ping......."), 2)
      << "one per answer with code 200";
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "MMP: busy"), 2);
  // 30 s at first; 60 s after an answer with "second" 60; 30 s after one without data; an
  // answer that does not decode, or another code, leaves the interval as it was.
  EXPECT_EQ(beats, (std::vector<int>{30, 90, 120, 150, 180}));
  std::vector<RecordedRequest> sentBeats = backEnd.requestsTo(kHeartBeat);
  ASSERT_FALSE(sentBeats.empty());
  // The heartbeat posts an empty JSON object.
  EXPECT_EQ(sentBeats[0].body, "{}");
}

TEST_F(TrackingEventTest, WhileABatchIsInFlightNoOtherBegins) {
  test::DevModeScope devMode(true);
  // The first ten events start a batch, which the back end holds.
  backEnd.hold(kEventLog);
  for (int i = 0; i < 10; ++i) track("first" + std::to_string(i));
  ASSERT_TRUE(backEnd.waitForRequests(kEventLog, 1));

  testing::internal::CaptureStdout();
  // Twelve more events reach the count at the 10th, 11th and 12th, each logging that a batch is
  // due, and the tick logs once; none of them begins a batch while the first is in flight.
  for (int i = 0; i < 12; ++i) track("second" + std::to_string(i));
  platform.time.advanceBy(TrackingEvent::kTickInterval);
  std::vector<std::string> lines = test::outputLines(testing::internal::GetCapturedStdout());
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "MMP: eventTotalCounter >= syncEventCount"), 3);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "MMP: time to sync"), 1);
  EXPECT_EQ(backEnd.requestsTo(kEventLog).size(), 1u);

  backEnd.release(kEventLog);
  idle();
  // The first batch deletes only its own ten events; the twelve stay for the next tick.
  EXPECT_EQ(stored(), 12u);
  advanceTicks(1);
  EXPECT_EQ(stored(), 0u);
}

TEST_F(TrackingEventTest, WhileAnotherProcessOfTheAppHasABatchInFlightNoneBeginsHere) {
  test::DevModeScope devMode(true);
  track("first");
  idle();
  // Another process holds the batch lock on the store's file.
  test::BatchLockHolder otherProcess(DatabaseHelper::shared().file());
  ASSERT_EQ(otherProcess.state(), "holding");

  testing::internal::CaptureStdout();
  // Both ticks log that a sync is due, but neither begins one.
  advanceTicks(2);
  // From the tenth event on, each tries to begin a batch too.
  for (int i = 2; i <= 11; ++i) track("event" + std::to_string(i));
  // No batch has reset the counter, so "first", the ten numbered events and this one bring it to
  // the count three times.
  track("realtime", Dictionary{{"cvRealtime", true}});
  idle();
  std::vector<std::string> lines = test::outputLines(testing::internal::GetCapturedStdout());
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "MMP: time to sync"), 2);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "MMP: eventTotalCounter >= syncEventCount"), 3);
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                          [](const std::string& line) { return line.starts_with("MMP: -----"); }),
            1)
      << "no batch begins; only the realtime post is answered";
  std::vector<RecordedRequest> sent = uploads();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(keysIn(sent[0]), std::vector<std::string>{"realtime"}) << "a realtime post goes on";
  // Eleven events wait: "first" and the ten numbered ones; the realtime event was accepted.
  EXPECT_EQ(stored(), 11u);

  // Not begun here, the batch is still due: the first tick once the lock is free sends it.
  otherProcess.release();
  advanceTicks(1);
  sent = uploads();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(keysIn(sent[1]).size(), 11u);
  EXPECT_EQ(stored(), 0u);
}

TEST_F(TrackingEventTest, ABatchHoldsTheLockOfTheProcessesSharingTheStoreUntilItsAnswerIsHandled) {
  const std::filesystem::path store = DatabaseHelper::shared().file();
  const std::vector<ScriptedAnswer> answers = {
      {200, kAccepted},
      {200, R"({"responseCode":500,"responseText":"refused"})"},
      {200, "not json"},
      {200, "", std::chrono::milliseconds(0), true},  // no answer: a transport error
  };
  size_t posts = 0;
  for (const ScriptedAnswer& answer : answers) {
    SCOPED_TRACE(answer.body);
    backEnd.script(kEventLog, {answer});
    backEnd.hold(kEventLog);
    track("event");
    platform.time.advanceBy(TrackingEvent::kTickInterval);
    ASSERT_TRUE(backEnd.waitForRequests(kEventLog, ++posts));
    // While the held request waits, another process sees the lock taken, whatever the answer turns
    // out to be; once the answer is handled, the lock is free.
    EXPECT_EQ(test::batchLockSeenFromAnotherProcess(store), "busy");
    backEnd.release(kEventLog);
    idle();
    EXPECT_EQ(test::batchLockSeenFromAnotherProcess(store), "free");
  }

  // A batch that finds nothing to send lets the lock go at once.
  backEnd.answer(kEventLog, 200, kAccepted);
  // This tick sends the events the refused answers left; the next tick finds nothing and posts
  // nothing.
  advanceTicks(1);
  ASSERT_EQ(stored(), 0u);
  advanceTicks(1);
  EXPECT_EQ(uploads().size(), posts + 1);
  EXPECT_EQ(test::batchLockSeenFromAnotherProcess(store), "free");
  backEnd.hold(kEventLog);
  // Ten events start a batch at once, which shows the empty batch let the lock go.
  for (int i = 0; i < 10; ++i) track("after the empty batch");
  ASSERT_TRUE(backEnd.waitForRequests(kEventLog, posts + 2)) << "this process can begin again";
  backEnd.release(kEventLog);
  idle();
}

TEST_F(TrackingEventTest, ClearStopsTheTimerAndTheNextEventStartsAnotherAndAuthenticatesAgain) {
  track("a");
  advanceTicks(1);
  // clear stops the timer, so the next twelve ticks send neither uploads nor heartbeats.
  SessionManager::clear();
  size_t uploadsBefore = uploads().size();
  advanceTicks(12);
  EXPECT_EQ(uploads().size(), uploadsBefore);
  EXPECT_TRUE(backEnd.requestsTo(kHeartBeat).empty());

  // With the partner code and app secret stored again, the next event can authenticate afresh.
  StorageHelper::shared().savePartnerCode(kPartnerCode);
  StorageHelper::shared().saveAppSecret(test::makeAppSecret(backEnd.baseUrl(), kPartnerCode));
  test::DevModeScope devMode(true);
  testing::internal::CaptureStdout();
  track("b");  // finds no stored answer: authenticates again, and starts a new timer
  idle();
  std::vector<std::string> lines = test::outputLines(testing::internal::GetCapturedStdout());
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "MMP: startSyncTimer"), 1);
  // The refused handshake from SetUp and this new one.
  EXPECT_EQ(backEnd.requestsTo(kAuth).size(), 2u);
  advanceTicks(5);
  EXPECT_TRUE(backEnd.requestsTo(kHeartBeat).empty()) << "the heartbeat waits 30 s from the start";
  advanceTicks(1);
  EXPECT_EQ(backEnd.requestsTo(kHeartBeat).size(), 1u);
}

TEST_F(TrackingEventTest, ManyThreadsTrackingLoseNoEventAndNeverOverlapBatches) {
  // 121 answers: in each group of four, one is an error, one is accepted after 15 ms and two are
  // accepted at once, followed by a final accepted answer.
  std::vector<ScriptedAnswer> answers;
  for (int i = 0; i < 120; ++i) {
    if (i % 4 == 1) {
      answers.push_back({500, R"({"responseCode":500,"responseText":"busy"})"});
    } else if (i % 4 == 2) {
      answers.push_back({200, kAccepted, std::chrono::milliseconds(15)});
    } else {
      answers.push_back({200, kAccepted});
    }
  }
  answers.push_back({200, kAccepted});
  backEnd.script(kEventLog, answers);
  // Thousands of committed inserts and deletes: on a disk nearly all the time would go to syncing
  // them, which is the store's own tests' business.
  platform.directories.keepDocumentsInMemory();
  DatabaseHelper::resetSharedForTesting();

  constexpr int kThreads = 8;
  constexpr int kEventsPerThread = 1000;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t] {
      for (int i = 0; i < kEventsPerThread; ++i) {
        Dictionary data{{"thread", t}, {"index", i}};
        // Every hundredth event of each thread is realtime.
        if (i % 100 == 0) data.set("cvRealtime", true);
        TrackingEvent::trackEvent("load", data);
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  // Ticks at most 400 times, stopping once the store is empty.
  for (int tick = 0; tick < 400 && stored() > 0; ++tick) advanceTicks(1);
  ASSERT_EQ(stored(), 0u);

  std::map<std::string, int> acceptedTimes;
  std::set<std::string> realtimeIds;
  std::vector<const RecordedRequest*> batches;
  std::vector<RecordedRequest> requests = backEnd.requestsTo(kEventLog);
  for (const RecordedRequest& request : requests) {
    std::vector<Uploaded> events = eventsIn(request);
    // A realtime post carries a single realtime event; every other upload counts as a batch.
    bool realtimePost = events.size() == 1 && events[0].realtime;
    if (!realtimePost) batches.push_back(&request);
    for (const Uploaded& event : events) {
      if (event.realtime) realtimeIds.insert(event.id);
      if (accepted(request)) ++acceptedTimes[event.id];
    }
  }
  // All 8000 events were accepted at least once.
  EXPECT_EQ(acceptedTimes.size(), size_t{kThreads * kEventsPerThread});
  for (const auto& [id, times] : acceptedTimes) {
    // Realtime events are left out of the exactly-once check.
    if (realtimeIds.count(id) == 0) {
      EXPECT_EQ(times, 1) << id;
    }
  }
  // Sorted by arrival, each batch must arrive no earlier than the answer to the previous batch, so
  // no two batches overlap.
  std::sort(batches.begin(), batches.end(),
            [](auto* a, auto* b) { return a->received < b->received; });
  for (size_t i = 1; i < batches.size(); ++i) {
    ASSERT_TRUE(batches[i - 1]->answered.has_value());
    EXPECT_GE(batches[i]->received, *batches[i - 1]->answered) << "batch " << i;
  }
}

}  // namespace
}  // namespace corvane::core
