/*
 * Keeps one process-wide table of runtime classes keyed by name, filled once by registerClasses on
 * the first shared() call and afterwards only searched with find.
 */
#include "platform/runtime/class_table.h"

namespace corvane::platform::runtime {

const ClassTable& ClassTable::shared() {
  static const ClassTable* table = [] {
    auto* filled = new ClassTable();  // never destroyed: callers may keep its classes
    registerClasses(*filled);
    return filled;
  }();
  return *table;
}

RuntimeClass& ClassTable::addClass(std::string_view name) {
  auto found = classes_.find(name);
  // A name added twice gives back the same class, so its methods accumulate on it.
  if (found == classes_.end()) {
    found = classes_.emplace(std::string(name), std::make_unique<RuntimeClass>(std::string(name)))
                .first;
  }
  return *found->second;
}

const RuntimeClass* ClassTable::find(std::string_view name) const {
  auto found = classes_.find(name);
  return found == classes_.end() ? nullptr : found->second.get();
}

}  // namespace corvane::platform::runtime
