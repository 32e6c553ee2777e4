#pragma once

#include <optional>
#include <string>
#include <vector>

namespace corvane::platform {

// The user's language, region and time-zone settings. Every answer is read afresh.
class Locale {
 public:
  virtual ~Locale() = default;

  // The user's languages in order of preference, each a language tag like "en-US" or "fr".
  virtual std::vector<std::string> preferredLanguages() = 0;
  // The region of the current locale, like "US"; absent when the locale names none.
  virtual std::optional<std::string> regionCode() = 0;
  // The identifier of the current time zone, like "Europe/Paris".
  virtual std::string timeZoneIdentifier() = 0;
};

// The Linux settings: the process's POSIX locale and the system's time zone (see posix_locale.h).
Locale& linuxLocale();

}  // namespace corvane::platform
