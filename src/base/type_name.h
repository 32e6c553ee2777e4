#pragma once

#include <string>

namespace corvane {

// The C++ name a mangled symbol or type name stands for ("std::runtime_error" for
// "St13runtime_error"); the name itself when it cannot be demangled.
std::string demangled(const char* name);

}  // namespace corvane
