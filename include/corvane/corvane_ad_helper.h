#pragma once

#include <functional>
#include <optional>
#include <string>

#include "corvane/ad_item.h"

namespace corvane {

// Fetches retail-media ads and reports what the user saw and tapped. Every operation returns at
// once; nothing is retried and nothing is thrown.
class CorvaneAdHelper {
 public:
  CorvaneAdHelper() = delete;

  // Called exactly once with the ad, or with nothing when none could be had (no answer, or an
  // answer that is not an ad: the cases are not told apart). It runs on the SDK's network answer
  // thread, never on the main queue: switch threads before touching the interface.
  using Callback = std::function<void(std::optional<AdItem> ad)>;

  // Asks the back end for the ad of a placement. The ad view sends "BANNER" or "PRODUCT" as the
  // type; any text is sent unchanged.
  static void getAd(std::string adId, std::string adType, Callback callback);

  // Reports that a page of the ad was shown, or that the user tapped it. The answer is ignored.
  static void trackImpression(std::string adId, std::string productId);
  static void trackClick(std::string adId, std::string productId);

  // Does nothing.
  static void showAd();
};

}  // namespace corvane
