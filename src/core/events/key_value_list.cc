#include "core/events/key_value_list.h"

namespace corvane::core {

List keyValueList(const Dictionary& dictionary) {
  List list;
  list.reserve(dictionary.size());
  for (const Dictionary::Entry& entry : dictionary) {
    list.emplace_back(Dictionary{{"key", entry.key}, {"value", entry.value}});
  }
  return list;
}

}  // namespace corvane::core
