#pragma once

#include <string>
#include <vector>

namespace corvane::test {

// The lines of captured standard output, each without its line feed.
inline std::vector<std::string> outputLines(const std::string& output) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end = output.find('\n'); end != std::string::npos; end = output.find('\n', start)) {
    lines.push_back(output.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

}  // namespace corvane::test
