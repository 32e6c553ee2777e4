#pragma once

#include <memory>
#include <string>

#include "corvane/corvane_options.h"

// The process-wide slot of the options in force (the facade's globalOptions): absent until a
// start-up with a non-empty partner code fills it, replaced by each such start-up, never cleared.
namespace corvane::core {

std::shared_ptr<CorvaneOptions> globalOptions();
void setGlobalOptions(std::shared_ptr<CorvaneOptions> options);

// The extraCode of the options in force, read afresh at each call; empty while none are set.
std::string currentExtraCode();

}  // namespace corvane::core
