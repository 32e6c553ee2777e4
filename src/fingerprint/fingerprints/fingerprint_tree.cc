/*
 * Finds a fingerprint tree's first direct child by the label of the item it holds, through the
 * shared search.
 */
#include "corvane/fingerprint_tree.h"

#include "fingerprint/common/labelled_child.h"

namespace corvane {

const FingerprintTree* FingerprintTree::child(std::string_view label) const {
  return fingerprint::labelledChild(children_, label, [](const FingerprintTree& tree) {
    return std::string_view(tree.info().label);
  });
}

}  // namespace corvane
