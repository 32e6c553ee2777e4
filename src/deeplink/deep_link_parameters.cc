/*
 * Builds the flat parameter dictionaries for a deep link: a general set, plus one set each for iOS
 * and Android. The general set starts from the caller's custom parameters, then adds the name and
 * whichever optional link fields are present. Each platform set derives a default store web link
 * from the store ID or package name. A caller-given store URL replaces that default when it looks
 * like a web link on the same store's host.
 */
#include "corvane/deep_link_parameters.h"

#include <string_view>
#include <utility>

namespace corvane {
namespace {

constexpr std::string_view kAppStoreHost = "apps.apple.com";
constexpr std::string_view kPlayStoreHost = "play.google.com";

// An absent optional adds no key at all, so a missing field never appears with an empty value.
void setWhenPresent(Dictionary& params, std::string key, const std::optional<std::string>& value) {
  if (value) params.set(std::move(key), *value);
}

// A store link the caller gave: taken only when it is a web link on that store's host.
bool isStoreLink(const std::optional<std::string>& url, std::string_view host) {
  return url && url->starts_with("http") && url->find(host) != std::string::npos;
}

}  // namespace

DeepLinkCorvaneParameters::DeepLinkCorvaneParameters(std::string name,
                                                     std::optional<std::string> source,
                                                     std::optional<std::string> code,
                                                     std::optional<std::string> medium,
                                                     std::optional<std::string> campaign,
                                                     std::optional<std::string> redirectUrl)
    : name(std::move(name)),
      source(std::move(source)),
      code(std::move(code)),
      medium(std::move(medium)),
      campaign(std::move(campaign)),
      redirectUrl(std::move(redirectUrl)) {}

void DeepLinkCorvaneParameters::addCustomParam(std::string key, Value value) {
  customParams.set(std::move(key), std::move(value));
}

void DeepLinkCorvaneParameters::addCustomParams(const Dictionary& params) {
  customParams.merged(params);
}

Dictionary DeepLinkCorvaneParameters::buildParams() const {
  // The named fields are set on a copy of the custom parameters, so building leaves the object
  // unchanged.
  Dictionary params = customParams;
  setWhenPresent(params, "short_link_id", shortLinkCode);
  // The name is the only field written unconditionally; every other field depends on its optional.
  params.set("name", name);
  setWhenPresent(params, "utm_source", source);
  setWhenPresent(params, "utm_medium", medium);
  setWhenPresent(params, "utm_campaign", campaign);
  setWhenPresent(params, "utm_content", content);
  setWhenPresent(params, "utm_term", term);
  setWhenPresent(params, "code", code);
  setWhenPresent(params, "redirect_url", redirectUrl);
  return params;
}

DeepLinkIOSParameters::DeepLinkIOSParameters(std::optional<std::string> bundleID,
                                             std::optional<std::string> appStoreID)
    : bundleID(std::move(bundleID)), appStoreID(std::move(appStoreID)) {}

Dictionary DeepLinkIOSParameters::buildParams() const {
  Dictionary params;
  setWhenPresent(params, "bundle_id", bundleID);
  if (appStoreID) {
    params.set("appstore_id", *appStoreID);
    params.set("ios_store",
               "https://" + std::string(kAppStoreHost) + "/app/id" + *appStoreID + "?mt=8");
  }
  // Runs after the derived link, so an accepted caller URL wins; a rejected one leaves the derived
  // link, or no "ios_store" key when there is no store ID.
  if (isStoreLink(appStoreURL, kAppStoreHost)) params.set("ios_store", *appStoreURL);
  setWhenPresent(params, "ios_custom_protocol", customSchema);
  return params;
}

DeepLinkAndroidParameters::DeepLinkAndroidParameters(std::optional<std::string> packageName)
    : packageName(std::move(packageName)) {}

Dictionary DeepLinkAndroidParameters::buildParams() const {
  Dictionary params;
  if (packageName) {
    params.set("package_name", *packageName);
    params.set("android_store",
               "https://" + std::string(kPlayStoreHost) + "/store/apps/details?id=" + *packageName);
  }
  // Same precedence as on iOS: an accepted caller URL overwrites the derived "android_store".
  if (isStoreLink(playStoreURL, kPlayStoreHost)) params.set("android_store", *playStoreURL);
  setWhenPresent(params, "android_custom_protocol", customSchema);
  return params;
}

}  // namespace corvane
