#include "core/logging/redaction.h"

#include <vector>

#include "base/json.h"
#include "base/text.h"

namespace corvane::core {
namespace {

constexpr std::string_view kEllipsis = "…";
constexpr size_t kShownCharacters = 4;
constexpr size_t kShortestShownToken = 9;

// The end of the string literal that opens at `start`: one past its closing quote, or the end of
// the text when it is never closed.
size_t literalEnd(std::string_view json, size_t start) {
  for (size_t i = start + 1; i < json.size(); ++i) {
    if (json[i] == '\\') {
      ++i;
    } else if (json[i] == '"') {
      return i + 1;
    }
  }
  return json.size();
}

bool isKey(std::string_view json, size_t afterLiteral) {
  size_t next = json.find_first_not_of(" \t\r\n", afterLiteral);
  return next != std::string_view::npos && json[next] == ':';
}

bool decodesTo(std::string_view literal, std::string_view expected) {
  Result<Value> decoded = json::read(literal);
  return decoded && decoded.value().text() != nullptr && *decoded.value().text() == expected;
}

}  // namespace

std::string redactedToken(std::string_view token) {
  if (token.empty()) return "";
  std::vector<std::string_view> characters = text::graphemeClusters(token);
  if (characters.size() < kShortestShownToken) return std::string(kEllipsis);
  std::string shown;
  for (size_t i = 0; i < kShownCharacters; ++i) shown += characters[i];
  return shown + std::string(kEllipsis);
}

std::string redactingTokens(std::string_view json) {
  std::string result;
  result.reserve(json.size());
  bool valueOfToken = false;
  size_t copied = 0;
  for (size_t start = json.find('"'); start != std::string_view::npos;
       start = json.find('"', start)) {
    size_t end = literalEnd(json, start);
    std::string_view literal = json.substr(start, end - start);
    if (isKey(json, end)) {
      valueOfToken = decodesTo(literal, "token");
    } else if (valueOfToken) {
      Result<Value> decoded = json::read(literal);
      const std::string* token = decoded ? decoded.value().text() : nullptr;
      result.append(json.substr(copied, start - copied));
      // A value that does not decode is hidden whole. The shown part is escaped as JSON, so that a
      // token holding a quote, a backslash or a control character leaves the text JSON.
      Result<std::string> shown =
          json::write(Value(token != nullptr ? redactedToken(*token) : std::string(kEllipsis)));
      result += shown ? shown.value() : '"' + std::string(kEllipsis) + '"';
      copied = end;
      valueOfToken = false;
    }
    start = end;
  }
  result.append(json.substr(copied));
  return result;
}

}  // namespace corvane::core
