#pragma once

#include <string>

// The options in force live in the facade's slot, Corvane::globalOptions().
namespace corvane::core {

// The extraCode of the options in force, read afresh at each call; empty while none are set.
std::string currentExtraCode();

}  // namespace corvane::core
