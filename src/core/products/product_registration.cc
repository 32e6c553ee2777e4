/*
 * Exposes ProductCategory and ProductItem to the runtime class table under those class names,
 * binding selector-style names to C++ members. Each text property pairs a getter name with its
 * "set...:" setter name and the member pointers that serve them. Other methods are bound through
 * lambdas that take the instance by reference. Members are attached through the RuntimeClass
 * reference that addClass returns, so each class is added before its members.
 */
#include "core/products/product_registration.h"

#include <memory>
#include <string>

#include "corvane/product_item.h"
#include "platform/runtime/class_table.h"

namespace corvane::core {
void registerProducts(platform::runtime::ClassTable& table) {
  platform::runtime::RuntimeClass& category = table.addClass("ProductCategory");
  // The selector's two argument labels map in order onto the lambda's two text parameters, which
  // become a new shared ProductCategory.
  category.addInitialiser<ProductCategory>(
      "initWithCategoryId:categoryName:", [](std::string categoryId, std::string categoryName) {
        return std::make_shared<ProductCategory>(categoryId, categoryName);
      });
  category.addTextProperty<ProductCategory>("categoryId",
                                            "setCategoryId:", &ProductCategory::categoryId,
                                            &ProductCategory::setCategoryId);
  category.addTextProperty<ProductCategory>("categoryName",
                                            "setCategoryName:", &ProductCategory::categoryName,
                                            &ProductCategory::setCategoryName);
  category.addInstanceMethod<ProductCategory>(
      "toDictionary", [](ProductCategory& self) { return self.toDictionary(); });

  platform::runtime::RuntimeClass& product = table.addClass("ProductItem");
  product.addTextProperty<ProductItem>("productName", "setProductName:", &ProductItem::productName,
                                       &ProductItem::setProductName);
  product.addTextProperty<ProductItem>("productId", "setProductId:", &ProductItem::productId,
                                       &ProductItem::setProductId);
  product.addTextProperty<ProductItem>("productImage",
                                       "setProductImage:", &ProductItem::productImage,
                                       &ProductItem::setProductImage);
  product.addTextProperty<ProductItem>("productPrice",
                                       "setProductPrice:", &ProductItem::productPrice,
                                       &ProductItem::setProductPrice);
  // Quantity is bound as two plain methods rather than through addTextProperty, since its lambdas
  // carry an int64_t rather than text.
  product.addInstanceMethod<ProductItem>("productQuantity",
                                         [](ProductItem& self) { return self.productQuantity(); });
  product.addInstanceMethod<ProductItem>(
      "setProductQuantity:",
      [](ProductItem& self, int64_t quantity) { self.setProductQuantity(quantity); });
  // A second setter name for the quantity, which calls setQuantity rather than setProductQuantity;
  // any difference between the two lies in ProductItem.
  product.addInstanceMethod<ProductItem>(
      "setQuantityWithQuantity:",
      [](ProductItem& self, int64_t quantity) { self.setQuantity(quantity); });
  // Both classes expose "toDictionary", which returns whatever the C++ object's toDictionary
  // gives.
  product.addInstanceMethod<ProductItem>("toDictionary",
                                         [](ProductItem& self) { return self.toDictionary(); });
}

}  // namespace corvane::core
