#include "core/crash/crash_log.h"

#include <map>
#include <mutex>
#include <utility>

#include "base/text.h"
#include "core/crash/crash_report.h"
#include "core/crypto/common.h"
#include "core/http/http_client.h"
#include "core/identity/device_info.h"
#include "core/logging/logger.h"
#include "core/records/response_records.h"
#include "platform/defaults/user_defaults.h"
#include "platform/device/device.h"
#include "platform/platform.h"

namespace corvane::core::crash_log {
namespace {

bool accepted(int64_t responseCode) { return responseCode >= 200 && responseCode <= 299; }

using Report = std::pair<std::string, std::string>;  // text and hash

// The uploads waiting for their answer, counted per report.
struct InFlight {
  std::mutex mutex;
  std::map<Report, int> uploads;  // guarded by mutex
};

// Never destroyed: answers may still arrive while the process exits.
InFlight& inFlight() {
  static InFlight* shared = new InFlight();
  return *shared;
}

// The caller holds inFlight().mutex.
void beginUpload(const Report& report) { ++inFlight().uploads[report]; }

// The caller holds inFlight().mutex.
void endUpload(const Report& report) {
  auto found = inFlight().uploads.find(report);
  if (found != inFlight().uploads.end() && --found->second == 0) inFlight().uploads.erase(found);
}

void handleAnswer(const std::string& text, const std::string& hash,
                  const std::optional<std::string>& body, const std::optional<Error>& error) {
  if (!body) {
    Logger::log(error ? error->description() : std::string());
    save(text, hash);
    return;
  }
  Result<ResultData> answer = ResultData::decode(*body);
  if (!answer) {
    Logger::log(answer.error());
    save(text, hash);
  } else if (accepted(answer.value().responseCode)) {
    save("", "");
  } else {
    Logger::log(answer.value().responseText);
    save(text, hash);
  }
}

void post(const Report& report) {
  const auto& [text, hash] = report;
  Dictionary params{
      {"platform", "ios"},
      {"hash", hash},
      {"deviceModel", DeviceInfo::getDeviceIdentifier()},
      {"osVersion", platform::current().device().systemVersion()},
      {"appVersion", DeviceInfo::getAppVersionName()},
      {"stackTrace", text},
  };
  HttpClient::shared().post("/partner/crash/log", std::move(params),
                            [report](std::optional<std::string> body, std::optional<Error> error) {
                              // The kept report changes in one step with the end of the upload, so
                              // that sendKept() finds either the upload in flight or its outcome,
                              // never neither.
                              std::lock_guard lock(inFlight().mutex);
                              handleAnswer(report.first, report.second, body, error);
                              endUpload(report);
                            });
}

}  // namespace

void save(const std::string& text, const std::string& hash) {
  platform::UserDefaults& defaults = platform::current().userDefaults();
  defaults.setString(crash_report::kReportKey, text);
  defaults.setString(crash_report::kHashKey, hash);
  defaults.synchronize();
}

void send(const std::string& text, const std::string& hash) {
  Report report{text, hash};
  {
    std::lock_guard lock(inFlight().mutex);
    beginUpload(report);
  }
  post(report);
}

void sendKept() {
  Report report;
  {
    std::lock_guard lock(inFlight().mutex);
    platform::UserDefaults& defaults = platform::current().userDefaults();
    std::optional<std::string> text = defaults.string(crash_report::kReportKey);
    if (!text || text->empty()) return;
    std::optional<std::string> hash = defaults.string(crash_report::kHashKey);
    // A report kept by an earlier version may hold bytes that are not UTF-8.
    report = {text::validUtf8(*text), hash ? *hash : Common::md5(*text)};
    if (inFlight().uploads.contains(report)) return;
    beginUpload(report);
  }
  post(report);
}

void resetForTesting() {
  std::lock_guard lock(inFlight().mutex);
  inFlight().uploads.clear();
}

}  // namespace corvane::core::crash_log
