#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"
#include "corvane/value.h"

// The records the partner back end's JSON answers decode into. Decoding is strict: a required
// member that is missing, null or of another JSON type fails the whole record, an optional one is
// absent when missing or null, integers must be integral and fit in 64 signed bits, and members
// not named here are ignored. A failure is an Error describing the first offending member.
namespace corvane::core {

struct ResultData {
  int64_t responseCode = 0;
  std::string responseText;

  static Result<ResultData> decode(std::string_view body);
  static Result<ResultData> fromJson(const Value& document);
};

struct SessionData {
  std::string sessionId;
  std::string token;
  int64_t sessionExpireTimeInSeconds = 0;
  std::optional<int64_t> deeplinkExpired;
  std::optional<int64_t> deferredDeeplinkExpired;

  static Result<SessionData> fromJson(const Value& document);
};

struct AuthData {
  int64_t responseCode = 0;
  std::string responseText;
  std::optional<SessionData> data;

  static Result<AuthData> decode(std::string_view body);
  static Result<AuthData> fromJson(const Value& document);
};

struct HeartBeatData {
  int64_t second = 0;

  static Result<HeartBeatData> fromJson(const Value& document);
};

struct HeartBeatResultData {
  int64_t responseCode = 0;
  std::string responseText;
  std::optional<HeartBeatData> data;

  static Result<HeartBeatResultData> decode(std::string_view body);
  static Result<HeartBeatResultData> fromJson(const Value& document);
};

struct DeepLinkData {
  std::string short_link;
  std::string long_link;
  std::string qr_link;

  static Result<DeepLinkData> fromJson(const Value& document);
};

struct DeepLinkResultData {
  int64_t responseCode = 0;
  std::string responseText;
  std::optional<DeepLinkData> data;

  static Result<DeepLinkResultData> decode(std::string_view body);
  static Result<DeepLinkResultData> fromJson(const Value& document);
};

}  // namespace corvane::core
