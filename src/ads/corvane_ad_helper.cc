/*
 * Talks to the ad back end through the shared HTTP client. getAd posts the ad id and type to the
 * list path and passes the answer through adFromAnswer to the caller's callback. trackImpression
 * and trackClick post a report with an action name to the tracking path and drop the answer.
 * showAd does nothing.
 */
#include "corvane/corvane_ad_helper.h"

#include <utility>

#include "ads/ad_answer.h"
#include "base/callback.h"
#include "core/http/http_client.h"

namespace corvane {
namespace {

constexpr const char* kAdListPath = "/retail-media/sdk/a/list";
constexpr const char* kTrackingPath = "/retail-media/sdk/a/tracking-action";

void trackingAd(std::string adId, std::string actionType, std::string productId) {
  // The report body has three keys; the action is "IMPRESSION" or "CLICK" from the two public
  // methods.
  Dictionary body{{"ad_id", std::move(adId)},
                  {"action", std::move(actionType)},
                  {"product_id", std::move(productId)}};
  // What the back end makes of a report is of no use to anyone: the answer is dropped.
  core::HttpClient::shared().post(kTrackingPath, std::move(body),
                                  [](std::optional<std::string>, std::optional<Error>) {});
}

}  // namespace

void CorvaneAdHelper::getAd(std::string adId, std::string adType, Callback callback) {
  Dictionary body{{"ad_id", std::move(adId)}, {"ad_type", std::move(adType)}};
  core::HttpClient::shared().post(
      kAdListPath, std::move(body),
      [callback = std::move(callback)](std::optional<std::string> answer,
                                       std::optional<Error> error) {
        // Errors and bad bodies reach the callback as an absent ad; the caller never sees the
        // Error itself.
        callIfSet(callback, ads::adFromAnswer(answer, error));
      });
}

void CorvaneAdHelper::trackImpression(std::string adId, std::string productId) {
  trackingAd(std::move(adId), "IMPRESSION", std::move(productId));
}

void CorvaneAdHelper::trackClick(std::string adId, std::string productId) {
  trackingAd(std::move(adId), "CLICK", std::move(productId));
}

void CorvaneAdHelper::showAd() {}

}  // namespace corvane
