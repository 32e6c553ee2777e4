/*
 * Converts products and their categories to dictionaries and lists and back, and writes a named
 * product list as JSON text. Reading is lenient: a missing or non-integer quantity becomes 1, a
 * category list with any non-dictionary element is dropped whole, and lists keep only items whose
 * id is not empty.
 */
#include "corvane/product_item.h"

#include <optional>

#include "base/json.h"
#include "base/standard_output.h"
#include "base/text.h"
#include "core/records/text_under.h"

namespace corvane {
namespace {

using core::textUnder;

// The dictionaries of a list made only of dictionaries; absent for anything else.
std::optional<std::vector<Dictionary>> dictionaries(const Value* value) {
  const List* list = value ? value->list() : nullptr;
  // A null pointer or a value that is not a list gives nothing.
  if (list == nullptr) return std::nullopt;
  std::vector<Dictionary> elements;
  elements.reserve(list->size());
  for (const Value& element : *list) {
    const Dictionary* dictionary = element.dictionary();
    // One bad element discards the whole list: [{...}, 3] yields no categories at all.
    if (dictionary == nullptr) return std::nullopt;
    elements.push_back(*dictionary);
  }
  return elements;
}

template <class Item>
List dictionaryForms(const std::vector<Item>& items) {
  List forms;
  forms.reserve(items.size());
  // Keeps the input order.
  for (const Item& item : items) forms.emplace_back(item.toDictionary());
  return forms;
}

// Reads every dictionary back and keeps the items whose id is not empty.
template <class Item, class Id>
std::vector<Item> withIds(const std::vector<Dictionary>& list, Id id) {
  std::vector<Item> items;
  for (const Dictionary& data : list) {
    Item item = Item::fromDictionary(data);
    // id points to a member function, so (item.*id)() calls, for example, categoryId() on the item
    // just read.
    if (!(item.*id)().empty()) items.push_back(std::move(item));
  }
  return items;
}

}  // namespace

Dictionary ProductCategory::toDictionary() const {
  return Dictionary{{"c_id", categoryId_}, {"c_name", categoryName_}};
}

List ProductCategory::convertToArray(const std::vector<ProductCategory>& categories) {
  return dictionaryForms(categories);
}

ProductCategory ProductCategory::fromDictionary(const Dictionary& data) {
  return ProductCategory(textUnder(data, "c_id"), textUnder(data, "c_name"));
}

std::vector<ProductCategory> ProductCategory::fromList(const std::vector<Dictionary>& list) {
  return withIds<ProductCategory>(list, &ProductCategory::categoryId);
}

ProductItem::ProductItem(std::string id, std::string name, std::string image, std::string price,
                         int64_t quantity, std::vector<ProductCategory> categories)
    : productName_(std::move(name)),
      productId_(std::move(id)),
      productImage_(std::move(image)),
      productPrice_(std::move(price)),
      productQuantity_(quantity),
      productCategories_(std::move(categories)) {}

void ProductItem::addCategory(ProductCategory category) {
  productCategories_.push_back(std::move(category));
}

Dictionary ProductItem::toDictionary() const {
  return Dictionary{{"p_name", productName_},
                    {"p_id", productId_},
                    {"p_img", productImage_},
                    {"p_price", productPrice_},
                    {"p_quantity", productQuantity_},
                    {"p_categories", ProductCategory::convertToArray(productCategories_)}};
}

List ProductItem::convertToArray(const std::vector<ProductItem>& products) {
  return dictionaryForms(products);
}

ProductItem ProductItem::fromDictionary(const Dictionary& data) {
  const Value* quantity = data.find("p_quantity");
  // An absent "p_quantity", or one whose int64() gives nothing, becomes 1.
  return ProductItem(
      textUnder(data, "p_id"), textUnder(data, "p_name"), textUnder(data, "p_img"),
      textUnder(data, "p_price"), quantity ? quantity->int64().value_or(1) : 1,
      ProductCategory::fromList(
          dictionaries(data.find("p_categories")).value_or(std::vector<Dictionary>{})));
}

std::vector<ProductItem> ProductItem::fromList(const std::vector<Dictionary>& list) {
  return withIds<ProductItem>(list, &ProductItem::productId);
}

std::string ProductItem::convertToJsonString(std::string_view listName,
                                             const std::vector<ProductItem>& products) {
  Dictionary document{{"products", convertToArray(products)}, {"p_group", listName}};
  // Texts are made valid UTF-8 before writing, so ill-formed bytes in a name do not reach the JSON
  // writer.
  Result<std::string> written = json::write(text::validUtf8Tree(std::move(document)));
  if (!written) {
    // This message goes to standard output directly, not through Logger's dev-mode switch.
    printLine("Error converting array to JSON string: " + written.error().localizedDescription());
    // Callers always receive JSON text: a failed write gives an empty object.
    return "{}";
  }
  return std::move(written).value();
}

}  // namespace corvane
