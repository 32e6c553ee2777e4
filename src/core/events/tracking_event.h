#pragma once

#include <optional>
#include <string_view>

#include "corvane/value.h"

namespace corvane::core {

class EventData;

// The event pipeline and the SDK's only clock. Every event, the host's and the SDK's own, enters
// through trackEvent: it is completed, built, kept in the event store and, when marked realtime,
// posted at once. Stored events leave in batches of at most 50, deleted only once the back end
// accepts them with response code 200. An accepted event whose delete fails (a full disk) is sent
// no more by this process: later batches pass over it while its delete is tried again before each
// of them. The first tracked event starts one repeating 5-second timer on the main queue that
// drives the batches and the online-presence heartbeat.
//
// The pipeline's state is shared by the host's threads, the main queue and the transport's
// delegate queue; it is guarded by one lock, so the in-flight test of a batch and its setting act
// as one step and there is never more than one timer. A batch also holds the store's batch lock
// (batch_lock.h) for its whole life, so that the processes of one app that share the store never
// have two batches in flight either: while another one holds it, a batch is not begun.
class TrackingEvent {
 public:
  TrackingEvent() = delete;

  // Events tracked since the last batch began that start a batch at once.
  static constexpr int64_t kSyncEventCount = 10;
  static constexpr int64_t kBatchSize = 50;
  static constexpr double kTickInterval = 5.0;
  static constexpr double kFirstBeatInterval = 30.0;

  // Tracks one event on the caller's thread; the store insert is synchronous.
  static void trackEvent(std::string_view name, std::optional<Dictionary> data);

  // Stops the upload timer; the next tracked event, or the answer of a batch in flight, starts a
  // new one.
  static void stopSyncTimer();

  // For test fixtures, while no SDK work runs: the pipeline as a fresh process has it, with no
  // timer, no batch in flight and no event counted.
  static void resetForTesting();

 private:
  static void syncRealtime(const EventData& event);
  // Begins a batch unless one is in flight; `startedAt` (monotonic seconds) is when the batch
  // counts as begun, taken before its store read so that a slow read delays no later batch.
  static void sync(double startedAt);
  // Starts the upload timer unless one exists: one whose start is under way counts as existing.
  static void startSyncTimer();
  // `dueAt`: the monotonic time the tick was scheduled for.
  static void tick(double dueAt);
  static void heartBeat();
};

}  // namespace corvane::core
