#pragma once

#include <string_view>

namespace corvane {

// Writes the text and a line feed to standard output as one whole line: lines written from many
// threads never interleave.
void printLine(std::string_view text);

}  // namespace corvane
