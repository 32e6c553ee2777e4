/*
 * Checks how tokens are shortened for the log. A token longer than eight characters keeps its
 * first four plus an ellipsis. redactingTokens applies that to each string value of a "token"
 * member in a JSON text and leaves everything else as it was.
 */
#include "core/logging/redaction.h"

#include <gtest/gtest.h>

#include <string>

namespace corvane::core {
namespace {

TEST(Redaction, ATokenShowsFourCharactersAndAShortOneNone) {
  EXPECT_EQ(redactedToken("eyJhbGciOiJIUzI1NiJ9.payload.signature"), "eyJh…");
  EXPECT_EQ(redactedToken("123456789"), "1234…");
  // Eight characters or fewer leave only the ellipsis, while an empty token stays empty.
  EXPECT_EQ(redactedToken("12345678"), "…");
  EXPECT_EQ(redactedToken("x"), "…");
  EXPECT_EQ(redactedToken(""), "");
  EXPECT_EQ(redactedToken("ééééééééé"), "éééé…") << "characters, not bytes";
}

TEST(Redaction, EveryTokenMemberOfAJsonTextIsShortenedAndNothingElseChanges) {
  struct Case {
    std::string json;
    std::string shown;
  };
  // Values are counted after unescaping: ab\/cd+efgh\"ij has thirteen characters and shows as
  // "ab/c…", while the same text under another key keeps its escapes.
  const Case cases[] = {
      {R"({"responseCode":200,"data":{"sessionId":"s-1","token":"tok-0123456789"}})",
       R"({"responseCode":200,"data":{"sessionId":"s-1","token":"tok-…"}})"},
      // Escaped forms of the key and of the value are recognised.
      {R"({"tok\u0065n" : "ab\/cd+efgh\"ij", "other": "ab\/cd+efgh\"ij"})",
       R"({"tok\u0065n" : "ab/c…", "other": "ab\/cd+efgh\"ij"})"},
      {R"({"token":"short","list":["token"],"n":{"token":12,"x":"keep-this-value"}})",
       R"({"token":"…","list":["token"],"n":{"token":12,"x":"keep-this-value"}})"},
      {R"({"responseCode":200,"responseText":"OK"})",
       R"({"responseCode":200,"responseText":"OK"})"},
      {"not json at all", "not json at all"},
      {R"({"token":"unterminated-secret-value)", R"({"token":"…")"},
      // What is shown of a token stays a JSON string.
      {R"({"token":"a\"\\\u0001bcdefghij"})", R"({"token":"a\"\\\u0001…"})"},
  };
  // An unterminated token value is still shortened and its string closed, dropping the rest. A
  // numeric token, or "token" as a list element, is left alone.
  for (const Case& c : cases) EXPECT_EQ(redactingTokens(c.json), c.shown) << c.json;
}

}  // namespace
}  // namespace corvane::core
