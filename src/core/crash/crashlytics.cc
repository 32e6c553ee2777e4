#include "corvane/crashlytics.h"

#include <string>

#include "core/crash/crash_handlers.h"
#include "core/crash/crash_log.h"
#include "core/crypto/common.h"
#include "core/storage/storage_helper.h"

namespace corvane {

void Crashlytics::setup() { core::crash_handlers::install(); }

void Crashlytics::recordError(std::string_view name, std::string_view stackTrace) {
  std::string hash = core::Common::md5(name);
  // Any stored auth answer will do, whether or not it holds a session.
  if (core::StorageHelper::shared().getAuthData()) {
    core::crash_log::send(std::string(stackTrace), hash);
  } else {
    core::crash_log::save(std::string(stackTrace), hash);
  }
}

void Crashlytics::check() { core::crash_log::sendKept(); }

}  // namespace corvane
