/*
 * Adapts the POSIX locale helpers to the Locale interface. Each answer reads the process
 * environment again through posix_locale::processEnvironment, so a change to the environment shows
 * on the next call.
 */
#include "platform/device/locale.h"
#include "platform/device/posix_locale.h"
#include "platform/platform.h"

namespace corvane::platform {
namespace {

class LinuxLocale final : public Locale {
 public:
  std::vector<std::string> preferredLanguages() override {
    return posix_locale::preferredLanguages(posix_locale::processEnvironment());
  }

  std::optional<std::string> regionCode() override {
    return posix_locale::regionCode(posix_locale::processEnvironment());
  }

  std::string timeZoneIdentifier() override {
    // The time zone is also looked up in configuration under "/etc", which is passed in as the
    // root directory.
    return posix_locale::timeZoneIdentifier(posix_locale::processEnvironment(), "/etc");
  }
};

}  // namespace

Locale& linuxLocale() {
  static LinuxLocale* instance = new LinuxLocale();
  return *instance;
}

Locale& Platform::locale() { return linuxLocale(); }

}  // namespace corvane::platform
