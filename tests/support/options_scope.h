#pragma once

#include <memory>
#include <string>
#include <utility>

#include "sdk/facade_state.h"

namespace corvane::test {

// Starts a test with no options in force and leaves none in force afterwards.
class OptionsScope {
 public:
  OptionsScope() { sdk::FacadeState::setGlobalOptions(nullptr); }
  ~OptionsScope() { sdk::FacadeState::setGlobalOptions(nullptr); }
  OptionsScope(const OptionsScope&) = delete;
  OptionsScope& operator=(const OptionsScope&) = delete;

  // Puts in force options with this extraCode, as a start-up would.
  void useExtraCode(std::string extraCode) {
    auto options = std::make_shared<CorvaneOptions>();
    options->setExtraCode(std::move(extraCode));
    sdk::FacadeState::setGlobalOptions(std::move(options));
  }
};

}  // namespace corvane::test
