/*
 * Checks that a text uses only URL characters, then splits it at the first "#" and, before that,
 * at the first "?" into the part before the query, the query and the fragment. url() joins them
 * again. Once query items are set, url() builds a new query from them, percent-encoding each name
 * and value; otherwise the parsed query is written back as it was.
 */
#include "core/http/url_components.h"

#include <algorithm>
#include <cctype>

#include "base/text.h"

namespace corvane::core {
namespace {

bool isUnreserved(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) != 0 ||
         std::string_view("-._~").find(c) != std::string_view::npos;
}

bool isAllowedInUrl(char c) {
  return isUnreserved(c) ||
         std::string_view(":/?#[]@!$&'()*+,;=").find(c) != std::string_view::npos;
}

bool isHexDigit(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }

bool isLeftAsIsInQueryItem(char c) {
  return isUnreserved(c) || std::string_view("!$'()*,/:?@").find(c) != std::string_view::npos;
}

// Works byte by byte, so a multi-byte UTF-8 character gives one escape per byte; a space becomes
// "%20" and "&" becomes "%26".
std::string percentEncoded(std::string_view text) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string encoded;
  for (char c : text) {
    if (isLeftAsIsInQueryItem(c)) {
      encoded += c;
    } else {
      auto byte = static_cast<unsigned char>(c);
      encoded += '%';
      // High half of the byte first, then the low half: 0x3D ("=") gives "3" then "D".
      encoded += kDigits[byte >> 4];
      encoded += kDigits[byte & 0x0F];
    }
  }
  return encoded;
}

}  // namespace

bool UrlComponents::isUrlText(std::string_view text) {
  if (text.empty()) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%') {
      // An escape needs two more characters: "ab%4" fails because index i + 2 is past the end,
      // while "%41" passes and i then skips both digits.
      if (i + 2 >= text.size() || !isHexDigit(text[i + 1]) || !isHexDigit(text[i + 2])) {
        return false;
      }
      i += 2;
    } else if (!isAllowedInUrl(text[i])) {
      return false;
    }
  }
  return true;
}

std::optional<UrlComponents> UrlComponents::parse(std::string_view text) {
  if (!isUrlText(text)) return std::nullopt;
  UrlComponents components;
  // The fragment is split off first, so a "?" inside it stays there: "a#b?c" has the fragment
  // "b?c" and no query.
  size_t hash = text.find('#');
  if (hash != std::string_view::npos) {
    components.fragment_ = std::string(text.substr(hash + 1));
    text = text.substr(0, hash);
  }
  size_t question = text.find('?');
  if (question != std::string_view::npos) {
    components.query_ = std::string(text.substr(question + 1));
    text = text.substr(0, question);
  }
  components.beforeQuery_ = std::string(text);
  return components;
}

std::optional<std::string> UrlComponents::url() const {
  std::optional<std::string> query = query_;
  // Set items replace the parsed query whole, even when the list is empty: "path?x=1" with no
  // items gives "path?".
  if (items_) {
    bool allText = std::all_of(items_->begin(), items_->end(), [](const auto& item) {
      return text::isValidUtf8(item.first) && text::isValidUtf8(item.second);
    });
    // A single item that is not valid UTF-8 makes the whole URL absent; no partial query is built.
    if (!allText) return std::nullopt;
    query.emplace();
    for (const auto& [name, value] : *items_) {
      // Every item after the first is preceded by "&"; each item always writes "=", even when its
      // value is empty.
      if (!query->empty()) *query += '&';
      *query += percentEncoded(name) + '=' + percentEncoded(value);
    }
  }
  std::string url = beforeQuery_;
  if (query) url += '?' + *query;
  if (fragment_) url += '#' + *fragment_;
  return url;
}

}  // namespace corvane::core
