#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "corvane/value.h"

namespace corvane {

// A retail-media ad as the back end delivers it: one HTML body fragment per page, a companion
// text the SDK carries without reading, and the ad's nominal size. Ads are built by the SDK's ad
// fetch (CorvaneAdHelper::getAd); a host reads one through description(), toJsonObject() and
// toJsonString().
class AdItem {
 public:
  // The ad's nominal size; the ad view uses only the ratio of width to height.
  class AdSize {
   public:
    AdSize(int64_t width, int64_t height) : width_(width), height_(height) {}

    int64_t width() const { return width_; }
    int64_t height() const { return height_; }

    // "AdSize(width: 320, height: 100)".
    std::string description() const;
    // {"width": integer, "height": integer}.
    Dictionary toJsonObject() const;

    friend bool operator==(const AdSize&, const AdSize&) = default;

   private:
    int64_t width_;
    int64_t height_;
  };

  AdItem(std::vector<std::string> adData, std::string adDataJson, AdSize size)
      : adData_(std::move(adData)), adDataJson_(std::move(adDataJson)), size_(size) {}

  // The pages, in page order.
  const std::vector<std::string>& adData() const { return adData_; }
  const std::string& adDataJson() const { return adDataJson_; }
  const AdSize& size() const { return size_; }

  // "AdItem(adData: ["<page>", ...], adDataJson: <text>, size: AdSize(...))": each page quoted,
  // its quotes, backslashes and control characters escaped; no pages give "[]".
  std::string description() const;
  // {"adData": [texts], "adDataJson": text, "size": {"width", "height"}}.
  Dictionary toJsonObject() const;
  // toJsonObject() as pretty-printed JSON; absent when it has no JSON form (a text that is not
  // valid UTF-8).
  std::optional<std::string> toJsonString() const;

  friend bool operator==(const AdItem&, const AdItem&) = default;

 private:
  std::vector<std::string> adData_;
  std::string adDataJson_;
  AdSize size_;
};

}  // namespace corvane
