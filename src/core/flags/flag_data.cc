/*
 * Looks up one flag in a FlagData's data and renders the whole object as text for the log.
 */
#include "corvane/flag_data.h"

namespace corvane {

std::optional<Value> FlagData::getFlag(std::string_view flagKey) const {
  const Value* value = data_.find(flagKey);
  if (value == nullptr) return std::nullopt;
  return *value;
}

std::string FlagData::toString() const {
  return std::string("FlagData(success: ") + (success_ ? "true" : "false") +
         ", message: " + message_ + ", data: " + Value(data_).description() + ")";
}

}  // namespace corvane
