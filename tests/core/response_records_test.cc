/*
 * Runs the four response-record decoders over one table of bodies, then checks the nested data
 * that some of them read. decodeAll feeds the same body to every decoder, so each table row states
 * exactly which decoders accept it. The later tests decode one record at a time and look at its
 * fields, or at the error text when decoding fails.
 */
#include "core/records/response_records.h"

#include <gtest/gtest.h>

namespace corvane::core {
namespace {

using namespace std::string_view_literals;

// One flag per decoder, true when that decoder's decode of the body succeeded.
struct Decodes {
  bool result = false;
  bool auth = false;
  bool heartBeat = false;
  bool deepLink = false;
};

Decodes decodeAll(std::string_view body) {
  return {ResultData::decode(body).ok(), AuthData::decode(body).ok(),
          HeartBeatResultData::decode(body).ok(), DeepLinkResultData::decode(body).ok()};
}

TEST(ResponseRecords, DecodingTable) {
  struct Case {
    // body is a string_view, so rows written with the sv suffix keep their NUL byte and everything
    // after it. Built from a plain char pointer, the body would end at the NUL.
    std::string_view body;
    Decodes expected;
  };
  const Decodes all{true, true, true, true};
  const Decodes none{};
  // An empty data object passes ResultData alone, because the other three decoders each need
  // fields inside data.
  const Decodes onlyResult{true, false, false, false};
  // The rows set these rules. responseCode must be a JSON number with a whole value inside the
  // int64 range: 200.0 and -9223372036854775808 pass, while 200.5, 9223372036854775808 and 1e300
  // fail. responseText must be a string and may be empty. Unknown keys and a null data are
  // skipped. A top-level array is rejected.
  const Case cases[] = {
      {R"({"responseCode":200,"responseText":"OK"})", all},
      {R"({"responseCode":200,"responseText":"OK","data":null})", all},
      {R"({"responseCode":200,"responseText":"OK","extra":[1,{"x":null}]})", all},
      {R"({"responseCode":200.0,"responseText":"OK"})", all},
      {R"({"responseCode":-9223372036854775808,"responseText":""})", all},
      {R"({"responseCode":200,"responseText":"OK","data":{}})", onlyResult},
      {R"({"responseCode":200})", none},
      {R"({"responseText":"OK"})", none},
      {R"({"responseCode":"200","responseText":"OK"})", none},
      {R"({"responseCode":200,"responseText":null})", none},
      {R"({"responseCode":null,"responseText":"OK"})", none},
      {R"({"responseCode":200,"responseText":7})", none},
      {R"({"responseCode":true,"responseText":"OK"})", none},
      {R"({"responseCode":200.5,"responseText":"OK"})", none},
      {R"({"responseCode":9223372036854775808,"responseText":"OK"})", none},
      {R"({"responseCode":1e300,"responseText":"OK"})", none},
      {R"({"responseCode":[200],"responseText":"OK"})", none},
      {R"([{"responseCode":200,"responseText":"OK"}])", none},
      {"not json", none},
      {"", none},
      // Anything but white space after the answer makes it no JSON.
      {" \t\r\n{\"responseCode\":200,\"responseText\":\"OK\"} \t\r\n", all},
      {"{\"responseCode\":200,\"responseText\":\"OK\"}\0garbage"sv, none},
      {"{\"responseCode\":200,\"responseText\":\"OK\"}\0{\"responseCode\":500}"sv, none},
      {"{\"responseCode\":200,\"responseText\":\"OK\"}\0"sv, none},
      {R"({"responseCode":200,"responseText":"OK"}{"responseCode":500,"responseText":"no"})", none},
      {R"({"responseCode":200,"responseText":"OK"} x)", none},
  };
  // EXPECT rather than ASSERT, so one run reports every decoder on every row instead of stopping
  // at the first mismatch.
  for (const Case& c : cases) {
    Decodes got = decodeAll(c.body);
    EXPECT_EQ(got.result, c.expected.result) << "ResultData " << c.body;
    EXPECT_EQ(got.auth, c.expected.auth) << "AuthData " << c.body;
    EXPECT_EQ(got.heartBeat, c.expected.heartBeat) << "HeartBeatResultData " << c.body;
    EXPECT_EQ(got.deepLink, c.expected.deepLink) << "DeepLinkResultData " << c.body;
  }
}

// Unknown keys inside data are skipped. Both deep-link windows are optional: an absent or null
// window is left empty, while a number is kept.
TEST(ResponseRecords, AuthDataSession) {
  auto decoded = AuthData::decode(
      R"({"responseCode":200,"responseText":"OK","data":{"sessionId":"s1","token":"tok",)"
      R"("sessionExpireTimeInSeconds":3600,"unknown":{}}})");
  ASSERT_TRUE(decoded.ok()) << decoded.error().localizedDescription();
  ASSERT_TRUE(decoded.value().data.has_value());
  const SessionData& session = *decoded.value().data;
  EXPECT_EQ(session.sessionId, "s1");
  EXPECT_EQ(session.token, "tok");
  EXPECT_EQ(session.sessionExpireTimeInSeconds, 3600);
  EXPECT_FALSE(session.deeplinkExpired.has_value());
  EXPECT_FALSE(session.deferredDeeplinkExpired.has_value());

  auto withWindows = AuthData::decode(
      R"({"responseCode":200,"responseText":"OK","data":{"sessionId":"s","token":"t",)"
      R"("sessionExpireTimeInSeconds":1,"deeplinkExpired":7,"deferredDeeplinkExpired":null}})");
  ASSERT_TRUE(withWindows.ok());
  EXPECT_EQ(withWindows.value().data->deeplinkExpired, 7);
  EXPECT_FALSE(withWindows.value().data->deferredDeeplinkExpired.has_value());
}

// Each body goes wrong only inside data: a missing number, a window given as text, sessionId as a
// number, or data as an array. Yet the whole decode fails, and it comes with a non-empty
// description.
TEST(ResponseRecords, NestedFailuresFailTheWholeAnswer) {
  const char* failing[] = {
      R"({"responseCode":200,"responseText":"OK","data":{"sessionId":"s","token":"t"}})",
      R"({"responseCode":200,"responseText":"OK","data":{"sessionId":"s","token":"t",)"
      R"("sessionExpireTimeInSeconds":1,"deeplinkExpired":"7"}})",
      R"({"responseCode":200,"responseText":"OK","data":{"sessionId":1,"token":"t",)"
      R"("sessionExpireTimeInSeconds":1}})",
      R"({"responseCode":200,"responseText":"OK","data":[]})",
  };
  for (const char* body : failing) {
    auto decoded = AuthData::decode(body);
    ASSERT_FALSE(decoded.ok()) << body;
    EXPECT_FALSE(decoded.error().localizedDescription().empty());
  }
}

// second must be a JSON number; the same value given as text fails the decode.
TEST(ResponseRecords, HeartBeatSecond) {
  auto decoded =
      HeartBeatResultData::decode(R"({"responseCode":200,"responseText":"","data":{"second":45}})");
  ASSERT_TRUE(decoded.ok());
  EXPECT_EQ(decoded.value().data->second, 45);
  EXPECT_FALSE(HeartBeatResultData::decode(
                   R"({"responseCode":200,"responseText":"","data":{"second":"45"}})")
                   .ok());
}

TEST(ResponseRecords, DeepLinkDataNeedsAllThreeLinks) {
  auto decoded = DeepLinkResultData::decode(
      R"({"responseCode":200,"responseText":"","data":{"short_link":"s","long_link":"l","qr_link":"q"}})");
  ASSERT_TRUE(decoded.ok());
  EXPECT_EQ(decoded.value().data->short_link, "s");
  EXPECT_EQ(decoded.value().data->long_link, "l");
  EXPECT_EQ(decoded.value().data->qr_link, "q");
  // Dropping any one of the three links fails the decode, and the error text names the missing
  // key.
  auto missing = DeepLinkResultData::decode(
      R"({"responseCode":200,"responseText":"","data":{"short_link":"s","long_link":"l"}})");
  ASSERT_FALSE(missing.ok());
  EXPECT_NE(missing.error().localizedDescription().find("qr_link"), std::string::npos);
}

}  // namespace
}  // namespace corvane::core
