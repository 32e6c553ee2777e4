#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace corvane::core {

// Query items in the order they go into the URL: name, value.
using QueryItems = std::vector<std::pair<std::string, std::string>>;

// A URL text taken apart around its query, so that query items can replace the query.
//
// A text parses as a URL when it is not empty, holds only the characters RFC 3986 allows in a URL
// (ASCII letters and digits and -._~:/?#[]@!$&'()*+,;=) and every "%" opens an escape of two
// hexadecimal digits. A relative reference parses too: a path with no scheme and no host is a URL
// that the transport then cannot reach.
class UrlComponents {
 public:
  static bool isUrlText(std::string_view text);
  // Absent when the text does not parse as a URL.
  static std::optional<UrlComponents> parse(std::string_view text);

  // Replaces the URL's query with these items (an empty list gives an empty query).
  void setQueryItems(QueryItems items) { items_ = std::move(items); }

  // The URL text of the components. Query item names and values are percent-encoded except for
  // the unreserved characters and !$'()*,/:?@, so "&", "=", "+", ";", "#" and "%" in a value stay
  // inside that value. Absent when an item's name or value is not valid UTF-8: bytes that are not
  // text cannot be a query item.
  std::optional<std::string> url() const;

 private:
  std::string beforeQuery_;  // scheme, authority and path, as written
  std::optional<std::string> query_;
  std::optional<std::string> fragment_;
  std::optional<QueryItems> items_;
};

}  // namespace corvane::core
