/*
 * Tests json::write and json::read on Value trees. It checks insertion order, the compact and
 * pretty layouts, number kinds, failure on values with no JSON form or on bad UTF-8, the nesting
 * bound, the rejection of trailing bytes and exact number conversions. Writer output is compared
 * byte for byte with nlohmann::ordered_json, through libraryDocument, which rebuilds a Value as
 * the library's document. Errors for ill-formed text must carry the library's own exception text.
 * Two timing tests bound the cost of reading many non-ASCII keys.
 */
#include "base/json.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <chrono>
#include <cmath>
#include <limits>
#include <string>
#include <string_view>

#include "support/nested_value.h"
#include "support/time_bound.h"

namespace corvane {
namespace {

using namespace std::string_view_literals;

// An object with no JSON form; it supplies only a description, so failures can print it.
class Opaque : public OpaqueObject {
 public:
  std::string description() const override { return "<Opaque>"; }
};

TEST(JsonWrite, KeepsInsertionOrderCompactAndPretty) {
  // "z" comes before "a", so the output shows that insertion order is kept rather than sorted.
  Value value = Dictionary{{"z", 1}, {"a", List{true, nullptr, "x"}}, {"m", Dictionary{}}};
  EXPECT_EQ(json::write(value).value(), R"({"z":1,"a":[true,null,"x"],"m":{}})");
  EXPECT_EQ(json::write(value, json::Style::kPretty).value(),
            "{\n  \"z\": 1,\n  \"a\": [\n    true,\n    null,\n    \"x\"\n  ],\n  \"m\": {}\n}");
}

TEST(JsonWrite, NumbersOfEveryKind) {
  // The int64 loses its last digit if it passes through a double, and the JsonNumber holds 2 to
  // the 63rd, one above the int64 maximum, so both must be written as integers.
  Value value =
      List{int32_t{-7}, int64_t{9007199254740993}, 0.1f, 2.5, JsonNumber(uint64_t{1} << 63)};
  EXPECT_EQ(json::write(value).value(), "[-7,9007199254740993,0.1,2.5,9223372036854775808]");
}

TEST(JsonWrite, ValuesWithoutJsonFormFailWithAnErrorText) {
  // No element has a JSON form: an opaque object, NaN, infinity two levels deep, negative float
  // infinity, and text that is not UTF-8.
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
    // Only a non-empty error text is required here.
    EXPECT_FALSE(written.error().localizedDescription().empty());
  }
}

// The JSON library's own document of a value, whose serialiser wrote every body the back end has
// received so far.
nlohmann::ordered_json libraryDocument(const Value& value) {
  // int32 and int64 both map through int64, float and double through real, and a JsonNumber
  // through whichever representation it holds.
  switch (value.kind()) {
    case Value::Kind::kNull:
      return nullptr;
    case Value::Kind::kBoolean:
      return *value.boolean();
    case Value::Kind::kInt32:
    case Value::Kind::kInt64:
      return *value.int64();
    case Value::Kind::kFloat:
    case Value::Kind::kDouble:
      return *value.real();
    case Value::Kind::kJsonNumber:
      return std::visit([](auto number) { return nlohmann::ordered_json(number); },
                        value.jsonNumber()->representation());
    case Value::Kind::kText:
      return *value.text();
    case Value::Kind::kList: {
      nlohmann::ordered_json array = nlohmann::ordered_json::array();
      for (const Value& element : *value.list()) array.push_back(libraryDocument(element));
      return array;
    }
    case Value::Kind::kDictionary: {
      nlohmann::ordered_json object = nlohmann::ordered_json::object();
      for (const Dictionary::Entry& entry : *value.dictionary()) {
        // ordered_json keeps insertion order, which matches Dictionary's order.
        object[entry.key] = libraryDocument(entry.value);
      }
      return object;
    }
    // Opaque objects leave the switch and become null.
    case Value::Kind::kObject:
      break;
  }
  return nullptr;
}

TEST(JsonWrite, WritesTheSameBytesAsTheJsonLibrary) {
  // The doubles cover zero and negative zero, fixed and exponent notation, the smallest subnormal
  // and the maximum. A JsonNumber holding infinity must be written however the library writes it.
  // The texts cover every escaped character, an embedded NUL and non-ASCII characters.
  const Value values[] = {
      List{0.0, -0.0, 1.0, 100.0, 1e15, 1e16, 1e17, 0.0001, 1e-5, 1.5e-7, 123456789.125, 1e300,
           -2.5, 19.99, 5e-324, std::numeric_limits<double>::max()},
      List{int64_t{0}, std::numeric_limits<int64_t>::min(), std::numeric_limits<int32_t>::max(),
           JsonNumber(std::numeric_limits<uint64_t>::max()), JsonNumber(-0.0), JsonNumber(2.0),
           JsonNumber(std::numeric_limits<double>::infinity())},
      List{"", "plain", "quote \" backslash \\ slash /", "\x01\x08\t\n\x0b\x0c\r\x1f\x7f",
           std::string("nul\0inside", 10), "é e\u0301 \u2028 \U0001F600 \uFFFF"},
      Dictionary{{"a", List{}},
                 {"b", Dictionary{}},
                 {"c", List{Dictionary{{"d", List{1, 2}}}}},
                 {"key \"quoted\"\n", "value"}},
      Value(List{}),
      Value(Dictionary{}),
      Value("top-level text"),
  };
  for (const Value& value : values) {
    SCOPED_TRACE(value.description());
    nlohmann::ordered_json document = libraryDocument(value);
    EXPECT_EQ(json::write(value).value(), document.dump());
    // The compact style matches dump(), and the pretty style matches dump(2) with its two-space
    // indent.
    EXPECT_EQ(json::write(value, json::Style::kPretty).value(), document.dump(2));
  }
}

// A byte that needs care is found wherever it stands in a text, by the writer and by the reader
// of the written form.
TEST(JsonWrite, EveryByteThatNeedsCareIsFoundAtEveryOffsetOfALongText) {
  // The bytes are control characters, a quote, a backslash, DEL, a valid two-byte sequence, and
  // lone bytes that are not UTF-8.
  const std::string special[] = {"\x01", "\x1f", "\"", "\\", "\x7f", "\xc3\xa9", "\xff", "\x80"};
  for (const std::string& inserted : special) {
    // The 17 filler bytes stay the same for every offset, so texts differ only in where the byte
    // stands, from the first position to the last.
    for (size_t offset = 0; offset <= 17; ++offset) {
      std::string text = std::string(offset, 'a') + inserted + std::string(17 - offset, 'z');
      SCOPED_TRACE(testing::PrintToString(text));
      std::string expected;
      try {
        // The library throws on bad UTF-8 and leaves expected empty. Any accepted text dumps to at
        // least two quote characters, so an empty expected means rejected.
        expected = nlohmann::ordered_json(text).dump();
      } catch (const nlohmann::ordered_json::exception&) {
      }
      Result<std::string> written = json::write(Value(text));
      EXPECT_EQ(written.ok(), !expected.empty());
      if (!written.ok()) continue;
      EXPECT_EQ(written.value(), expected);
      // As a value: keys beyond ASCII are left to the reader of values.
      std::string object = "{\"k\":" + written.value() + "}";
      json::CompactObjectReader reader;
      // The member reader must take the written form back.
      EXPECT_NE(reader.members(object), nullptr) << object;
      // Unescaped, only what the writer leaves as it is stays in the written form.
      EXPECT_EQ(reader.members("{\"k\":\"" + text + "\"}") != nullptr,
                written.value() == '"' + text + '"');
    }
  }
}

TEST(JsonWrite, TextThatIsNotUtf8FailsWithTheJsonLibrarysOwnReason) {
  // Seven ill-formed byte sequences, each broken differently.
  const std::string malformed[] = {"\xff",
                                   "ab\xc3",
                                   "\xc0\x80",
                                   "\xed\xa0\x80",
                                   "\xf4\x90\x80\x80",
                                   "\xe2\x82x",
                                   "\xf8\x88\x80\x80\x80"};
  for (const std::string& text : malformed) {
    SCOPED_TRACE(testing::PrintToString(text));
    std::string reason;
    try {
      static_cast<void>(nlohmann::ordered_json(text).dump());
      ADD_FAILURE() << "the library took it";
    } catch (const nlohmann::ordered_json::exception& failure) {
      reason = failure.what();
    }
    // The same bad text fails the same way as a top-level value, as a dictionary key and as a list
    // element.
    for (const Value& value : {Value(text), Value(Dictionary{{text, 1}}), Value(List{1, text})}) {
      Result<std::string> written = json::write(value, json::Style::kPretty);
      ASSERT_FALSE(written.ok());
      EXPECT_EQ(written.error().localizedDescription(), reason);
    }
  }
}

TEST(JsonRead, GivesObjectsInDocumentOrderAndEveryKind) {
  // "b" comes first in the document, so begin() being "b" shows that reading keeps document order.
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

TEST(JsonRead, AWrittenNumberReadsBackEqual) {
  // "-0" reads as a signed integer and its written form "0" as an unsigned one.
  for (std::string_view text : {"-0"sv, "0"sv, "-7087"sv, "854775805808"sv, "1.5"sv, "-0.0"sv}) {
    SCOPED_TRACE(text);
    Result<Value> read = json::read(text);
    ASSERT_TRUE(read);
    Result<std::string> written = json::write(read.value(), json::Style::kCompact);
    ASSERT_TRUE(written);
    Result<Value> again = json::read(written.value());
    ASSERT_TRUE(again);
    EXPECT_EQ(again.value(), read.value());
  }
  EXPECT_FALSE(json::read("1").value() == json::read("1.0").value())
      << "a fraction is another kind";
}

TEST(JsonRead, NumbersConvertOnlyWhenExactlyRepresentable) {
  struct Case {
    const char* document;
    std::optional<int32_t> int32;
    std::optional<int64_t> int64;
    std::optional<double> real;
  };
  // Traces: "200.0" is exact and reads as the integer 200. "9223372036854775807" is the int64
  // maximum, which has no exact double. "9223372036854775808" is past int64 but exact as a double.
  // "9007199254740993" fits int64 but not a double.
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
    // No number ever reads as a boolean or as text.
    EXPECT_FALSE(read.value().boolean().has_value());
    EXPECT_EQ(read.value().text(), nullptr);
  }
}

TEST(JsonRead, MalformedDocumentsAreErrors) {
  // A NUL before, inside or after the value counts as content, not as the end of the document.
  const std::string_view malformed[] = {
      "",
      "{",
      "{\"a\":}",
      "not json",
      "[1,]",
      "\"\xff\"",
      // Anything but white space after the value.
      "{}\0"sv,
      "{}\0{}"sv,
      "{} \0 "sv,
      "\0{}"sv,
      "\"a\0b\""sv,
      "[1]\0]"sv,
      "{}{}",
      "1 2",
      "[] x",
      "{} \f",
      "{}\xC2\xA0",
  };
  for (std::string_view document : malformed) {
    Result<Value> read = json::read(document);
    EXPECT_FALSE(read.ok()) << testing::PrintToString(std::string(document));
  }
  for (std::string_view document : {" {} ", "\t[1]\r\n", "\n\"text\" "}) {
    EXPECT_TRUE(json::read(document).ok()) << document;
  }
}

// Lists and dictionaries nested `depth` deep around 1.
std::string nestedDocument(size_t depth, bool objects) {
  // Depth 2 gives "[[1]]", or {"k":{"k":1}} for objects.
  std::string document;
  for (size_t i = 0; i < depth; ++i) document += objects ? "{\"k\":" : "[";
  document += "1";
  for (size_t i = 0; i < depth; ++i) document += objects ? "}" : "]";
  return document;
}

TEST(JsonDepth, ReadingAndWritingStopAtTheBoundWithAnError) {
  for (bool objects : {false, true}) {
    SCOPED_TRACE(objects ? "objects" : "arrays");
    // A document exactly at the bound reads and writes back unchanged.
    Result<Value> deepest = json::read(nestedDocument(json::kMaximumDepth, objects));
    ASSERT_TRUE(deepest.ok()) << deepest.error().description();
    EXPECT_EQ(json::write(deepest.value()).value(), nestedDocument(json::kMaximumDepth, objects));

    // One level past the bound and a depth far beyond it both fail with the message that names the
    // bound.
    for (size_t depth : {json::kMaximumDepth + 1, size_t{20'000}}) {
      Result<Value> read = json::read(nestedDocument(depth, objects));
      ASSERT_FALSE(read.ok()) << depth;
      EXPECT_NE(read.error().localizedDescription().find("Nesting deeper than 512 levels"),
                std::string::npos)
          << read.error().localizedDescription();
    }
    // A deep document that is cut short fails as well.
    EXPECT_FALSE(json::read(std::string(20'000, objects ? '{' : '[')).ok());
  }
  // The second argument of nestedValue chooses dictionaries, so the writer's bound is checked for
  // lists at the bound and for dictionaries past it.
  EXPECT_TRUE(json::write(test::nestedValue(json::kMaximumDepth, false)).ok());
  for (size_t depth : {json::kMaximumDepth + 1, size_t{20'000}}) {
    Result<std::string> written = json::write(test::nestedValue(depth, true), json::Style::kPretty);
    ASSERT_FALSE(written.ok()) << depth;
    EXPECT_NE(written.error().localizedDescription().find("Nesting deeper than 512 levels"),
              std::string::npos);
  }
}

TEST(JsonRead, ThousandsOfNonAsciiKeysDecodeInNearLinearTime) {
  // There are 5000 keys with non-ASCII bytes, then a last key that the message below calls the
  // first key again in decomposed form.
  std::string document = "{";
  for (int i = 0; i < 5000; ++i) {
    if (i > 0) document += ',';
    document += "\"\xC3\xA9t\xC3\xA9-" + std::to_string(i) + "\":" + std::to_string(i);
  }
  document += ",\"e\xCC\x81te\xCC\x81-0\":\"last\"}";
  auto start = std::chrono::steady_clock::now();
  Result<Value> read = json::read(document);
  // A generous bound: comparing each key with every earlier one took seconds.
  EXPECT_LT(std::chrono::steady_clock::now() - start, test::kNearLinearTimeBound);
  ASSERT_TRUE(read.ok());
  const Dictionary& object = *read.value().dictionary();
  // The last member replaces the first member's value in its place, so the count stays 5000 and
  // the first key keeps its original spelling.
  ASSERT_EQ(object.size(), 5000u) << "the decomposed key is the first key again";
  EXPECT_EQ(object.begin()->key, "\xC3\xA9t\xC3\xA9-0");
  EXPECT_EQ(*object.begin()->value.text(), "last");
  EXPECT_EQ((object.end() - 1)->key, "\xC3\xA9t\xC3\xA9-4999");
}

TEST(JsonRead, ObjectOrListRefusesABareTopLevelValue) {
  // Only an array or an object is accepted at the top level; white space around it is allowed.
  for (const char* document : {"[]", "{}", " [1] "}) {
    EXPECT_TRUE(json::readObjectOrList(document).ok()) << document;
  }
  for (const char* document : {"5", "\"text\"", "null", "true", "", "{"}) {
    EXPECT_FALSE(json::readObjectOrList(document).ok()) << document;
  }
  EXPECT_EQ(json::readObjectOrList("5").error().code(), 3840);
}

TEST(JsonRoundTrip, WriteThenReadGivesAnEqualStructure) {
  // The written forms are compared, across non-ASCII keys and texts, an empty text and empty
  // containers.
  Value original = Dictionary{{"k", List{Dictionary{{"é", "ü"}}, "", Dictionary{}}}, {"n", true}};
  Result<Value> read = json::read(json::write(original).value());
  ASSERT_TRUE(read.ok());
  EXPECT_EQ(json::write(read.value()).value(), json::write(original).value());
}

}  // namespace
}  // namespace corvane
