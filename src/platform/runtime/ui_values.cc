/*
 * Decodes user-interface values from runtime dictionaries. numberAt reads one numeric member,
 * counting an absent dictionary, a missing member or a non-number as 0, and the builders assemble
 * rectangles, coder frames and touch points from it.
 */
#include "platform/runtime/ui_values.h"

#include <cstdint>
#include <string_view>

namespace corvane::platform::runtime {
namespace {

// Whole numbers too: a host building the dictionary in code may well write 390 for 390.0.
double numberAt(const std::optional<Dictionary>& dictionary, std::string_view key) {
  const Value* value = dictionary ? dictionary->find(key) : nullptr;
  if (value == nullptr) return 0;
  if (std::optional<double> real = value->real()) return *real;
  // An integer member such as 390 becomes 390.0.
  if (std::optional<int64_t> whole = value->int64()) return static_cast<double>(*whole);
  return 0;
}

}  // namespace

ui::Rect rectFrom(const std::optional<Dictionary>& dictionary) {
  return {{numberAt(dictionary, "x"), numberAt(dictionary, "y")},
          {numberAt(dictionary, "width"), numberAt(dictionary, "height")}};
}

ui::Coder coderFrom(const std::optional<Dictionary>& dictionary) {
  const Value* frame = dictionary ? dictionary->find("frame") : nullptr;
  // A missing frame, or one that is not a dictionary, yields an empty coder.
  if (frame == nullptr || frame->dictionary() == nullptr) return {};
  return {rectFrom(*frame->dictionary())};
}

ui::Event eventFrom(const std::optional<Dictionary>& dictionary) {
  return {{numberAt(dictionary, "x"), numberAt(dictionary, "y")}};
}

}  // namespace corvane::platform::runtime
