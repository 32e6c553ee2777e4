/*
 * Finds the first free ".damaged" name for a file by trying up to 1000 suffixes. It renames the
 * file there, then moves each companion that exists to the new name plus the same suffix.
 */
#include "platform/files/damaged_file.h"

#include <string>
#include <system_error>

namespace corvane::platform {
namespace {

std::filesystem::path withSuffix(const std::filesystem::path& file, std::string_view suffix) {
  std::filesystem::path result = file;
  result += suffix;
  return result;
}

}  // namespace

bool keepDamagedFileAside(const std::filesystem::path& file,
                          std::span<const std::string_view> companionSuffixes) {
  std::error_code error;
  for (int attempt = 0; attempt < 1000; ++attempt) {
    std::string suffix = attempt == 0 ? ".damaged" : ".damaged." + std::to_string(attempt);
    std::filesystem::path aside = withSuffix(file, suffix);
    if (std::filesystem::exists(aside, error)) continue;
    std::filesystem::rename(file, aside, error);
    // Only this rename decides the result. The companion renames below do not change what is
    // returned.
    if (error) return false;
    for (std::string_view companion : companionSuffixes) {
      std::filesystem::path from = withSuffix(file, companion);
      if (std::filesystem::exists(from, error)) {
        std::filesystem::rename(from, withSuffix(aside, companion), error);
      }
    }
    return true;
  }
  // All 1000 names were taken, so nothing was moved.
  return false;
}

}  // namespace corvane::platform
