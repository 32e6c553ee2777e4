/*
 * Moves each entry's key and value out of the dictionary it was handed into a pair dictionary, so
 * no key or value is copied.
 */
#include "core/events/key_value_list.h"

#include <utility>

namespace corvane::core {

List keyValueList(Dictionary dictionary) {
  List list;
  list.reserve(dictionary.size());
  for (Dictionary::Entry& entry : dictionary) {
    Dictionary element;
    element.reserve(2);
    element.set("key", std::move(entry.key));
    element.set("value", std::move(entry.value));
    list.emplace_back(std::move(element));
  }
  return list;
}

}  // namespace corvane::core
