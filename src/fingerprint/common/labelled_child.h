#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "base/text.h"

namespace corvane::fingerprint {

// The first node of the list whose label (as `labelOf` reads it) is the given one; null when
// there is none or no list.
template <class Node, class LabelOf>
const Node* labelledChild(const std::optional<std::vector<Node>>& children, std::string_view label,
                          LabelOf labelOf) {
  if (!children) return nullptr;
  for (const Node& child : *children) {
    if (text::canonicallyEqual(labelOf(child), label)) return &child;
  }
  return nullptr;
}

}  // namespace corvane::fingerprint
