#include "core/crash/crash_log.h"

#include "core/crash/crash_report.h"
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

}  // namespace

void save(const std::string& text, const std::string& hash) {
  platform::UserDefaults& defaults = platform::current().userDefaults();
  defaults.setString(crash_report::kReportKey, text);
  defaults.setString(crash_report::kHashKey, hash);
  defaults.synchronize();
}

void send(const std::string& text, const std::string& hash) {
  Dictionary params{
      {"platform", "ios"},
      {"hash", hash},
      {"deviceModel", DeviceInfo::getDeviceIdentifier()},
      {"osVersion", platform::current().device().systemVersion()},
      {"appVersion", DeviceInfo::getAppVersionName()},
      {"stackTrace", text},
  };
  HttpClient::shared().post(
      "/partner/crash/log", std::move(params),
      [text, hash](std::optional<std::string> body, std::optional<Error> error) {
        handleAnswer(text, hash, body, error);
      });
}

}  // namespace corvane::core::crash_log
