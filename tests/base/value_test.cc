#include "corvane/value.h"

#include <gtest/gtest.h>

namespace corvane {
namespace {

TEST(Value, ReadersTakeOnlyTheirOwnKind) {
  Value text = "true";
  EXPECT_FALSE(text.boolean().has_value());
  EXPECT_FALSE(text.int64().has_value());
  Value flag = true;
  EXPECT_FALSE(flag.int64().has_value());
  EXPECT_EQ(flag.text(), nullptr);
  Value whole = 3.0;
  EXPECT_FALSE(whole.int64().has_value()) << "a host double is not an integer";
  EXPECT_EQ(Value(int32_t{5}).int64(), 5);
  EXPECT_EQ(Value(int64_t{1} << 40).int32(), std::nullopt);
  EXPECT_EQ(Value(1.5f).real(), 1.5);
}

TEST(Value, DescriptionIsTheStandardTextForm) {
  EXPECT_EQ(Value("plain").description(), "plain");
  EXPECT_EQ(Value(42).description(), "42");
  EXPECT_EQ(Value(0.5).description(), "0.5");
  EXPECT_EQ(Value().description(), "<null>");
  EXPECT_EQ(Value(Dictionary{}).description(), "[:]");
  EXPECT_EQ(Value(Dictionary{{"a", 1}, {"b", List{"x", false}}}).description(),
            R"(["a": 1, "b": ["x", false]])");
}

TEST(Dictionary, SetKeepsPlaceAndCanonicallyEquivalentKeysAreOneKey) {
  Dictionary dictionary{{"caf\xC3\xA9", 1}, {"b", 2}};
  dictionary.set("cafe\xCC\x81", 3);
  ASSERT_EQ(dictionary.size(), 2u);
  EXPECT_EQ(dictionary.begin()->value.int64(), 3);
  EXPECT_EQ(dictionary.begin()->key, "caf\xC3\xA9");
  EXPECT_TRUE(dictionary.erase("cafe\xCC\x81"));
  EXPECT_FALSE(dictionary.contains("caf\xC3\xA9"));
}

TEST(Dictionary, MergedLetsTheOtherDictionaryWin) {
  Dictionary receiver{{"a", 1}, {"b", 2}};
  receiver.merged(Dictionary{{"b", 3}, {"c", 4}});
  EXPECT_EQ(receiver, (Dictionary{{"a", 1}, {"b", 3}, {"c", 4}}));
  EXPECT_EQ(Value(receiver).description(), R"(["a": 1, "b": 3, "c": 4])");

  Dictionary unchanged = receiver;
  receiver.merged(Dictionary{});
  EXPECT_EQ(receiver, unchanged);
}

}  // namespace
}  // namespace corvane
