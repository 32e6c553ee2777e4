/*
 * Reads a text member leniently: a missing key and a non-text value both fold into the empty text.
 */
#include "core/records/text_under.h"

namespace corvane::core {

std::string textUnder(const Dictionary& data, std::string_view key) {
  const Value* value = data.find(key);
  const std::string* text = value ? value->text() : nullptr;
  return text ? *text : std::string();
}

}  // namespace corvane::core
