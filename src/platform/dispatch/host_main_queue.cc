/*
 * Connects the public HostApp main-queue hooks to the scheduler of the platform currently in
 * force.
 */
#include <utility>

#include "corvane/host_app.h"
#include "platform/dispatch/scheduler.h"
#include "platform/platform.h"

namespace corvane {

bool HostApp::driveMainQueue(std::function<void()> wakeUp) {
  return platform::current().dispatch().driveMainQueueFromHost(std::move(wakeUp));
}

void HostApp::runMainQueue() { platform::current().dispatch().runMainQueue(); }

}  // namespace corvane
