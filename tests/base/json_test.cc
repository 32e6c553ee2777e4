#include "base/json.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace corvane {
namespace {

class Opaque : public OpaqueObject {
 public:
  std::string description() const override { return "<Opaque>"; }
};

TEST(JsonWrite, KeepsInsertionOrderCompactAndPretty) {
  Value value = Dictionary{{"z", 1}, {"a", List{true, nullptr, "x"}}, {"m", Dictionary{}}};
  EXPECT_EQ(json::write(value).value(), R"({"z":1,"a":[true,null,"x"],"m":{}})");
  EXPECT_EQ(json::write(value, json::Style::kPretty).value(),
            "{\n  \"z\": 1,\n  \"a\": [\n    true,\n    null,\n    \"x\"\n  ],\n  \"m\": {}\n}");
}

TEST(JsonWrite, NumbersOfEveryKind) {
  Value value =
      List{int32_t{-7}, int64_t{9007199254740993}, 0.1f, 2.5, JsonNumber(uint64_t{1} << 63)};
  EXPECT_EQ(json::write(value).value(), "[-7,9007199254740993,0.1,2.5,9223372036854775808]");
}

TEST(JsonWrite, ValuesWithoutJsonFormFailWithAnErrorText) {
  const Value failing[] = {
      Value(std::shared_ptr<const OpaqueObject>(std::make_shared<Opaque>())),
      Value(std::numeric_limits<double>::quiet_NaN()),
      Value(Dictionary{{"nested", List{std::numeric_limits<double>::infinity()}}}),
      Value(-std::numeric_limits<float>::infinity()),
      Value(std::string("\xff\xfe")),
  };
  for (const Value& value : failing) {
    Result<std::string> written = json::write(value);
    ASSERT_FALSE(written.ok()) << value.description();
    EXPECT_FALSE(written.error().localizedDescription().empty());
  }
}

TEST(JsonRead, GivesObjectsInDocumentOrderAndEveryKind) {
  Result<Value> read = json::read(R"({"b":{"x":[1,"t",false,null]},"a":2.5})");
  ASSERT_TRUE(read.ok());
  const Dictionary& object = *read.value().dictionary();
  ASSERT_EQ(object.size(), 2u);
  EXPECT_EQ(object.begin()->key, "b");
  const List& list = *object.find("b")->dictionary()->find("x")->list();
  EXPECT_EQ(list[0].int64(), 1);
  EXPECT_EQ(*list[1].text(), "t");
  EXPECT_EQ(list[2].boolean(), false);
  EXPECT_TRUE(list[3].isNull());
  EXPECT_EQ(object.find("a")->real(), 2.5);
}

TEST(JsonRead, NumbersConvertOnlyWhenExactlyRepresentable) {
  struct Case {
    const char* document;
    std::optional<int32_t> int32;
    std::optional<int64_t> int64;
    std::optional<double> real;
  };
  const Case cases[] = {
      {"200", 200, 200, 200.0},
      {"200.0", 200, 200, 200.0},
      {"2.5", std::nullopt, std::nullopt, 2.5},
      {"2147483648", std::nullopt, 2147483648LL, 2147483648.0},
      {"-9223372036854775808", std::nullopt, std::numeric_limits<int64_t>::min(),
       -9223372036854775808.0},
      {"9223372036854775807", std::nullopt, std::numeric_limits<int64_t>::max(), std::nullopt},
      {"9223372036854775808", std::nullopt, std::nullopt, 9223372036854775808.0},
      {"9007199254740993", std::nullopt, 9007199254740993LL, std::nullopt},
      {"1e300", std::nullopt, std::nullopt, 1e300},
  };
  for (const Case& c : cases) {
    Result<Value> read = json::read(c.document);
    ASSERT_TRUE(read.ok()) << c.document;
    EXPECT_EQ(read.value().int32(), c.int32) << c.document;
    EXPECT_EQ(read.value().int64(), c.int64) << c.document;
    EXPECT_EQ(read.value().real(), c.real) << c.document;
    EXPECT_FALSE(read.value().boolean().has_value());
    EXPECT_EQ(read.value().text(), nullptr);
  }
}

TEST(JsonRead, MalformedDocumentsAreErrors) {
  for (const char* document : {"", "{", "{\"a\":}", "not json", "[1,]", "\"\xff\""}) {
    Result<Value> read = json::read(document);
    EXPECT_FALSE(read.ok()) << document;
  }
}

TEST(JsonRead, ObjectOrListRefusesABareTopLevelValue) {
  for (const char* document : {"[]", "{}", " [1] "}) {
    EXPECT_TRUE(json::readObjectOrList(document).ok()) << document;
  }
  for (const char* document : {"5", "\"text\"", "null", "true", "", "{"}) {
    EXPECT_FALSE(json::readObjectOrList(document).ok()) << document;
  }
  EXPECT_EQ(json::readObjectOrList("5").error().code(), 3840);
}

TEST(JsonRoundTrip, WriteThenReadGivesAnEqualStructure) {
  Value original = Dictionary{{"k", List{Dictionary{{"é", "ü"}}, "", Dictionary{}}}, {"n", true}};
  Result<Value> read = json::read(json::write(original).value());
  ASSERT_TRUE(read.ok());
  EXPECT_EQ(json::write(read.value()).value(), json::write(original).value());
}

}  // namespace
}  // namespace corvane
