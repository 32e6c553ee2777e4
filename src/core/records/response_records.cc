/*
 * Decodes the back end's JSON answers into the records declared alongside. decode parses a body
 * text and hands the document to fromJson, which reads each member through a FieldReader in
 * declaration order and returns the record or the reader's first error. The envelope records share
 * responseCode and responseText. Three of them also carry a nested payload read through
 * optionalRecord, which calls the payload's own fromJson; the payload records have no decode of
 * their own.
 */
#include "core/records/response_records.h"

#include "base/json.h"
#include "core/records/field_reader.h"

namespace corvane::core {
namespace {

// Shared by every decode: a body that does not parse returns the JSON reader's error, and only a
// parsed document reaches the record's fromJson.
template <class Record>
Result<Record> decodeBody(std::string_view body) {
  Result<Value> document = json::read(body);
  if (!document) return document.error();
  return Record::fromJson(document.value());
}

}  // namespace

Result<ResultData> ResultData::decode(std::string_view body) {
  return decodeBody<ResultData>(body);
}

Result<ResultData> ResultData::fromJson(const Value& document) {
  FieldReader reader(document);
  ResultData record;
  // If responseCode is missing, responseText is still read but only yields its default, and the
  // error reported stays the one about responseCode.
  record.responseCode = reader.requiredInt64("responseCode");
  record.responseText = reader.requiredText("responseText");
  return reader.finish(std::move(record));
}

Result<SessionData> SessionData::fromJson(const Value& document) {
  FieldReader reader(document);
  SessionData record;
  record.sessionId = reader.requiredText("sessionId");
  record.token = reader.requiredText("token");
  record.sessionExpireTimeInSeconds = reader.requiredInt64("sessionExpireTimeInSeconds");
  // Either expiry may be missing or null; a present value that is not a 64-bit integer still fails
  // the whole session record.
  record.deeplinkExpired = reader.optionalInt64("deeplinkExpired");
  record.deferredDeeplinkExpired = reader.optionalInt64("deferredDeeplinkExpired");
  return reader.finish(std::move(record));
}

Result<AuthData> AuthData::decode(std::string_view body) { return decodeBody<AuthData>(body); }

Result<AuthData> AuthData::fromJson(const Value& document) {
  FieldReader reader(document);
  AuthData record;
  record.responseCode = reader.requiredInt64("responseCode");
  record.responseText = reader.requiredText("responseText");
  // A missing or null "data" leaves data empty without failing. A "data" object without its token
  // fails the whole answer, with the nested message prefixed by In "data": .
  record.data = reader.optionalRecord<SessionData>("data");
  return reader.finish(std::move(record));
}

Result<HeartBeatData> HeartBeatData::fromJson(const Value& document) {
  FieldReader reader(document);
  HeartBeatData record;
  record.second = reader.requiredInt64("second");
  return reader.finish(record);
}

Result<HeartBeatResultData> HeartBeatResultData::decode(std::string_view body) {
  return decodeBody<HeartBeatResultData>(body);
}

Result<HeartBeatResultData> HeartBeatResultData::fromJson(const Value& document) {
  FieldReader reader(document);
  HeartBeatResultData record;
  record.responseCode = reader.requiredInt64("responseCode");
  record.responseText = reader.requiredText("responseText");
  record.data = reader.optionalRecord<HeartBeatData>("data");
  return reader.finish(std::move(record));
}

Result<DeepLinkData> DeepLinkData::fromJson(const Value& document) {
  FieldReader reader(document);
  DeepLinkData record;
  // The link fields keep the underscore spelling of the JSON member names they are read from.
  record.short_link = reader.requiredText("short_link");
  record.long_link = reader.requiredText("long_link");
  record.qr_link = reader.requiredText("qr_link");
  return reader.finish(std::move(record));
}

Result<DeepLinkResultData> DeepLinkResultData::decode(std::string_view body) {
  return decodeBody<DeepLinkResultData>(body);
}

Result<DeepLinkResultData> DeepLinkResultData::fromJson(const Value& document) {
  FieldReader reader(document);
  DeepLinkResultData record;
  record.responseCode = reader.requiredInt64("responseCode");
  record.responseText = reader.requiredText("responseText");
  record.data = reader.optionalRecord<DeepLinkData>("data");
  return reader.finish(std::move(record));
}

}  // namespace corvane::core
