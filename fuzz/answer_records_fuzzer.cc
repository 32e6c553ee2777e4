// Every answer record the back end's bodies decode into.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "ads/ad_answer.h"
#include "core/flags/flag_helper.h"
#include "core/records/response_records.h"

// The same arbitrary bytes go to every decoder, and each result is discarded, so the only check is
// that none of them crashes on any body.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view body(reinterpret_cast<const char*>(data), size);
  using namespace corvane::core;
  (void)ResultData::decode(body);
  (void)AuthData::decode(body);
  (void)HeartBeatResultData::decode(body);
  (void)DeepLinkResultData::decode(body);
  // The readers that take an optional answer get the body as a present answer, with nullopt as
  // their second argument.
  std::optional<std::string> answer{std::string(body)};
  (void)FlagHelper::readAnswer(answer, std::nullopt);
  (void)corvane::ads::adFromAnswer(answer, std::nullopt);
  return 0;
}
