/*
 * Reads the process's preferred languages, region and time zone from an injected environment
 * lookup and a system directory. Locale names such as "en_US.UTF-8" are cut to a language and
 * territory and turned into tags like "en-US". LC_ALL, LC_MESSAGES and LANG are tried in that
 * order, and LANGUAGE is read only once a locale has parsed. The time zone comes from TZ, else
 * from the etc/localtime link, else from etc/timezone.
 */
#include "platform/device/posix_locale.h"

#include <algorithm>
#include <cstdlib>
#include <system_error>

#include "platform/files/text_file.h"

namespace corvane::platform::posix_locale {
namespace {

// A parsed locale: the language lowercased, and the region either two uppercase letters or three
// digits.
struct LocaleName {
  std::string language;
  std::optional<std::string> region;

  // Joins the two with a hyphen, so "sr" and "RS" give "sr-RS"; with no region the tag is just the
  // language.
  std::string tag() const { return region ? language + "-" + *region : language; }
};

bool isAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isAsciiDigit(char c) { return c >= '0' && c <= '9'; }

bool allOf(std::string_view text, bool (*test)(char)) {
  return std::all_of(text.begin(), text.end(), test);
}

std::string withCase(std::string_view text, bool upper) {
  std::string result(text);
  for (char& c : result) {
    if (upper && c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (!upper && c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return result;
}

// language[_territory][.codeset][@modifier], with a language of two or three letters and a
// territory of two letters or three digits.
std::optional<LocaleName> parseLocaleName(std::string_view name) {
  // Cuts the codeset and modifier first, so "sr_RS@latin" becomes "sr_RS"; when neither is
  // present, substr keeps the whole name.
  name = name.substr(0, name.find_first_of(".@"));
  size_t underscore = name.find('_');
  std::string_view language = name.substr(0, underscore);
  if (language.size() < 2 || language.size() > 3 || !allOf(language, isAsciiLetter)) {
    return std::nullopt;
  }
  LocaleName parsed{withCase(language, false), std::nullopt};
  if (underscore == std::string_view::npos) return parsed;
  std::string_view territory = name.substr(underscore + 1);
  // Letter territories are uppercased, so "en_us" gives "en-US", and a numeric one like "es_419"
  // stays as it is; anything else, including the empty territory of "en_", rejects the whole name.
  if (territory.size() == 2 && allOf(territory, isAsciiLetter)) {
    parsed.region = withCase(territory, true);
  } else if (territory.size() == 3 && allOf(territory, isAsciiDigit)) {
    parsed.region = std::string(territory);
  } else {
    return std::nullopt;
  }
  return parsed;
}

std::optional<std::string> nonEmpty(const Environment& environment, std::string_view name) {
  std::optional<std::string> value = environment(name);
  if (value && value->empty()) return std::nullopt;
  return value;
}

std::optional<LocaleName> processLocale(const Environment& environment) {
  // The first variable that is set and non-empty decides, even when it does not parse: LC_ALL=C
  // yields no locale rather than falling back to LANG.
  for (std::string_view variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    if (std::optional<std::string> name = nonEmpty(environment, variable)) {
      return parseLocaleName(*name);
    }
  }
  return std::nullopt;
}

// The zone a path into a zoneinfo directory names: "/usr/share/zoneinfo/Europe/Paris" and its
// "posix/" and "right/" variants name "Europe/Paris".
std::optional<std::string> zoneOfPath(std::string_view path) {
  constexpr std::string_view kZoneinfo = "zoneinfo/";
  size_t at = path.rfind(kZoneinfo);
  if (at == std::string_view::npos) return std::nullopt;
  std::string_view zone = path.substr(at + kZoneinfo.size());
  for (std::string_view variant : {"posix/", "right/"}) {
    if (zone.starts_with(variant)) zone.remove_prefix(variant.size());
  }
  if (zone.empty()) return std::nullopt;
  return std::string(zone);
}

}  // namespace

Environment processEnvironment() {
  return [](std::string_view name) -> std::optional<std::string> {
    const char* value = std::getenv(std::string(name).c_str());
    if (value == nullptr) return std::nullopt;
    return std::string(value);
  };
}

std::vector<std::string> preferredLanguages(const Environment& environment) {
  std::optional<LocaleName> locale = processLocale(environment);
  // Without a parsed locale there are no languages at all, whatever LANGUAGE lists.
  if (!locale) return {};
  std::vector<std::string> languages;
  std::string_view list;
  std::optional<std::string> listed = nonEmpty(environment, "LANGUAGE");
  if (listed) list = *listed;
  while (!list.empty()) {
    size_t colon = list.find(':');
    std::optional<LocaleName> entry = parseLocaleName(list.substr(0, colon));
    // Drops the entry and its colon. An empty entry, as in "de::fr", fails to parse and is
    // skipped, and "fr_FR:de:fr_FR:x" gives "fr-FR" then "de".
    list.remove_prefix(colon == std::string_view::npos ? list.size() : colon + 1);
    if (!entry) continue;
    std::string tag = entry->tag();
    if (std::find(languages.begin(), languages.end(), tag) == languages.end()) {
      languages.push_back(std::move(tag));
    }
  }
  if (languages.empty()) languages.push_back(locale->tag());
  return languages;
}

std::optional<std::string> regionCode(const Environment& environment) {
  std::optional<LocaleName> locale = processLocale(environment);
  return locale ? locale->region : std::nullopt;
}

std::string timeZoneIdentifier(const Environment& environment, const std::filesystem::path& etc) {
  // TZ counts as soon as it is set, even when empty, and then etc is never consulted.
  if (std::optional<std::string> zone = environment("TZ")) {
    std::string_view name = *zone;
    if (name.starts_with(':')) name.remove_prefix(1);
    if (name.empty()) return "UTC";
    // An absolute path outside any zoneinfo directory gives "" rather than the path itself.
    if (name.starts_with('/')) return zoneOfPath(name).value_or("");
    return std::string(name);
  }
  const std::filesystem::path localtime = etc / "localtime";
  std::error_code error;
  std::filesystem::path target = std::filesystem::read_symlink(localtime, error);
  if (!error) {
    // A relative target is taken relative to etc, the directory that holds the link.
    if (target.is_relative()) target = etc / target;
    if (std::optional<std::string> zone = zoneOfPath(target.lexically_normal().string())) {
      return *zone;
    }
  }
  if (std::optional<std::string> named = text_file::firstLine(etc / "timezone")) {
    if (!named->empty()) return *named;
  }
  // The result is UTC only when localtime is known to be absent. If it exists but names no zone,
  // or its existence cannot be checked, the result is "".
  if (!std::filesystem::exists(localtime, error) && !error) return "UTC";
  return "";
}

}  // namespace corvane::platform::posix_locale
