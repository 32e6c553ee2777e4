#include "base/standard_output.h"

#include <cstdio>
#include <mutex>
#include <string>

namespace corvane {

void printLine(std::string_view text) {
  static std::mutex* outputMutex = new std::mutex();  // never destroyed: lines may come at exit
  std::string line;
  line.reserve(text.size() + 1);
  line.append(text).push_back('\n');
  std::lock_guard lock(*outputMutex);
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fflush(stdout);
}

}  // namespace corvane
