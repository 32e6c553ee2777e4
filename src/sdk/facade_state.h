#pragma once

#include <memory>

#include "corvane/corvane_options.h"

namespace corvane::sdk {

// What start-up leaves behind in the process: the options slot of the facade and the screen
// observer it attached. Reached by the start-up itself and by test fixtures, which put options in
// force or reset it all.
class FacadeState {
 public:
  FacadeState() = delete;

  static void setGlobalOptions(std::shared_ptr<CorvaneOptions> options);
  // Back to the state at process start.
  static void reset();
};

}  // namespace corvane::sdk
