/*
 * Builds the product-list event's data: a one-entry dictionary whose "products" value is the whole
 * list serialised as JSON text.
 */
#include "core/products/product_list_event.h"

namespace corvane::core {

Dictionary productListEventData(std::string_view listName,
                                const std::vector<ProductItem>& products) {
  return Dictionary{{"products", ProductItem::convertToJsonString(listName, products)}};
}

}  // namespace corvane::core
