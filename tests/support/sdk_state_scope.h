#pragma once

#include "core/crash/crash_log.h"
#include "core/events/database_helper.h"
#include "core/events/event_data.h"
#include "core/events/tracking_event.h"
#include "core/identity/machine_identifier.h"
#include "core/session/session_manager.h"
#include "deeplink/deep_link_state.h"
#include "sdk/facade_state.h"

namespace corvane::test {

// Puts the SDK's process-wide state back as a fresh process has it, when constructed and when
// destroyed, so that what one test leaves behind never reaches the next when the whole suite runs
// in one process. Destroy it only once nothing of the SDK runs any more (the fake platform holds
// one and destroys it after stopping its scheduler and transport). The options in force have
// OptionsScope and the debug-log switch DevModeScope.
class SdkStateScope {
 public:
  SdkStateScope() { reset(); }
  ~SdkStateScope() { reset(); }
  SdkStateScope(const SdkStateScope&) = delete;
  SdkStateScope& operator=(const SdkStateScope&) = delete;

 private:
  static void reset() {
    core::TrackingEvent::resetForTesting();
    core::SessionManager::resetForTesting();
    core::crash_log::resetForTesting();
    core::EventData::resetChainForTesting();
    core::DatabaseHelper::resetSharedForTesting();
    core::forgetSharedMachineIdentifier();
    deeplink::resetHandlerState();
    deeplink::resetSharedDelegate();
    sdk::FacadeState::reset();
  }
};

}  // namespace corvane::test
