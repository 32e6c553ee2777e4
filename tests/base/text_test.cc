/*
 * Tests the text helpers: canonical equivalence, grapheme clusters, validating and repairing
 * UTF-8, repairing every text of a Value tree, cutting a prefix at a character boundary,
 * lowercasing and trimming Unicode white space. Each case table pairs an input with the exact
 * output expected.
 */
#include "base/text.h"

#include <gtest/gtest.h>

#include "support/nested_value.h"

namespace corvane::text {
namespace {

TEST(Text, CanonicalEquivalence) {
  EXPECT_TRUE(canonicallyEqual("caf\xC3\xA9", "cafe\xCC\x81"));
  EXPECT_TRUE(canonicallyEqual("", ""));
  EXPECT_FALSE(canonicallyEqual("Cafe", "cafe"));
  EXPECT_FALSE(canonicallyEqual("caf\xC3\xA9", "cafe"));
  // Combining marks in either order are one text once canonically ordered.
  EXPECT_TRUE(canonicallyEqual("a\xCC\x81\xCC\xA3", "a\xCC\xA3\xCC\x81"));
  // Two different ill-formed bytes never compare equal.
  EXPECT_FALSE(canonicallyEqual("\xff", "\xfe"));
}

TEST(Text, GraphemeClusters) {
  struct Case {
    const char* text;
    std::vector<std::string_view> clusters;
  };
  const Case cases[] = {
      {"", {}},
      {"ab", {"a", "b"}},
      {"e\xCC\x81x", {"e\xCC\x81", "x"}},
      {"\r\n", {"\r\n"}},
      {"\xF0\x9F\x87\xAB\xF0\x9F\x87\xB7!", {"\xF0\x9F\x87\xAB\xF0\x9F\x87\xB7", "!"}},
      {"a\xff", {"a", "\xff"}},
  };
  // An ill-formed byte becomes its own cluster instead of being dropped or merged.
  for (const Case& c : cases) EXPECT_EQ(graphemeClusters(c.text), c.clusters) << c.text;
}

TEST(Text, ValidUtf8ReplacesEachMaximalIllFormedSubsequence) {
  struct Case {
    std::string_view bytes;
    std::string_view valid;
  };
  const Case cases[] = {
      {"", ""},
      {"caf\xC3\xA9", "caf\xC3\xA9"},
      {"ev\xff", "ev\xEF\xBF\xBD"},
      {"caf\xE9!", "caf\xEF\xBF\xBD!"},                          // Latin-1
      {"\xE2\x82", "\xEF\xBF\xBD"},                              // cut short: one
      {"\xE2\x82x", "\xEF\xBF\xBDx"},                            // character lost
      {"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},                  // overlong
      {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // surrogate
      {"\xF4\x90\x80\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"\xF0\x9F\x98\x80\x80", "\xF0\x9F\x98\x80\xEF\xBF\xBD"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(validUtf8(c.bytes), c.valid) << testing::PrintToString(c.bytes);
    // isValidUtf8 holds exactly when repair changes nothing, so each case checks both functions.
    EXPECT_EQ(isValidUtf8(c.bytes), c.bytes == c.valid) << testing::PrintToString(c.bytes);
  }
}

TEST(Text, ValidUtf8RepairsEveryTextOfATree) {
  // "k\xff" and "k\xfe" repair to one key; the expected result keeps it at the first place with
  // the later value "later".
  Dictionary inner{{"k\xff", "v\xfe"}, {"k\xfe", "later"}, {"ok", List{"a\xff", 1}}};
  Dictionary tree{{"n\xff", Value(inner)}, {"deep", nullptr}, {"n", 2}};
  *tree.find("deep") = test::nestedValue(test::kStackExhaustingDepth, false, "x\xff");
  Dictionary repaired = validUtf8Tree(std::move(tree));

  Dictionary expectedInner{{"k\xEF\xBF\xBD", "later"}, {"ok", List{"a\xEF\xBF\xBD", 1}}};
  ASSERT_EQ(repaired.size(), 3u);
  EXPECT_EQ(repaired.begin()->key, "n\xEF\xBF\xBD");
  EXPECT_EQ(*repaired.find("n\xEF\xBF\xBD"), Value(expectedInner));
  const Value* leaf = repaired.find("deep");
  while (leaf->list() != nullptr) leaf = &leaf->list()->front();
  EXPECT_EQ(*leaf, Value("x\xEF\xBF\xBD"));
}

TEST(Text, PrefixOnCharacterBoundary) {
  const std::string_view text = "a\xC3\xA9\xF0\x9F\x98\x80";  // a, é, 😀
  // The text is 7 bytes long. Each entry is the prefix for that many bytes: 2 would split é and
  // falls back to "a", and 7 or 8 give the whole text.
  const std::string_view prefixes[] = {"",          "a",         "a",  "a\xC3\xA9", "a\xC3\xA9",
                                       "a\xC3\xA9", "a\xC3\xA9", text, text};
  for (size_t max = 0; max < std::size(prefixes); ++max) {
    EXPECT_EQ(prefixOnCharacterBoundary(text, max), prefixes[max]) << max;
  }
}

TEST(Text, Lowercased) {
  EXPECT_EQ(lowercased("TRUE"), "true");
  EXPECT_EQ(lowercased("\xC3\x89t\xC3\xA9"), "\xC3\xA9t\xC3\xA9");
  // Text holding an ill-formed byte comes back unchanged.
  EXPECT_EQ(lowercased("x\xff"), "x\xff");
}

TEST(Text, TrimmingWhitespaceAndNewlines) {
  struct Case {
    const char* text;
    const char* trimmed;
  };
  const Case cases[] = {
      {"  x  ", "x"},
      {"\t\n\v\f\r x \xC2\x85", "x"},
      {"\xC2\xA0x\xE2\x80\xA8\xE2\x80\xA9\xE3\x80\x80", "x"},  // NBSP, U+2028, U+2029, U+3000
      {"a b", "a b"},
      {" \n ", ""},
      {"\xE2\x80\x8B"
       "x",
       "\xE2\x80\x8B"
       "x"},  // zero-width space is not white space
  };
  for (const Case& c : cases) EXPECT_EQ(trimmingWhitespaceAndNewlines(c.text), c.trimmed) << c.text;
  // NUL is not white space: blanks standing before trailing NULs survive.
  using namespace std::string_literals;
  // The trailing NULs stop the trim at the end, while the leading blanks are still removed.
  EXPECT_EQ(trimmingWhitespaceAndNewlines("  x  \0\0"s), "x  \0\0"s);
}

}  // namespace
}  // namespace corvane::text
