#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace corvane::platform::web {

// What the web view keeps of a parsed HTML document.
struct HtmlDocument {
  std::string headHtml;  // the head element as HTML, empty without one
  std::string bodyText;  // the text content of the body, empty without one
};

// Parses the text as an HTML document the way a browser does, repairing what is malformed; never
// touches the network. Scripts stay text. A page beyond the parse bounds (html_bounds.h) gives an
// empty document, with a line on standard output saying why.
HtmlDocument parseHtml(std::string_view html, const std::optional<std::string>& baseUrl);

}  // namespace corvane::platform::web
