#pragma once

#include <string>

namespace corvane::bench {

// Asks the run to print, after every benchmark has run, the real time of `benchmark` as a
// multiple of that of `baseline` (both named as registered). Returns true, so that a comparison
// can be declared at namespace scope beside its benchmarks.
bool compare(std::string benchmark, std::string baseline);

}  // namespace corvane::bench
