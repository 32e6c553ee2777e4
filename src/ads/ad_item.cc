/*
 * Renders an AdItem and its size for people and for JSON. description builds a one-line summary
 * with the pages quoted. toJsonObject mirrors the three members parseAdItem reads. toJsonString
 * writes that object in pretty style and gives nothing when the writer fails.
 */
#include "corvane/ad_item.h"

#include "base/json.h"
#include "base/quoted_list.h"

namespace corvane {
std::string AdItem::AdSize::description() const {
  return "AdSize(width: " + std::to_string(width_) + ", height: " + std::to_string(height_) + ")";
}

Dictionary AdItem::AdSize::toJsonObject() const {
  return Dictionary{{"width", width_}, {"height", height_}};
}

std::string AdItem::description() const {
  return "AdItem(adData: " + text::quotedList(adData_, text::ControlEscape::braced) +
         ", adDataJson: " + adDataJson_ + ", size: " + size_.description() + ")";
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
