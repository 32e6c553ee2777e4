#include "corvane/ad_item.h"

#include <cstdio>

#include "base/json.h"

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

std::string AdItem::AdSize::description() const {
  return "AdSize(width: " + std::to_string(width_) + ", height: " + std::to_string(height_) + ")";
}

Dictionary AdItem::AdSize::toJsonObject() const {
  return Dictionary{{"width", width_}, {"height", height_}};
}

std::string AdItem::description() const {
  std::string pages = "[";
  for (const std::string& page : adData_) {
    if (pages.size() > 1) pages += ", ";
    pages += quotedLiteral(page);
  }
  pages += "]";
  return "AdItem(adData: " + pages + ", adDataJson: " + adDataJson_ +
         ", size: " + size_.description() + ")";
}

Dictionary AdItem::toJsonObject() const {
  List pages(adData_.begin(), adData_.end());
  return Dictionary{
      {"adData", std::move(pages)}, {"adDataJson", adDataJson_}, {"size", size_.toJsonObject()}};
}

std::optional<std::string> AdItem::toJsonString() const {
  Result<std::string> text = json::write(toJsonObject(), json::Style::kPretty);
  if (!text) return std::nullopt;
  return std::move(text).value();
}

}  // namespace corvane
