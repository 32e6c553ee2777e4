/*
 * Finds an item's first direct child with a given label through the shared labelled-child search.
 */
#include "corvane/device_info_item.h"

#include "fingerprint/common/labelled_child.h"

namespace corvane {

const DeviceInfoItem* DeviceInfoItem::child(std::string_view childLabel) const {
  return fingerprint::labelledChild(children, childLabel, [](const DeviceInfoItem& item) {
    return std::string_view(item.label);
  });
}

}  // namespace corvane
