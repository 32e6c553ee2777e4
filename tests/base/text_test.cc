#include "base/text.h"

#include <gtest/gtest.h>

namespace corvane::text {
namespace {

TEST(Text, CanonicalEquivalence) {
  EXPECT_TRUE(canonicallyEqual("caf\xC3\xA9", "cafe\xCC\x81"));
  EXPECT_TRUE(canonicallyEqual("", ""));
  EXPECT_FALSE(canonicallyEqual("Cafe", "cafe"));
  EXPECT_FALSE(canonicallyEqual("caf\xC3\xA9", "cafe"));
  // Combining marks in either order are one text once canonically ordered.
  EXPECT_TRUE(canonicallyEqual("a\xCC\x81\xCC\xA3", "a\xCC\xA3\xCC\x81"));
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
  for (const Case& c : cases) EXPECT_EQ(graphemeClusters(c.text), c.clusters) << c.text;
}

TEST(Text, Lowercased) {
  EXPECT_EQ(lowercased("TRUE"), "true");
  EXPECT_EQ(lowercased("\xC3\x89t\xC3\xA9"), "\xC3\xA9t\xC3\xA9");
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
  EXPECT_EQ(trimmingWhitespaceAndNewlines("  x  \0\0"s), "x  \0\0"s);
}

}  // namespace
}  // namespace corvane::text
