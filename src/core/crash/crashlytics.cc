#include "corvane/crashlytics.h"

#include <string>

#include "base/text.h"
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
  std::string hash = core::Common::md5(text::validUtf8(name));
  std::string report = text::validUtf8(stackTrace);
  // Any stored auth answer will do, whether or not it holds a session.
  if (core::StorageHelper::shared().getAuthData()) {
    core::crash_log::send(report, hash);
  } else {
    core::crash_log::save(report, hash);
  }
}

void Crashlytics::check() {
  platform::UserDefaults& defaults = platform::current().userDefaults();
  std::optional<std::string> report = defaults.string(core::crash_report::kReportKey);
  if (!report || report->empty()) return;
  // A kept hash counts even when it is empty.
  std::optional<std::string> hash = defaults.string(core::crash_report::kHashKey);
  // A report kept by an earlier version may hold bytes that are not UTF-8.
  core::crash_log::send(text::validUtf8(*report), hash ? *hash : core::Common::md5(*report));
}

}  // namespace corvane
