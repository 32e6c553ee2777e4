/*
 * Formats an ad's pages as a bracketed, comma-separated list of quoted literals. pageListText
 * walks the pages, and quotedLiteral escapes each one byte by byte.
 */
#include "ads/page_list_text.h"

#include <cstdio>

namespace corvane {
namespace {

// The text in double quotes, as a text literal shows it: quotes, backslashes and control
// characters escaped, everything else unchanged.
std::string quotedLiteral(const std::string& text) {
  std::string quoted = "\"";
  for (char character : text) {
    switch (character) {
      case '"':
        quoted += "\\\"";
        break;
      case '\\':
        quoted += "\\\\";
        break;
      case '\n':
        quoted += "\\n";
        break;
      case '\r':
        quoted += "\\r";
        break;
      case '\t':
        quoted += "\\t";
        break;
      case '\0':
        quoted += "\\0";
        break;
      default: {
        auto byte = static_cast<unsigned char>(character);
        if (byte < 0x20 || byte == 0x7f) {
          char escape[8];
          std::snprintf(escape, sizeof escape, "\\u{%x}", byte);
          quoted += escape;
        } else {
          quoted += character;
        }
      }
    }
  }
  return quoted + "\"";
}

}  // namespace

std::string pageListText(const std::vector<std::string>& pages) {
  std::string text = "[";
  for (const std::string& page : pages) {
    // A size above 1 means something follows the "[", so the separator goes before every page but
    // the first.
    if (text.size() > 1) text += ", ";
    text += quotedLiteral(page);
  }
  return text + "]";
}

}  // namespace corvane
