/*
 * Reads a file's first line with std::getline, which drops the line break, then cuts the line at
 * its first NUL.
 */
#include "platform/files/text_file.h"

#include <algorithm>
#include <fstream>

namespace corvane::platform::text_file {

std::optional<std::string> firstLine(const std::filesystem::path& path) {
  std::ifstream file(path);
  std::string line;
  if (!std::getline(file, line)) return std::nullopt;
  line.erase(std::find(line.begin(), line.end(), '\0'), line.end());
  return line;
}

}  // namespace corvane::platform::text_file
