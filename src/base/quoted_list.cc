/*
 * Writes a list of texts as one bracketed line, each item in double quotes and escaped byte by
 * byte so that no quote, backslash or control byte inside it can end or break the quoted item.
 * appendQuoted does the escaping and quotedList joins the items; other control bytes are written
 * in the form the given ControlEscape chooses.
 */
#include "base/quoted_list.h"

#include <cstdio>

namespace corvane::text {
namespace {

void appendQuoted(std::string& out, const std::string& item, ControlEscape controlEscape) {
  out += '"';
  for (char character : item) {
    switch (character) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default: {
        auto byte = static_cast<unsigned char>(character);
        // Bytes from 0x80 up pass unchanged, so multi-byte UTF-8 sequences are copied whole; only
        // bytes below 0x20 and DEL reach the escapes below.
        if (byte >= 0x20 && byte != 0x7f) {
          out += character;
        } else if (controlEscape == ControlEscape::fourHexDigits) {
          char escape[8];
          std::snprintf(escape, sizeof escape, "\\u%04x", byte);
          out += escape;
        } else if (byte == 0) {
          out += "\\0";
        } else {
          char escape[8];
          std::snprintf(escape, sizeof escape, "\\u{%x}", byte);
          out += escape;
        }
      }
    }
  }
  out += '"';
}

}  // namespace

std::string quotedList(const std::vector<std::string>& items, ControlEscape controlEscape) {
  std::string list = "[";
  for (const std::string& item : items) {
    // The list holds more than "[" only once an item is in it, so the separator goes before every
    // item but the first.
    if (list.size() > 1) list += ", ";
    appendQuoted(list, item, controlEscape);
  }
  return list + "]";
}

}  // namespace corvane::text
