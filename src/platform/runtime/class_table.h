#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "platform/runtime/runtime_class.h"

namespace corvane::platform::runtime {

// The runtime's classes by name. The shared table is filled once, on first use, by
// registerClasses; afterwards it is only read, from any thread.
class ClassTable {
 public:
  ClassTable() = default;
  ClassTable(const ClassTable&) = delete;
  ClassTable& operator=(const ClassTable&) = delete;

  static const ClassTable& shared();

  // The class of that name, made empty when it is not in the table yet.
  RuntimeClass& addClass(std::string_view name);
  // The class of that name; null when none is registered.
  const RuntimeClass* find(std::string_view name) const;

 private:
  std::map<std::string, std::unique_ptr<RuntimeClass>, std::less<>> classes_;
};

// Adds every class the SDK registers with the runtime. The platform layer declares it; the SDK,
// which knows its classes, defines it.
void registerClasses(ClassTable& table);

}  // namespace corvane::platform::runtime
