#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// How a POSIX process's locale and time zone read in the platform's form, each source a parameter
// so that any environment and any system directory can stand in.
namespace corvane::platform::posix_locale {

// The value of an environment variable; absent when it is not set.
using Environment = std::function<std::optional<std::string>(std::string_view name)>;

// The process's own environment.
Environment processEnvironment();

// The locale of the process is the first non-empty of LC_ALL, LC_MESSAGES and LANG, a name like
// "en_US.UTF-8" or "sr_RS@latin" that reads as the tag "en-US" or "sr-RS". "C" and "POSIX" (and
// names that are not of that form) name no language.
//
// The languages listed in LANGUAGE (separated by colons; entries that are not locale names are
// skipped, repeats dropped), unless the locale names no language, which turns LANGUAGE off as it
// does for the C library's messages; otherwise the locale's own tag. Empty when nothing names one.
std::vector<std::string> preferredLanguages(const Environment& environment);

// The region of the locale of the process; absent when it names none.
std::optional<std::string> regionCode(const Environment& environment);

// The time zone TZ names (with or without its leading ":"; a path into a zoneinfo directory gives
// the name inside it; an empty TZ is UTC); without TZ, the zone the link `etc`/localtime points to
// inside a zoneinfo directory, else the first line of `etc`/timezone, else UTC when there is no
// `etc`/localtime at all (the C library's own fallback). "" when the zone cannot be named.
std::string timeZoneIdentifier(const Environment& environment, const std::filesystem::path& etc);

}  // namespace corvane::platform::posix_locale
