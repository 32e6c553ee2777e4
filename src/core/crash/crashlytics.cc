#include "corvane/crashlytics.h"

#include <string>

#include "base/text.h"
#include "core/crash/crash_handlers.h"
#include "core/crash/crash_log.h"
#include "core/crypto/common.h"
#include "core/storage/storage_helper.h"

namespace corvane {

void Crashlytics::setup() { core::crash_handlers::install(); }

void Crashlytics::recordError(std::string_view name, std::string_view stackTrace) {
  std::string hash = core::Common::md5(text::validUtf8(name));
  std::string report = text::validUtf8(stackTrace);
  // Any stored auth answer will do, whether or not it holds a session.
  if (core::StorageHelper::shared().getAuthData()) {
    core::crash_log::send(report, hash);
  } else {
    core::crash_log::save(report, hash);
  }
}

void Crashlytics::check() { core::crash_log::sendKept(); }

}  // namespace corvane
