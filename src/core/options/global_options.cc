#include "core/options/global_options.h"

#include <memory>
#include <mutex>
#include <utility>

#include "corvane/corvane.h"

namespace corvane {
namespace {

// The facade's options slot: absent until a start-up with a non-empty partner code fills it,
// replaced by each such start-up, never cleared. Read from every SDK thread, hence the lock.
struct Slot {
  std::mutex mutex;
  std::shared_ptr<CorvaneOptions> options;
};

Slot& slot() {
  static Slot* instance = new Slot();  // never destroyed: read until the process ends
  return *instance;
}

}  // namespace

std::shared_ptr<CorvaneOptions> Corvane::globalOptions() {
  std::lock_guard lock(slot().mutex);
  return slot().options;
}

void Corvane::setGlobalOptions(std::shared_ptr<CorvaneOptions> options) {
  std::lock_guard lock(slot().mutex);
  slot().options = std::move(options);
}

namespace core {

std::string currentExtraCode() {
  std::shared_ptr<CorvaneOptions> options = Corvane::globalOptions();
  return options ? options->extraCode() : std::string();
}

}  // namespace core
}  // namespace corvane
