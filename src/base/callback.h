#pragma once

#include <utility>

namespace corvane {

// Calls the callback when it holds a function. A host may hand over an empty one when it wants no
// answer; calling that would throw into whichever thread runs the call, the host's own included.
template <class Callback, class... Arguments>
void callIfSet(const Callback& callback, Arguments&&... arguments) {
  if (callback) callback(std::forward<Arguments>(arguments)...);
}

}  // namespace corvane
