#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "corvane/export.h"
#include "corvane/value.h"

namespace corvane {

// A category a product belongs to. Categories and products are plain values: the host builds and
// owns them, and the SDK copies what it needs during the call that receives them.
class CORVANE_EXPORT ProductCategory {
 public:
  ProductCategory(std::string categoryId, std::string categoryName)
      : categoryId_(std::move(categoryId)), categoryName_(std::move(categoryName)) {}

  // An empty id marks a category that reading a list back drops.
  const std::string& categoryId() const { return categoryId_; }
  void setCategoryId(std::string categoryId) { categoryId_ = std::move(categoryId); }
  const std::string& categoryName() const { return categoryName_; }
  void setCategoryName(std::string categoryName) { categoryName_ = std::move(categoryName); }

  // {"c_id": id, "c_name": name}.
  Dictionary toDictionary() const;
  static List convertToArray(const std::vector<ProductCategory>& categories);
  // Takes "c_id" and "c_name" when they are texts; anything else gives the empty text.
  static ProductCategory fromDictionary(const Dictionary& data);
  // Every dictionary read back in order, keeping only the categories with an id.
  static std::vector<ProductCategory> fromList(const std::vector<Dictionary>& list);

  friend bool operator==(const ProductCategory&, const ProductCategory&) = default;

 private:
  std::string categoryId_;
  std::string categoryName_;
};

// One product of a list the host reports (a cart, a viewed list, an order). The price is text,
// carried unchanged; nothing is checked.
class CORVANE_EXPORT ProductItem {
 public:
  // Note the order: the id comes before the name.
  ProductItem(std::string id, std::string name, std::string image, std::string price = "",
              int64_t quantity = 1, std::vector<ProductCategory> categories = {});

  const std::string& productName() const { return productName_; }
  void setProductName(std::string name) { productName_ = std::move(name); }
  // An empty id marks a product that reading a list back drops.
  const std::string& productId() const { return productId_; }
  void setProductId(std::string id) { productId_ = std::move(id); }
  const std::string& productImage() const { return productImage_; }
  void setProductImage(std::string image) { productImage_ = std::move(image); }
  const std::string& productPrice() const { return productPrice_; }
  void setProductPrice(std::string price) { productPrice_ = std::move(price); }
  int64_t productQuantity() const { return productQuantity_; }
  // Any value, zero and negative ones included.
  void setQuantity(int64_t quantity) { productQuantity_ = quantity; }
  void setProductQuantity(int64_t quantity) { setQuantity(quantity); }
  // In the order added; changed only by the constructor and addCategory.
  const std::vector<ProductCategory>& productCategories() const { return productCategories_; }
  // Appends the category, even one the product already has.
  void addCategory(ProductCategory category);

  // {"p_name", "p_id", "p_img", "p_price": texts, "p_quantity": integer, "p_categories": the
  // categories' dictionaries in order}: all six keys always.
  Dictionary toDictionary() const;
  static List convertToArray(const std::vector<ProductItem>& products);
  // The texts under "p_name", "p_id", "p_img", "p_price" (else empty), the integer under
  // "p_quantity" (else 1), the categories under "p_categories" when it is a list of dictionaries
  // (else none), read back with ProductCategory::fromList.
  static ProductItem fromDictionary(const Dictionary& data);
  // Every dictionary read back in order, keeping only the products with an id.
  static std::vector<ProductItem> fromList(const std::vector<Dictionary>& list);

  // The product-list document {"products": the products' dictionaries, "p_group": the list name}
  // as compact JSON text. Bytes of a text that are not UTF-8 become U+FFFD, so every list has a
  // JSON form; were one to have none, the result would be "{}" with one line printed saying why,
  // whatever the debug log says.
  static std::string convertToJsonString(std::string_view listName,
                                         const std::vector<ProductItem>& products);

  friend bool operator==(const ProductItem&, const ProductItem&) = default;

 private:
  std::string productName_;
  std::string productId_;
  std::string productImage_;
  std::string productPrice_;
  int64_t productQuantity_;
  std::vector<ProductCategory> productCategories_;
};

}  // namespace corvane
