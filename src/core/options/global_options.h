#pragma once

#include <memory>
#include <string>

#include "corvane/corvane_options.h"

// The options in force. The facade's slot, Corvane::globalOptions(), keeps them here so that every
// layer below the facade can read them without reaching up to it.
namespace corvane::core {

// The options of the last start-up with a partner code; null before any.
std::shared_ptr<CorvaneOptions> optionsInForce();
void setOptionsInForce(std::shared_ptr<CorvaneOptions> options);

// The extraCode of the options in force, read afresh at each call, as valid UTF-8 (U+FFFD in place
// of each ill-formed sequence); empty while none are set.
std::string currentExtraCode();

}  // namespace corvane::core
