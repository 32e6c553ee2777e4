#include "platform/web/html_bounds.h"

#include <algorithm>

namespace corvane::platform::web {
namespace {

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }
bool isAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
char asciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool equalIgnoringAsciiCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return asciiLower(x) == asciiLower(y);
         });
}

// Where the text matching `needle` (ASCII, lower case) first starts at or after `from`, in any
// letter case; the end of the text when nowhere.
size_t findIgnoringAsciiCase(std::string_view text, std::string_view needle, size_t from) {
  auto found = std::search(text.begin() + static_cast<ptrdiff_t>(from), text.end(), needle.begin(),
                           needle.end(), [](char x, char y) { return asciiLower(x) == y; });
  return static_cast<size_t>(found - text.begin());
}

// Reads one start tag from the offset just past its "<" and its name; gives the offset past its
// ">" (or the end) and counts its attributes.
size_t skipTag(std::string_view html, size_t offset, size_t& attributes) {
  attributes = 0;
  while (offset < html.size()) {
    char c = html[offset];
    if (c == '>') return offset + 1;
    if (isSpace(c) || c == '/') {
      ++offset;
      continue;
    }
    ++attributes;
    while (offset < html.size() && !isSpace(html[offset]) && html[offset] != '=' &&
           html[offset] != '>') {
      ++offset;
    }
    while (offset < html.size() && isSpace(html[offset])) ++offset;
    if (offset >= html.size() || html[offset] != '=') continue;
    ++offset;
    while (offset < html.size() && isSpace(html[offset])) ++offset;
    if (offset < html.size() && (html[offset] == '"' || html[offset] == '\'')) {
      size_t close = html.find(html[offset], offset + 1);
      offset = close == std::string_view::npos ? html.size() : close + 1;
    } else {
      while (offset < html.size() && !isSpace(html[offset]) && html[offset] != '>') ++offset;
    }
  }
  return offset;
}

}  // namespace

std::optional<std::string> beyondParseBounds(std::string_view html) {
  if (html.size() > kMaxHtmlBytes) {
    return "the page's " + std::to_string(html.size()) + " bytes are more than " +
           std::to_string(kMaxHtmlBytes);
  }
  size_t work = 0;
  size_t offset = 0;
  while ((offset = html.find('<', offset)) != std::string_view::npos) {
    ++offset;
    if (html.substr(offset).starts_with("!--")) {
      size_t close = html.find("-->", offset + 3);
      offset = close == std::string_view::npos ? html.size() : close + 3;
      continue;
    }
    if (offset >= html.size() || !isAsciiLetter(html[offset])) continue;
    size_t nameStart = offset;
    while (offset < html.size() && !isSpace(html[offset]) && html[offset] != '>' &&
           html[offset] != '/') {
      ++offset;
    }
    std::string_view name = html.substr(nameStart, offset - nameStart);
    size_t attributes = 0;
    offset = skipTag(html, offset, attributes);
    // Bounded before squaring: the sum cannot overflow.
    work += std::min(attributes, kMaxAttributeWork) * std::min(attributes, kMaxAttributeWork);
    if (work > kMaxAttributeWork) {
      return "its elements' attributes, up to <" + std::string(name.substr(0, 32)) +
             ">, are too many to parse (the squares of their counts sum past " +
             std::to_string(kMaxAttributeWork) + ")";
    }
    // The parser takes a script's or a style sheet's content as raw text up to its end tag.
    for (std::string_view raw : {std::string_view("script"), std::string_view("style")}) {
      if (!equalIgnoringAsciiCase(name, raw)) continue;
      std::string endTag = std::string("</").append(raw);
      offset = findIgnoringAsciiCase(html, endTag, offset);
    }
  }
  return std::nullopt;
}

}  // namespace corvane::platform::web
