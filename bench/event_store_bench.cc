// What tracking an event costs the host's thread, and what a batch upload costs before it is sent,
// each against the bare SQLite work underneath: the same table in the same documents directory,
// with SQLite's default settings; what a batch read costs behind a backlog of a hundred thousand
// unsent events against one behind a thousand; and how many events per second leave a backlog. Disk
// waits vary with the machine's other work: compare medians of interleaved repetitions, e.g.
// --benchmark_repetitions=10
// --benchmark_enable_random_interleaving=true
// --benchmark_report_aggregates_only=true.
#include <SQLiteCpp/SQLiteCpp.h>
#include <benchmark/benchmark.h>

#include <charconv>
#include <chrono>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "base/json.h"
#include "comparison.h"
#include "core/events/database_helper.h"
#include "core/events/event_data.h"
#include "core/events/events_body.h"
#include "core/events/tracking_event.h"
#include "core/identity/device_info.h"
#include "core/session/session_manager.h"
#include "core/storage/storage_helper.h"
#include "corvane/corvane.h"
#include "platform/files/app_directories.h"
#include "platform/platform.h"
#include "support/fake_back_end.h"

namespace corvane::bench {
namespace {

constexpr int kBatchSize = 50;

std::filesystem::path documents() { return platform::current().appDirectories().documents(); }

// A host event of ordinary size, as the tracker hands it on (user id added).
const Dictionary& hostEventData() {
  static const Dictionary data{{"screen_name", "Checkout"}, {"price", 19.99},
                               {"currency", "USD"},         {"items", 3},
                               {"coupon", false},           {"qvt_mmp_user_id", "user-4242"}};
  return data;
}

// An id shaped like an event's: milliseconds, then a random 63-bit part, in hexadecimal. Distinct
// across every run of the benchmark, which all write the one file.
std::string bareId() {
  static std::mt19937_64 random{std::random_device()()};
  char digits[40];
  auto end = std::to_chars(digits, digits + 20, int64_t{1765700000000}, 16).ptr;
  end = std::to_chars(end, digits + sizeof digits, random() >> 1, 16).ptr;
  return std::string(digits, end);
}

// A file holding the SDK's table, opened as a plain SQLite connection.
SQLite::Database bareDatabase(const std::filesystem::path& file) {
  core::DatabaseHelper creator(file);  // makes the table exactly as the store does
  return SQLite::Database(file, SQLite::OPEN_READWRITE);
}

// Inserts one host event row, as a plain connection would, at the given time.
void insertBareRow(SQLite::Statement& insert, int64_t time, const std::string& data,
                   const std::string& appId) {
  insert.reset();
  insert.bind(1, bareId());
  insert.bind(2, "purchase");
  insert.bind(3, time);
  insert.bind(4, "session-1");
  insert.bind(5, 0);
  insert.bind(6, data);
  insert.bind(7, appId);
  insert.bind(8, "");
  insert.exec();
}

void BM_BareInsert(benchmark::State& state) {
  SQLite::Database database = bareDatabase(documents() / "bare.sqlite3");
  SQLite::Statement insert(database, R"(INSERT INTO "EventData" VALUES (?, ?, ?, ?, ?, ?, ?, ?))");
  const std::string data = core::EventData::toJsonString(&hostEventData());
  const std::string appId = core::DeviceInfo::getAppId();
  for (auto _ : state) {
    SQLite::Transaction transaction(database);
    insertBareRow(insert, int64_t{1765700000}, data, appId);
    transaction.commit();
  }
}
BENCHMARK(BM_BareInsert)->Unit(benchmark::kMicrosecond);

void BM_AddEvent(benchmark::State& state) {
  core::DatabaseHelper store(documents() / "add.sqlite3");
  for (auto _ : state) {
    store.addEvent(core::EventData::makeEvent("purchase", "session-1", false, &hostEventData()));
  }
}
BENCHMARK(BM_AddEvent)->Unit(benchmark::kMicrosecond);
[[maybe_unused]] const bool kAddEventComparison = compare("BM_AddEvent", "BM_BareInsert");

constexpr const char* kEventLog = "/partner/event/log";

// The SDK signed in to a local back end that accepts every upload, once for the process: the
// cases that track events and the backlog's drain share it, as they share the SDK's own store.
test::FakeBackEnd& signedInBackEnd() {
  static test::FakeBackEnd* backEnd = [] {
    auto* started = new test::FakeBackEnd();  // kept: the SDK's requests may come until exit
    const std::string accepted = R"({"responseCode":200,"responseText":"OK"})";
    started->answer(kEventLog, 200, accepted);
    started->answer("/partner/online-user/log", 200, accepted);
    started->answer("/public/partner/auth", 200,
                    R"({"responseCode":200,"responseText":"OK","data":{"sessionId":"session-1",)"
                    R"("token":"token-1","sessionExpireTimeInSeconds":3600}})");
    core::SessionManager::authWithBaseUrl("bench", "", started->baseUrl());
    for (int i = 0; i < 5000 && !core::StorageHelper::shared().getAuthData(); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return started;
  }();
  return *backEnd;
}

bool signedIn(benchmark::State& state) {
  signedInBackEnd();
  if (core::StorageHelper::shared().getAuthData()) return true;
  state.SkipWithError("no session");
  return false;
}

// The whole of tracking on the host's thread: every tenth event also begins a batch, which the
// back end accepts and the store then deletes, so the store stays as small as in use.
void BM_TrackEvent(benchmark::State& state) {
  if (!signedIn(state)) return;
  size_t before = signedInBackEnd().requestsTo(kEventLog).size();
  for (auto _ : state) core::TrackingEvent::trackEvent("purchase", hostEventData());
  // Every tenth event begins a batch unless one is in flight: how often one did shows how long
  // the batches' answers and deletes kept them in flight.
  size_t batches = signedInBackEnd().requestsTo(kEventLog).size() - before;
  state.counters["batches_per_event"] =
      static_cast<double>(batches) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_TrackEvent)->Unit(benchmark::kMicrosecond);
[[maybe_unused]] const bool kTrackEventComparison = compare("BM_TrackEvent", "BM_BareInsert");

// The same through the host's entry, with the host's own dictionary handed over.
void BM_LogEvent(benchmark::State& state) {
  if (!signedIn(state)) return;
  for (auto _ : state) Corvane::logEvent("purchase", hostEventData());
}
BENCHMARK(BM_LogEvent)->Unit(benchmark::kMicrosecond);
[[maybe_unused]] const bool kLogEventComparison = compare("BM_LogEvent", "BM_BareInsert");

// A store of exactly one batch of events, made once and only read afterwards.
const std::filesystem::path& batchFile() {
  static const std::filesystem::path file = [] {
    std::filesystem::path path = documents() / "batch.sqlite3";
    core::DatabaseHelper store(path);
    for (int i = 0; i < kBatchSize; ++i) {
      store.addEvent(core::EventData::makeEvent("purchase", "session-1", false, &hostEventData()));
    }
    return path;
  }();
  return file;
}

void BM_BatchStep(benchmark::State& state) {
  core::DatabaseHelper store(batchFile());
  for (auto _ : state) {
    std::optional<std::vector<core::EventData>> events = store.getEvents(kBatchSize);
    if (!events || events->size() != kBatchSize) {
      state.SkipWithError("no full batch");
      break;
    }
    benchmark::DoNotOptimize(
        core::writeEventsBody(*events, core::storedSessionIdFor(*events)).value());
  }
}
BENCHMARK(BM_BatchStep)->Unit(benchmark::kMicrosecond);

void BM_BareBatchRead(benchmark::State& state) {
  core::DatabaseHelper store(batchFile());
  const Value body = Value(
      Dictionary{{"events", core::EventData::convertToArray(store.getEvents(kBatchSize).value())}});
  SQLite::Database database(batchFile(), SQLite::OPEN_READONLY);
  SQLite::Statement select(
      database, R"(SELECT * FROM "EventData" WHERE "appId" = ? ORDER BY "time" ASC LIMIT ?)");
  const std::string appId = core::DeviceInfo::getAppId();
  for (auto _ : state) {
    select.reset();
    select.bind(1, appId);
    select.bind(2, kBatchSize);
    while (select.executeStep()) {
      for (int column = 0; column < select.getColumnCount(); ++column) {
        benchmark::DoNotOptimize(select.getColumn(column).getText());
      }
    }
    benchmark::DoNotOptimize(json::write(body, json::Style::kPretty).value());
  }
}
BENCHMARK(BM_BareBatchRead)->Unit(benchmark::kMicrosecond);
[[maybe_unused]] const bool kBatchComparison = compare("BM_BatchStep", "BM_BareBatchRead");

// A store holding a backlog of unsent events of this app (one offline for a while), in the order
// they were tracked, made once per size and only read afterwards. The rows go in through one
// transaction of a plain connection: a hundred thousand tracked one by one would take minutes.
const std::filesystem::path& backlogFile(int events) {
  static std::map<int, std::filesystem::path> files;
  auto [found, made] = files.try_emplace(events);
  if (!made) return found->second;
  found->second = documents() / ("backlog-" + std::to_string(events) + ".sqlite3");
  SQLite::Database database = bareDatabase(found->second);
  SQLite::Statement insert(database, R"(INSERT INTO "EventData" VALUES (?, ?, ?, ?, ?, ?, ?, ?))");
  const std::string data = core::EventData::toJsonString(&hostEventData());
  const std::string appId = core::DeviceInfo::getAppId();
  SQLite::Transaction transaction(database);
  for (int i = 0; i < events; ++i) {
    insertBareRow(insert, int64_t{1765700000} + i / 10, data, appId);
  }
  transaction.commit();
  return found->second;
}

// The batch read as the tracker makes it, however many events wait behind the batch.
void batchReadOfBacklog(benchmark::State& state, int events) {
  core::DatabaseHelper store(backlogFile(events));
  for (auto _ : state) {
    std::optional<std::vector<core::EventData>> batch = store.getEvents(kBatchSize);
    if (!batch || batch->size() != kBatchSize) state.SkipWithError("no full batch");
    benchmark::DoNotOptimize(batch);
  }
}
void BM_BatchReadAt1000(benchmark::State& state) { batchReadOfBacklog(state, 1000); }
void BM_BatchReadAt100000(benchmark::State& state) { batchReadOfBacklog(state, 100000); }
BENCHMARK(BM_BatchReadAt1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BatchReadAt100000)->Unit(benchmark::kMicrosecond);
[[maybe_unused]] const bool kBacklogComparison =
    compare("BM_BatchReadAt100000", "BM_BatchReadAt1000");

// How fast a backlog leaves once the host stops tracking: 10,000 unsent events wait in the SDK's
// own store while the upload timer runs, and the local back end accepts every batch. The rate is
// the events of the batches after the first over the time from the first batch to the last, in
// a window of kDrainWindow real seconds (the timer's pace, not the machine's, sets it: at most
// one batch of 50 per 5-second tick). Runs once per repetition.
constexpr std::chrono::seconds kDrainWindow{26};

size_t eventsIn(const test::RecordedRequest& request) {
  Result<Value> body = json::read(request.body);
  const Dictionary* object = body ? body.value().dictionary() : nullptr;
  const Value* events = object != nullptr ? object->find("events") : nullptr;
  return events != nullptr && events->list() != nullptr ? events->list()->size() : 0;
}

void BM_BacklogDrain(benchmark::State& state) {
  if (!signedIn(state)) return;
  test::FakeBackEnd& backEnd = signedInBackEnd();
  core::DatabaseHelper::shared();  // the table exists
  {
    SQLite::Database database(documents() / core::DatabaseHelper::kFileName,
                              SQLite::OPEN_READWRITE);
    database.setBusyTimeout(10'000);  // the SDK may be writing its session start
    SQLite::Statement insert(database,
                             R"(INSERT INTO "EventData" VALUES (?, ?, ?, ?, ?, ?, ?, ?))");
    const std::string data = core::EventData::toJsonString(&hostEventData());
    const std::string appId = core::DeviceInfo::getAppId();
    SQLite::Transaction transaction(database);
    for (int i = 0; i < 10'000; ++i)
      insertBareRow(insert, int64_t{1765700000} + i / 10, data, appId);
    transaction.commit();
  }
  core::TrackingEvent::trackEvent("purchase", hostEventData());  // the timer runs
  for (auto _ : state) {
    size_t before = backEnd.requestsTo(kEventLog).size();
    std::this_thread::sleep_for(kDrainWindow);
    std::vector<test::RecordedRequest> batches = backEnd.requestsTo(kEventLog);
    batches.erase(batches.begin(), batches.begin() + static_cast<ptrdiff_t>(before));
    if (batches.size() < 2) {
      state.SkipWithError("fewer than two batches");
      break;
    }
    size_t events = 0;
    for (size_t i = 1; i < batches.size(); ++i) events += eventsIn(batches[i]);
    std::chrono::duration<double> span = batches.back().received - batches.front().received;
    state.counters["events_per_second"] = static_cast<double>(events) / span.count();
  }
}
BENCHMARK(BM_BacklogDrain)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
}  // namespace corvane::bench
