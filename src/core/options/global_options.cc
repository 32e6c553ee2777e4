#include "core/options/global_options.h"

#include <mutex>
#include <utility>

namespace corvane::core {
namespace {

struct Slot {
  std::mutex mutex;
  std::shared_ptr<CorvaneOptions> options;
};

Slot& slot() {
  static Slot* instance = new Slot();  // never destroyed: read until the process ends
  return *instance;
}

}  // namespace

std::shared_ptr<CorvaneOptions> globalOptions() {
  std::lock_guard lock(slot().mutex);
  return slot().options;
}

void setGlobalOptions(std::shared_ptr<CorvaneOptions> options) {
  std::lock_guard lock(slot().mutex);
  slot().options = std::move(options);
}

std::string currentExtraCode() {
  std::shared_ptr<CorvaneOptions> options = globalOptions();
  return options ? options->extraCode() : std::string();
}

}  // namespace corvane::core
