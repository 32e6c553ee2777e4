/*
 * Turns a mangled C++ name into readable form with the C++ ABI demangler, and returns the input
 * unchanged when demangling fails.
 */
#include "base/type_name.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

namespace corvane {

std::string demangled(const char* name) {
  int status = 0;
  std::unique_ptr<char, decltype(&std::free)> readable(
      abi::__cxa_demangle(name, nullptr, nullptr, &status), &std::free);
  return status == 0 && readable != nullptr ? std::string(readable.get()) : std::string(name);
}

}  // namespace corvane
