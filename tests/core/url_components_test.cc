/*
 * Tests for UrlComponents: which texts parse as URLs, and how setting query items rebuilds the
 * URL. isUrlText and parse must agree on every case. url() returns the text as written until query
 * items replace the query; it then percent-encodes names and values and keeps the fragment.
 */
#include "core/http/url_components.h"

#include <gtest/gtest.h>

#include <string>

namespace corvane::core {
namespace {

TEST(UrlComponents, ATextParsesWhenItHoldsOnlyUrlCharactersAndWholeEscapes) {
  struct Case {
    std::string text;
    bool parses;
  };
  // Allowed are URL characters, including brackets, colons and sub-delimiters, and a percent sign
  // followed by two hex digits; empty text, whitespace, quotes, angle brackets, a backslash, bytes
  // above ASCII, and a percent sign without two hex digits after it all fail.
  const Case cases[] = {
      {"https://api.example.com/partner/event/log", true},
      {"/partner/event/log", true},  // a path without a host is a URL too
      {"partner", true},
      {"http://h/p?a=1&b=%20#top", true},
      {"http://[::1]:8080/a;b=c,d!$'()*+~", true},
      {"", false},
      {"http://h/a b", false},
      {"http://h/a\tb", false},
      {"http://h/a\nb", false},
      {"http://h/\"q\"", false},
      {"http://h/<a>", false},
      {"http://h/a\\b", false},
      {"http://h/caf\xc3\xa9", false},
      {"http://h/%2", false},
      {"http://h/%zz", false},
      {"http://h/100%", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(UrlComponents::isUrlText(c.text), c.parses) << c.text;
    EXPECT_EQ(UrlComponents::parse(c.text).has_value(), c.parses) << c.text;
  }
}

TEST(UrlComponents, QueryItemsReplaceTheQueryKeepTheFragmentAndStayInsideTheirValues) {
  std::optional<UrlComponents> components = UrlComponents::parse("http://h/p?old=1#top");
  ASSERT_TRUE(components.has_value());
  EXPECT_EQ(components->url(), "http://h/p?old=1#top") << "no items: the text as written";

  // Names and values escape each character that would end them, such as &, =, +, ;, # and %
  // itself, and each byte of a multi-byte sequence becomes an uppercase escape, C3 A9 giving
  // %C3%A9; / : @ ? ! $ ' ( ) * , ~ stay as written.
  components->setQueryItems(
      {{"k y", "a&b=c+d;e#f%g"}, {"path", "/x:y@z?!$'()*,~"}, {"word", "caf\xc3\xa9"}});
  EXPECT_EQ(components->url(),
            "http://h/p?k%20y=a%26b%3Dc%2Bd%3Be%23f%25g&path=/x:y@z?!$'()*,~&word=caf%C3%A9#top");

  components->setQueryItems({});
  EXPECT_EQ(components->url(), "http://h/p?#top") << "no items: an empty query";

  // 0xFF can never appear in UTF-8, and one such byte makes the whole URL unavailable rather than
  // escaped.
  components->setQueryItems({{"ok", "1"}, {"bytes", "\xff"}});
  EXPECT_EQ(components->url(), std::nullopt) << "bytes that are not text";
}

}  // namespace
}  // namespace corvane::core
