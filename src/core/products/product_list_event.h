#pragma once

#include <string_view>
#include <vector>

#include "corvane/product_item.h"
#include "corvane/value.h"

namespace corvane::core {

// The event a reported product list is tracked as. It stays out of the previous-event chain.
inline constexpr const char* kProductListEvent = "qvt_mmp_products";

// The data of that event: {"products": the product-list document as JSON text}. The document
// travels as a text value, not as a nested object.
Dictionary productListEventData(std::string_view listName,
                                const std::vector<ProductItem>& products);

}  // namespace corvane::core
