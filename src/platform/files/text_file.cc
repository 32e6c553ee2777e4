#include "platform/files/text_file.h"

#include <algorithm>
#include <fstream>
#include <iterator>

namespace corvane::platform::text_file {

std::optional<std::string> read(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return std::nullopt;
  std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  if (file.bad()) return std::nullopt;
  return text;
}

std::optional<std::string> firstLine(const std::filesystem::path& path) {
  std::ifstream file(path);
  std::string line;
  if (!std::getline(file, line)) return std::nullopt;
  line.erase(std::find(line.begin(), line.end(), '\0'), line.end());
  return line;
}

}  // namespace corvane::platform::text_file
