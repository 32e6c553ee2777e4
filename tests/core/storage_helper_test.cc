/*
 * Tests for the shared StorageHelper, which keeps values in the platform's user defaults under
 * keys formed by putting the current options' extra code in front of each key name. Each test sets
 * the extra code through an OptionsScope, writes or reads through the helper, and then checks the
 * raw key in the fake platform's defaults, so the key layout itself is what gets asserted. Missing
 * values read as empty text or zero. Integers are parsed by a strict decimal rule, and the device
 * id and auth data follow their own rules for creation, prefixing and parse failure.
 */
#include "core/storage/storage_helper.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/defaults/user_defaults.h"
#include "support/dev_mode.h"
#include "support/fake_platform.h"
#include "support/options_scope.h"

namespace corvane::core {
namespace {

class StorageHelperTest : public testing::Test {
 protected:
  // Reads and writes through this go straight to the fake store, past the helper, so assertions
  // see the exact stored key.
  platform::UserDefaults& defaults() { return platform.userDefaults(); }
  // The helper is one shared instance, and what it stores ends up in this fixture's fake platform.
  StorageHelper& storage() { return StorageHelper::shared(); }

  test::OptionsScope options;
  test::FakePlatform platform;
};

TEST_F(StorageHelperTest, EveryNamedKeyCarriesTheCurrentPrefix) {
  struct Case {
    std::function<void(StorageHelper&)> save;
    std::string key;
  };
  // Each named setter is paired with the unprefixed key it must land under; the last row uses the
  // generic save, whose arguments are value first and key second.
  const Case cases[] = {
      {[](StorageHelper& s) { s.savePartnerCode("v"); }, "MMP_PartnerCode"},
      {[](StorageHelper& s) { s.saveAppSecret("v"); }, "MMP_AppSecret"},
      {[](StorageHelper& s) { s.saveBaseUrl("v"); }, "MMP_BaseUrl"},
      {[](StorageHelper& s) { s.saveDeeplink("v"); }, "MMP_Deeplink"},
      {[](StorageHelper& s) { s.saveLastEventTime(1); }, "MMP_LastEventTime"},
      {[](StorageHelper& s) { s.saveExpireTime(1); }, "MMP_SessionExpireTimeInSeconds"},
      {[](StorageHelper& s) { s.saveDeeplinkExpireTime(1); },
       "MMP_SessionExpireTimeInSeconds_Deeplink"},
      {[](StorageHelper& s) { s.save("v", "___first_open"); }, "___first_open"},
  };
  // Running every case with an empty extra code and again with "abc" shows the prefix is plain
  // concatenation: "abc" + "MMP_BaseUrl" gives "abcMMP_BaseUrl".
  for (std::string extraCode : {"", "abc"}) {
    options.useExtraCode(extraCode);
    for (const Case& c : cases) {
      c.save(storage());
      EXPECT_TRUE(defaults().string(extraCode + c.key).has_value()) << extraCode << c.key;
      // Removing each entry puts the store back as it was before the case.
      defaults().removeObject(extraCode + c.key);
    }
  }
  // With no global options at all, the helper still stores under the bare key.
  sdk::FacadeState::setGlobalOptions(nullptr);
  storage().savePartnerCode("P");
  EXPECT_EQ(defaults().string("MMP_PartnerCode"), "P") << "no options: no prefix";
}

TEST_F(StorageHelperTest, AnotherExtraCodeHidesEarlierValues) {
  options.useExtraCode("abc");
  storage().savePartnerCode("P");
  storage().save("", "empty");
  EXPECT_EQ(storage().getPartnerCode(), "P");
  EXPECT_EQ(storage().getValue("empty"), "") << "an empty text is stored, not removed";
  // Switching the extra code changes every key the helper reads, so the value saved under "abc" is
  // invisible under "xyz" and the named getter gives its empty default; switching back makes it
  // reachable again for the delete.
  options.useExtraCode("xyz");
  EXPECT_EQ(storage().getPartnerCode(), "");
  options.useExtraCode("abc");
  storage().deleteValue("empty");
  EXPECT_EQ(storage().getValue("empty"), std::nullopt);
}

TEST_F(StorageHelperTest, MissingValues) {
  // Nothing was written: the generic getter reports absence as nullopt, while each named getter
  // turns absence into an empty text or a zero.
  EXPECT_EQ(storage().getValue("never"), std::nullopt);
  EXPECT_EQ(storage().getPartnerCode(), "");
  EXPECT_EQ(storage().getAppSecret(), "");
  EXPECT_EQ(storage().getBaseUrl(), "");
  EXPECT_EQ(storage().getDeeplink(), "");
  EXPECT_EQ(storage().getExpireTime(), 0);
  EXPECT_EQ(storage().getLastEventTime(), 0);
  EXPECT_EQ(storage().getDeeplinkExpireTime(), 0);
}

TEST_F(StorageHelperTest, IntegerRule) {
  struct Case {
    std::string stored;
    int64_t read;
  };
  // Accepted is an optional sign followed by ASCII digits and nothing else, leading zeros
  // included; any space, fraction, exponent, lone or doubled sign gives 0, and so does a value
  // outside int64_t, e.g. "9223372036854775808" is one past INT64_MAX, while
  // "-9223372036854775808" is exactly INT64_MIN.
  const Case cases[] = {
      {"+42", 42},
      {"-7", -7},
      {"0042", 42},
      {" 1", 0},
      {"1 ", 0},
      {"1.0", 0},
      {"1e3", 0},
      {"", 0},
      {"+", 0},
      {"+-1", 0},
      {"9223372036854775807", 9223372036854775807},
      {"9223372036854775808", 0},
      {"-9223372036854775808", INT64_MIN},
      {"-9223372036854775809", 0},
      {"\xEF\xBC\x91", 0},  // a full-width digit one is not an ASCII digit
  };
  options.useExtraCode("abc");
  for (const Case& c : cases) {
    // The raw text goes through the generic save under the key the expire-time getter reads, so
    // each row overwrites the previous one.
    storage().save(c.stored, "MMP_SessionExpireTimeInSeconds");
    EXPECT_EQ(storage().getExpireTime(), c.read) << "stored: " << c.stored;
  }
  // Writing goes the other way: the integer is stored as its decimal text under the prefixed key.
  storage().saveExpireTime(-5);
  EXPECT_EQ(defaults().string("abcMMP_SessionExpireTimeInSeconds"), "-5");
  storage().saveDeeplinkExpireTime(INT64_MAX);
  EXPECT_EQ(storage().getDeeplinkExpireTime(), INT64_MAX);
}

TEST_F(StorageHelperTest, DeviceIdIsCreatedOnceAndReplacedWhenEmpty) {
  // A new device id is taken from the fake's vendor identifier; nullopt stands for a platform that
  // has none.
  std::optional<std::string>& vendorIdentifier = platform.deviceFake.vendorIdentifier;
  options.useExtraCode("abc");
  vendorIdentifier = std::nullopt;
  EXPECT_EQ(storage().getDeviceId(), "");
  EXPECT_EQ(defaults().string("abcMMP_DeviceId"), "") << "the empty id is stored too";

  // Because the stored id is empty, this read takes the new vendor identifier instead of keeping
  // the empty one.
  vendorIdentifier = "6F9619FF-8B86-4D01-B42D-00C04FC964FF";
  EXPECT_EQ(storage().getDeviceId(), "6F9619FF-8B86-4D01-B42D-00C04FC964FF");
  // Once a non-empty id is stored, a changed vendor identifier no longer matters.
  vendorIdentifier = "00000000-0000-4000-8000-000000000000";
  EXPECT_EQ(storage().getDeviceId(), "6F9619FF-8B86-4D01-B42D-00C04FC964FF")
      << "a stored id is kept";
  EXPECT_EQ(defaults().string("abcMMP_DeviceId"), "6F9619FF-8B86-4D01-B42D-00C04FC964FF");
}

TEST_F(StorageHelperTest, AuthDataIsUnprefixedBytes) {
  const std::string body =
      R"({"responseCode":200,"responseText":"OK","data":{"sessionId":"s1","token":"t1",)"
      R"("sessionExpireTimeInSeconds":3600}})";
  options.useExtraCode("abc");
  storage().saveAuthData(body);
  // Auth data is kept as bytes under the bare key, with no extra code in front, so every extra
  // code reads the same entry.
  EXPECT_EQ(defaults().data("MMP_AuthData"), body);
  options.useExtraCode("xyz");
  std::optional<AuthData> answer = storage().getAuthData();
  ASSERT_TRUE(answer.has_value());
  ASSERT_TRUE(answer->data.has_value());
  EXPECT_EQ(answer->data->token, "t1");

  // One removal clears it for every extra code, as both reads after it show.
  storage().removeAuthData();
  EXPECT_EQ(storage().getAuthData(), std::nullopt);
  options.useExtraCode("abc");
  EXPECT_EQ(storage().getAuthData(), std::nullopt);
}

TEST_F(StorageHelperTest, AuthDataFollowsEveryChangeOfTheStoredAnswer) {
  auto answerWith = [](const std::string& token) {
    return R"({"responseCode":200,"responseText":"OK","data":{"sessionId":"s1","token":")" + token +
           R"(","sessionExpireTimeInSeconds":3600}})";
  };
  // The sequence changes the stored answer, returns to earlier ones, breaks it and removes it, so
  // a read that kept an older result would fail.
  const std::optional<std::string> stored[] = {answerWith("t1"), answerWith("t2"),
                                               "not json",       answerWith("t2"),
                                               std::nullopt,     answerWith("t1")};
  for (const std::optional<std::string>& body : stored) {
    SCOPED_TRACE(body.value_or("(none)"));
    if (body) {
      defaults().setData("MMP_AuthData", *body);  // as any writer of the store would
    } else {
      storage().removeAuthData();
    }
    // Each state is read twice, so a repeated read must agree with the store just as the first one
    // does.
    for (int read = 0; read < 2; ++read) {
      std::optional<AuthData> answer = storage().getAuthData();
      if (!body || *body == "not json") {
        EXPECT_EQ(answer, std::nullopt);
      } else {
        ASSERT_TRUE(answer && answer->data);
        EXPECT_EQ(answer->data->token, body->find("t1") != std::string::npos ? "t1" : "t2");
      }
    }
  }
}

TEST_F(StorageHelperTest, UnreadableAuthDataGivesNoAnswerSilently) {
  // Dev mode is on and standard output is captured, so anything the helper printed on a failed
  // read would show up in the final check.
  test::DevModeScope devMode(true);
  testing::internal::CaptureStdout();
  storage().saveAuthData("not json");
  EXPECT_EQ(storage().getAuthData(), std::nullopt);
  // Valid JSON whose responseCode is a string instead of a number still gives no answer.
  storage().saveAuthData(R"({"responseCode":"200"})");
  EXPECT_EQ(storage().getAuthData(), std::nullopt);
  // The same key written as a text entry is not read as auth data, even though its JSON would
  // parse.
  defaults().setString("MMP_AuthData", R"({"responseCode":200,"responseText":"OK"})");
  EXPECT_EQ(storage().getAuthData(), std::nullopt) << "a text is not byte data";
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

}  // namespace
}  // namespace corvane::core
