/*
 * Tests quotedList, which writes strings as a bracketed list separated by a comma and a space,
 * each item double-quoted with quotes, backslashes and control characters escaped in either
 * ControlEscape form.
 */
#include "base/quoted_list.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace corvane::text {
namespace {

TEST(QuotedList, QuotesAndEscapesEachItem) {
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{}, "[]"},
      {{"one"}, R"(["one"])"},
      {{"one", "two"}, R"(["one", "two"])"},
      {{"say \"hi\"", "C:\\path"}, R"(["say \"hi\"", "C:\\path"])"},
      {{"a\nb\tc\rd", std::string("\x01\x7f", 2)}, R"(["a\nb\tc\rd", "\u0001\u007f"])"},
      {{"", "é"}, R"(["", "é"])"},
  };
  for (const auto& [items, expected] : cases) {
    EXPECT_EQ(quotedList(items, ControlEscape::fourHexDigits), expected);
  }
}

TEST(QuotedList, ControlCharactersInEitherForm) {
  const std::vector<std::string> items = {std::string("\x01\x1f\x7f\0", 4)};
  EXPECT_EQ(quotedList(items, ControlEscape::fourHexDigits), R"(["\u0001\u001f\u007f\u0000"])");
  EXPECT_EQ(quotedList(items, ControlEscape::braced), R"(["\u{1}\u{1f}\u{7f}\0"])");
}

}  // namespace
}  // namespace corvane::text
