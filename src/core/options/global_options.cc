#include "core/options/global_options.h"

#include <mutex>
#include <utility>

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

std::string currentExtraCode() {
  std::shared_ptr<CorvaneOptions> options = optionsInForce();
  return options ? options->extraCode() : std::string();
}

}  // namespace corvane::core
