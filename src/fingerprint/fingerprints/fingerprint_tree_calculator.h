#pragma once

#include "corvane/device_info_item.h"
#include "corvane/fingerprint_function.h"
#include "corvane/fingerprint_tree.h"

namespace corvane::fingerprint {

// Fingerprints a device-information tree bottom-up. An item with a children list (even an empty
// one) is fingerprinted from its children's fingerprints joined in order; an item without one
// from its own value. A fingerprint text that is not ASCII is kept as the empty text.
class FingerprintTreeCalculator {
 public:
  FingerprintTree calculateFingerprints(const DeviceInfoItem& item,
                                        FingerprintFunction& hashFunction) const;
};

}  // namespace corvane::fingerprint
