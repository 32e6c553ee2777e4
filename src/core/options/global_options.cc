#include "core/options/global_options.h"

#include <mutex>
#include <utility>

#include "base/text.h"

namespace corvane::core {
namespace {

// Absent until a start-up with a non-empty partner code fills it, replaced by each such start-up,
// never cleared. Read from every SDK thread, hence the lock.
struct Slot {
  std::mutex mutex;
  std::shared_ptr<CorvaneOptions> options;
};

Slot& slot() {
  static Slot* instance = new Slot();  // never destroyed: read until the process ends
  return *instance;
}

}  // namespace

std::shared_ptr<CorvaneOptions> optionsInForce() {
  std::lock_guard lock(slot().mutex);
  return slot().options;
}

void setOptionsInForce(std::shared_ptr<CorvaneOptions> options) {
  std::lock_guard lock(slot().mutex);
  slot().options = std::move(options);
}

// The host's own object, read afresh: whatever text it holds (set on it, or given by an accessor
// the host overrides) becomes valid UTF-8 here, before a key or an app id is made of it.
std::string currentExtraCode() {
  std::shared_ptr<CorvaneOptions> options = optionsInForce();
  return options ? text::validUtf8(options->extraCode()) : std::string();
}

}  // namespace corvane::core
