#include "corvane/crashlytics.h"

#include <string>

#include "core/crash/crash_handlers.h"
#include "core/crash/crash_log.h"
#include "core/crash/crash_report.h"
#include "core/crypto/common.h"
#include "core/storage/storage_helper.h"
#include "platform/defaults/user_defaults.h"
#include "platform/platform.h"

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

void Crashlytics::check() {
  platform::UserDefaults& defaults = platform::current().userDefaults();
  std::optional<std::string> report = defaults.string(core::crash_report::kReportKey);
  if (!report || report->empty()) return;
  // A kept hash counts even when it is empty.
  std::optional<std::string> hash = defaults.string(core::crash_report::kHashKey);
  core::crash_log::send(*report, hash ? *hash : core::Common::md5(*report));
}

}  // namespace corvane
