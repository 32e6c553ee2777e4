/*
 * Tests for UserInfo's conversion to and from a Dictionary and for its equality. toDictionary
 * writes all nine keys, with age as a 32-bit integer. fromDictionary takes each key only when its
 * value has the expected kind and otherwise falls back to empty text or zero, so a profile
 * survives a round trip through a Dictionary and through JSON. Equality compares every field and
 * counts canonically equivalent Unicode texts as equal.
 */
#include "corvane/user_info.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/json.h"

namespace corvane {
namespace {

// The reference profile, with non-ASCII text in name and city; the arguments run userId, name,
// gender, email, phone, age, country, city and the token that the dictionary writes as
// firebaseToken.
UserInfo sample() {
  return UserInfo::create("u-1", "Zoë", "f", "z@example.com", "+84 90", 30, "VN", "Hà Nội",
                          "tok-1");
}

TEST(UserInfoTest, TheDictionaryHoldsAllNineKeysAndReadsBackToAnEqualProfile) {
  // Even an all-empty profile writes every key rather than leaving blank ones out.
  const UserInfo empty = UserInfo::create("", "", "", "", "", 0, "", "", "");
  Dictionary expected{{"userId", ""},  {"name", ""},  {"gender", ""},
                      {"email", ""},   {"phone", ""}, {"age", int32_t{0}},
                      {"country", ""}, {"city", ""},  {"firebaseToken", ""}};
  EXPECT_EQ(empty.toDictionary(), expected);
  EXPECT_EQ(sample().toDictionary().find("age")->kind(), Value::Kind::kInt32);
  EXPECT_EQ(*sample().toDictionary().find("firebaseToken"), Value("tok-1"));

  for (const UserInfo& user : {empty, sample()}) {
    EXPECT_TRUE(UserInfo::fromDictionary(user.toDictionary()).isEqual(user));
    // Through JSON too: the age comes back as a number read from JSON.
    Result<Value> parsed = json::read(json::write(Value(user.toDictionary())).value());
    ASSERT_TRUE(parsed.ok());
    EXPECT_TRUE(UserInfo::fromDictionary(*parsed.value().dictionary()).isEqual(user));
  }
}

TEST(UserInfoTest, FromDictionaryTakesOnlyValuesOfTheRightKind) {
  struct Case {
    const char* name;
    Value age;
    int32_t expected;
  };
  // An age is taken from an int32 or from a JSON number holding a whole value within int32 range;
  // 1 << 31 is 2147483648, one past INT32_MAX, so it reads as 0, and a 64-bit integer is refused
  // even when small.
  const Case cases[] = {
      {"32-bit integer", int32_t{-7}, -7},
      {"JSON number", JsonNumber(int64_t{30}), 30},
      {"JSON number written with a fraction", JsonNumber(30.0), 30},
      {"JSON number past 32 bits", JsonNumber(int64_t{1} << 31), 0},
      {"fractional JSON number", JsonNumber(30.5), 0},
      {"64-bit integer", int64_t{30}, 0},
      {"text", "30", 0},
      {"Boolean", true, 0},
      {"null", nullptr, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(UserInfo::fromDictionary(Dictionary{{"age", c.age}}).age(), c.expected);
  }

  // Values of the wrong kind read as empty text, and keys fromDictionary does not take,
  // deviceToken among them, are skipped, so only city is kept.
  UserInfo read = UserInfo::fromDictionary(Dictionary{{"userId", 42},
                                                      {"name", nullptr},
                                                      {"email", Dictionary{}},
                                                      {"city", "Huế"},
                                                      {"deviceToken", "ignored"},
                                                      {"other", "ignored"}});
  EXPECT_TRUE(read.isEqual(UserInfo::create("", "", "", "", "", 0, "", "Huế", "")));
  EXPECT_TRUE(
      UserInfo::fromDictionary({}).isEqual(UserInfo::create("", "", "", "", "", 0, "", "", "")));
}

TEST(UserInfoTest, EqualityIsFieldByFieldWithCanonicallyEquivalentTexts) {
  const UserInfo user = sample();
  EXPECT_TRUE(user.isEqual(user));
  EXPECT_TRUE(user.isEqual(sample()));

  struct Case {
    const char* name;
    void (*change)(UserInfo&);
    bool equal;
  };
  // Texts compare exactly apart from canonical equivalence: a changed letter case or an emptied
  // field makes the profiles differ, while "Zoe" followed by a combining diaeresis matches the
  // precomposed "Zoë".
  const Case cases[] = {
      {"age 31", [](UserInfo& u) { u.setAge(31); }, false},
      {"device token", [](UserInfo& u) { u.setDeviceToken("tok-2"); }, false},
      {"letter case", [](UserInfo& u) { u.setEmail("Z@example.com"); }, false},
      {"empty text", [](UserInfo& u) { u.setUserId(""); }, false},
      {"decomposed accent", [](UserInfo& u) { u.setName("Zoe\u0308"); }, true},
      {"same value set again", [](UserInfo& u) { u.setCity("Hà Nội"); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UserInfo changed = sample();
    c.change(changed);
    // Checking both directions shows the comparison gives the same result either way for each
    // case.
    EXPECT_EQ(user.isEqual(changed), c.equal);
    EXPECT_EQ(changed.isEqual(user), c.equal);
  }
}

}  // namespace
}  // namespace corvane
