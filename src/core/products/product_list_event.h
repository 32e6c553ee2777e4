#pragma once

#include <string_view>
#include <vector>

#include "core/events/unchained_event_keys.h"
#include "corvane/product_item.h"
#include "corvane/value.h"

namespace corvane::core {

// The data of the product-list event (kProductListEvent): {"products": the product-list document as
// JSON text}. The document travels as a text value, not as a nested object.
Dictionary productListEventData(std::string_view listName,
                                const std::vector<ProductItem>& products);

}  // namespace corvane::core
