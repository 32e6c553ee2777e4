#include "platform/files/private_directories.h"

#include <sys/stat.h>

#include <system_error>

namespace corvane::platform {

bool createPrivateDirectories(const std::filesystem::path& directory) {
  std::error_code error;
  if (directory.empty()) return false;
  if (std::filesystem::is_directory(directory, error)) return true;
  std::filesystem::path level;
  for (const std::filesystem::path& part : directory) {
    level /= part;
    // An existing level answers EEXIST, or EACCES where the user may not write above it.
    if (mkdir(level.c_str(), 0700) != 0 && !std::filesystem::is_directory(level, error)) {
      return false;
    }
  }
  return true;
}

}  // namespace corvane::platform
