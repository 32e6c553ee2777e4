#pragma once

namespace corvane::platform::runtime {
class ClassTable;
}

namespace corvane::core {

// Registers ProductCategory (its initialiser, field accessors and dictionary form) and
// ProductItem (field accessors, the quantity setter and dictionary form; it has no registered
// initialiser, and its category list is not registered).
void registerProducts(platform::runtime::ClassTable& table);

}  // namespace corvane::core
