/*
 * Walks a device-information item recursively and returns a tree that mirrors it. Each node
 * carries the item, its child trees and its fingerprint.
 */
#include "fingerprint/fingerprints/fingerprint_tree_calculator.h"

#include "fingerprint/fingerprints/fingerprintable.h"

namespace corvane::fingerprint {

FingerprintTree FingerprintTreeCalculator::calculateFingerprints(
    const DeviceInfoItem& item, FingerprintFunction& hashFunction) const {
  if (!item.children) {
    // An item without a children list is hashed from its own value; a non-ASCII result becomes
    // empty.
    return FingerprintTree(item, std::nullopt, asciiBytes(fingerprint(item, hashFunction)));
  }
  std::vector<FingerprintTree> children;
  children.reserve(item.children->size());
  std::string input;
  for (const DeviceInfoItem& child : *item.children) {
    children.push_back(calculateFingerprints(child, hashFunction));
    // Children are done first, so each parent's input is its children's fingerprints joined in
    // child order.
    input += children.back().fingerprint();
  }
  // An empty children list yields the hash of empty input rather than of the item's own value.
  std::string data = asciiBytes(hashFunction.fingerprint(bytesOf(input)));
  return FingerprintTree(item, std::move(children), std::move(data));
}

}  // namespace corvane::fingerprint
