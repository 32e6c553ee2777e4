#include "core/events/tracking_event.h"

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "base/text.h"
#include "core/events/batch_lock.h"
#include "core/events/database_helper.h"
#include "core/events/event_data.h"
#include "core/events/events_body.h"
#include "core/events/pending_deletes.h"
#include "core/http/http_client.h"
#include "core/logging/logger.h"
#include "core/records/response_records.h"
#include "core/session/session_manager.h"
#include "core/storage/storage_helper.h"
#include "platform/dispatch/clock.h"
#include "platform/dispatch/queue.h"
#include "platform/dispatch/timer.h"
#include "platform/platform.h"

namespace corvane::core {
namespace {

constexpr const char* kEventLogPath = "/partner/event/log";
constexpr const char* kHeartBeatPath = "/partner/online-user/log";
constexpr const char* kUserIdDataKey = "qvt_mmp_user_id";
constexpr const char* kRealtimeKey = "cvRealtime";

// The pipeline's shared state. Times are monotonic seconds: a change of the wall clock never
// stretches or shortens a batch or heartbeat interval.
struct PipelineState {
  std::mutex mutex;
  // A timer counts as existing from the moment its start is requested; the generation tells a
  // creation still waiting on the main queue whether it has been stopped meanwhile.
  bool timerRequested = false;
  uint64_t timerGeneration = 0;
  std::shared_ptr<platform::dispatch::Timer> syncTimer;
  std::optional<double> lastSyncTime;
  std::optional<double> lastCheckHeartBeatTime;
  double beatInterval = TrackingEvent::kFirstBeatInterval;
  int64_t eventTotalCounter = 0;
  bool isSyncing = false;
  // Held while isSyncing is set: it keeps the other processes of the app that share the store
  // from beginning a batch of their own meanwhile.
  std::optional<BatchLock> batchLock;

  void endBatch() {
    isSyncing = false;
    batchLock.reset();
  }
};

PipelineState& state() {
  static PipelineState* instance = new PipelineState();  // never destroyed: ticks may run at exit
  return *instance;
}

// The accepted events whose delete failed, kept out of every later batch; under a lock of its own.
PendingDeletes& pendingDeletes() {
  static PendingDeletes* instance = new PendingDeletes();  // never destroyed, as the state above
  return *instance;
}

double uptime() { return platform::current().clock().uptime(); }

bool isRealtime(const std::optional<Dictionary>& data) {
  if (!data) return false;
  const Value* marker = data->find(kRealtimeKey);
  if (marker == nullptr) return false;
  if (std::optional<bool> flag = marker->boolean()) return *flag;
  if (const std::string* text = marker->text()) return text::lowercased(*text) == "true";
  return false;
}

void logMissingAnswer(const std::optional<Error>& error) {
  if (error) {
    Logger::log(*error);
  } else {
    Logger::log("Error from request");
  }
}

// The answer to a batch or a realtime post: on response code 200 exactly the posted events leave
// the store (or, while their delete fails, are never sent again); otherwise they stay for a later
// batch.
void handleUploadAnswer(const std::optional<std::string>& body, const std::optional<Error>& error,
                        const std::vector<EventData>& events) {
  if (!body) {
    Logger::log("----- sync error -----");
    logMissingAnswer(error);
    return;
  }
  Result<ResultData> answer = ResultData::decode(*body);
  if (!answer) {
    Logger::log("----- sync error -----");
    Logger::log(answer.error());
    return;
  }
  if (answer.value().responseCode == 200) {
    Logger::log("----- sync successful -----");
    pendingDeletes().removeAccepted(DatabaseHelper::shared(), events);
    return;
  }
  Logger::log("----- sync error -----");
  Logger::log(answer.value().responseText);
}

void handleHeartBeatAnswer(const std::optional<std::string>& body,
                           const std::optional<Error>& error) {
  if (!body) {
    logMissingAnswer(error);
    return;
  }
  Result<HeartBeatResultData> answer = HeartBeatResultData::decode(*body);
  if (!answer) {
    Logger::log(answer.error());
    return;
  }
  if (answer.value().responseCode != 200) {
    Logger::log(answer.value().responseText);
    return;
  }
  Logger::log("Corvane ping.......");
  const std::optional<HeartBeatData>& beat = answer.value().data;
  std::lock_guard lock(state().mutex);
  state().beatInterval =
      beat ? static_cast<double>(beat->second) : TrackingEvent::kFirstBeatInterval;
}

// Posts the events to the event log; `afterAnswer`, when given, runs once the answer is handled.
// The body is written straight from the stored texts, on the client's queue, unless the log is on:
// then the forms are built as values here, once, for the conversion's log lines and for the
// parameters the log shows. Either way the stored session id is read here, as the forms are built.
void postEvents(std::vector<EventData> events, std::function<void()> afterAnswer) {
  auto posted = std::make_shared<const std::vector<EventData>>(std::move(events));
  HttpCompletion completion = [posted, afterAnswer = std::move(afterAnswer)](
                                  std::optional<std::string> answer, std::optional<Error> error) {
    handleUploadAnswer(answer, error, *posted);
    if (afterAnswer) afterAnswer();
  };
  if (Logger::devMode()) {
    HttpClient::shared().post(kEventLogPath, eventsBody(*posted), std::move(completion));
    return;
  }
  HttpClient::shared().post(
      kEventLogPath,
      [posted, storedSessionId = storedSessionIdFor(*posted)] {
        return writeEventsBody(*posted, storedSessionId);
      },
      [posted] { return Value(eventsBody(*posted)); }, std::move(completion));
}

}  // namespace

void TrackingEvent::trackEvent(std::string_view name, std::optional<Dictionary> data) {
  Logger::log("tracking event: " + std::string(name));

  StorageHelper& storage = StorageHelper::shared();
  std::optional<AuthData> authData = storage.getAuthData();
  if (!authData) SessionManager::retryUnlessAuthenticated();

  bool realtime = isRealtime(data);
  Dictionary eventData = data ? std::move(*data) : Dictionary{};
  std::optional<std::string> userId = storage.getValue(kUserIdKey);
  // A user id stored by an earlier version may hold bytes that are not UTF-8; unrepaired, it would
  // make every event unsendable.
  if (userId && !userId->empty()) eventData.set(kUserIdDataKey, text::validUtf8(*userId));
  std::string sessionId = authData && authData->data ? authData->data->sessionId : std::string();

  EventData event = EventData::makeEvent(std::string(name), sessionId, realtime, &eventData);
  DatabaseHelper::shared().addEvent(event);
  if (realtime) syncRealtime(event);

  bool reachedThreshold;
  {
    std::lock_guard lock(state().mutex);
    reachedThreshold = ++state().eventTotalCounter >= kSyncEventCount;
  }
  startSyncTimer();
  if (reachedThreshold) {
    Logger::log("eventTotalCounter >= syncEventCount");
    sync(uptime());
  }
}

void TrackingEvent::stopSyncTimer() {
  std::shared_ptr<platform::dispatch::Timer> timer;
  {
    std::lock_guard lock(state().mutex);
    timer = std::exchange(state().syncTimer, nullptr);
    state().timerRequested = false;
    ++state().timerGeneration;
  }
  if (timer) timer->invalidate();
}

void TrackingEvent::resetForTesting() {
  stopSyncTimer();
  pendingDeletes().clear();
  std::lock_guard lock(state().mutex);
  state().lastSyncTime.reset();
  state().lastCheckHeartBeatTime.reset();
  state().beatInterval = kFirstBeatInterval;
  state().eventTotalCounter = 0;
  state().endBatch();
}

void TrackingEvent::syncRealtime(const EventData& event) { postEvents({event}, nullptr); }

void TrackingEvent::sync(double startedAt) {
  const std::filesystem::path& storeFile = DatabaseHelper::shared().file();
  {
    std::lock_guard lock(state().mutex);
    if (state().isSyncing) return;
    // While another process of the app has a batch in flight this one is not begun, as if one of
    // this process were in flight: the next tick, or the next tracked event, tries again.
    state().batchLock = BatchLock::tryTake(storeFile);
    if (!state().batchLock) return;
    state().isSyncing = true;
    state().lastSyncTime = startedAt;
  }
  std::vector<EventData> events = pendingDeletes()
                                      .unsentEvents(DatabaseHelper::shared(), kBatchSize)
                                      .value_or(std::vector<EventData>{});
  Logger::log("----- syncing: " + std::to_string(events.size()) + " events -----");
  {
    std::lock_guard lock(state().mutex);
    state().eventTotalCounter = 0;
    if (events.empty()) {
      state().endBatch();
      return;
    }
  }
  // The accepted events leave the store before the batch stops being in flight: a batch beginning
  // in between would send them again.
  postEvents(std::move(events), [] {
    {
      std::lock_guard lock(state().mutex);
      state().endBatch();
    }
    startSyncTimer();
  });
}

void TrackingEvent::startSyncTimer() {
  uint64_t generation;
  {
    std::lock_guard lock(state().mutex);
    if (state().timerRequested) return;
    state().timerRequested = true;
    generation = ++state().timerGeneration;
    state().lastSyncTime = uptime();
    state().lastCheckHeartBeatTime = state().lastSyncTime;
  }
  Logger::log("startSyncTimer");
  platform::dispatch::mainQueue().async([generation] {
    auto timer = platform::dispatch::Timer::scheduledRepeating(
        kTickInterval, std::function<void(double)>(&TrackingEvent::tick));
    std::lock_guard lock(state().mutex);
    if (generation == state().timerGeneration) {
      state().syncTimer = std::move(timer);
    } else {
      timer->invalidate();  // stopped before the main queue got to create it
    }
  });
}

// A tick is judged by the time it was due at, and a batch it begins counts as begun then: the
// tick one interval after a tick that began a batch begins the next one, however late either ran
// and however long the batch's read took. Timed by when they run, ticks would find a little less
// than the interval passed and a backlog would drain at half the pace.
void TrackingEvent::tick(double dueAt) {
  std::optional<double> lastSyncTime;
  {
    std::lock_guard lock(state().mutex);
    lastSyncTime = state().lastSyncTime;
  }
  if (lastSyncTime && dueAt - *lastSyncTime >= kTickInterval) {
    Logger::log("time to sync");
    sync(dueAt);
  }
  heartBeat();
}

void TrackingEvent::heartBeat() {
  {
    std::lock_guard lock(state().mutex);
    std::optional<double>& last = state().lastCheckHeartBeatTime;
    if (!last) return;
    double now = uptime();
    if (now - *last < state().beatInterval) return;
    last = now;
  }
  HttpClient::shared().post(kHeartBeatPath, Dictionary{}, &handleHeartBeatAnswer);
}

}  // namespace corvane::core
