#pragma once

#include "corvane/value.h"

namespace corvane::core {

// The dictionary as a list of {"key": name, "value": value} dictionaries, one per entry in the
// dictionary's order. Values go in unchanged: a nested dictionary stays a dictionary. The event
// upload's "data" and the deep-link builder's "fields" are sent in this form.
List keyValueList(Dictionary dictionary);

}  // namespace corvane::core
