#pragma once

#include <optional>
#include <string>

#include "corvane/value.h"

namespace corvane {

// The parameters of a link the back end builds: the campaign fields with custom parameters, and
// the iOS and Android targets. Each turns into the dictionary of fields the back end expects;
// an absent field is left out, an empty one is sent as it is.

// The campaign fields of a link, and custom parameters beneath them.
class DeepLinkCorvaneParameters {
 public:
  DeepLinkCorvaneParameters(std::string name, std::optional<std::string> source,
                            std::optional<std::string> code, std::optional<std::string> medium,
                            std::optional<std::string> campaign,
                            std::optional<std::string> redirectUrl);

  // Puts the value under the key, replacing any value there.
  void addCustomParam(std::string key, Value value);
  // Puts every entry in; on an equal key the new value wins.
  void addCustomParams(const Dictionary& params);

  // The custom parameters with the fields written over them: "short_link_id", "name",
  // "utm_source", "utm_medium", "utm_campaign", "utm_content", "utm_term", "code",
  // "redirect_url". A present field replaces a custom parameter of that key; an absent one
  // leaves it.
  Dictionary buildParams() const;

  std::optional<std::string> shortLinkCode;
  std::string name;
  std::optional<std::string> source;
  std::optional<std::string> code;
  std::optional<std::string> medium;
  std::optional<std::string> campaign;
  std::optional<std::string> term;
  std::optional<std::string> content;
  std::optional<std::string> redirectUrl;
  Dictionary customParams;
};

// The iOS target of a link.
class DeepLinkIOSParameters {
 public:
  DeepLinkIOSParameters(std::optional<std::string> bundleID, std::optional<std::string> appStoreID);

  // "bundle_id", "appstore_id", "ios_store" (the App Store page of the store id, or the
  // appStoreURL when it is an "http" link on the App Store's host), "ios_custom_protocol".
  Dictionary buildParams() const;

  std::optional<std::string> bundleID;
  std::optional<std::string> appStoreID;
  std::optional<std::string> customSchema;
  std::optional<std::string> appStoreURL;
};

// The Android target of a link.
class DeepLinkAndroidParameters {
 public:
  explicit DeepLinkAndroidParameters(std::optional<std::string> packageName);

  // "package_name", "android_store" (the Google Play page of the package, or the playStoreURL
  // when it is an "http" link on Google Play's host), "android_custom_protocol".
  Dictionary buildParams() const;

  std::optional<std::string> packageName;
  std::optional<std::string> playStoreURL;
  std::optional<std::string> customSchema;
};

}  // namespace corvane
