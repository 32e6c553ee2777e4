/*
 * Checks ProductItem's two forms. The first is the compact JSON text of a named product list,
 * which the product list event carries as one text value. The second is the dictionary form, which
 * reads back to an equal product and falls back to defaults for members that are missing or of the
 * wrong type.
 */
#include "corvane/product_item.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/json.h"
#include "core/products/product_list_event.h"
#include "support/output_lines.h"

namespace corvane {
namespace {

TEST(ProductItemTest, AProductListIsOneCompactDocumentOfTheProductsAndTheListName) {
  ProductItem tea("p1", "Tea", "");
  tea.addCategory(ProductCategory("c1", "Drinks"));
  // A product made from only id, name and image has an empty price and a quantity of 1.
  EXPECT_EQ(tea.productPrice(), "");
  EXPECT_EQ(tea.productQuantity(), 1);

  // Members come out in a fixed order, p_name before p_id, with the group name after the products.
  EXPECT_EQ(ProductItem::convertToJsonString("cart", {tea}),
            R"({"products":[{"p_name":"Tea","p_id":"p1","p_img":"","p_price":"","p_quantity":1,)"
            R"("p_categories":[{"c_id":"c1","c_name":"Drinks"}]}],"p_group":"cart"})");
  EXPECT_EQ(ProductItem::convertToJsonString("", {}), R"({"products":[],"p_group":""})");

  Dictionary data = core::productListEventData("cart", {tea});
  ASSERT_EQ(data.size(), 1u);
  ASSERT_NE(data.find("products"), nullptr);
  EXPECT_EQ(*data.find("products"), Value(ProductItem::convertToJsonString("cart", {tea})))
      << "the document travels as text";
}

// Bytes that are not valid UTF-8, in the group name, a product name or a category name, each come
// out as the same three-byte replacement sequence, and nothing is printed about it.
TEST(ProductItemTest, TextsThatAreNotUtf8AreRepairedSoTheListHasItsJsonForm) {
  testing::internal::CaptureStdout();
  std::string text = ProductItem::convertToJsonString(
      "c\xe9", {ProductItem("p1", "\xff", "", "", 1, {ProductCategory("c", "\xc3")})});
  std::vector<std::string> printed = test::outputLines(testing::internal::GetCapturedStdout());

  EXPECT_EQ(text,
            "{\"products\":[{\"p_name\":\"\xEF\xBF\xBD\",\"p_id\":\"p1\",\"p_img\":\"\","
            "\"p_price\":\"\",\"p_quantity\":1,\"p_categories\":[{\"c_id\":\"c\","
            "\"c_name\":\"\xEF\xBF\xBD\"}]}],\"p_group\":\"c\xEF\xBF\xBD\"}");
  EXPECT_TRUE(printed.empty());
}

TEST(ProductItemTest, TheDictionaryFormHasEveryKeyAndReadsBackToTheSameProduct) {
  ProductItem product("p-9", "Mug", "https://img/mug.png", "12.50", -3,
                      {ProductCategory("c1", "Kitchen"), ProductCategory("c1", "Kitchen")});
  // The last quantity set wins, and negative values are kept with no bound applied.
  product.setQuantity(0);
  product.setQuantity(-3);
  Dictionary form = product.toDictionary();
  EXPECT_EQ(form.find("p_quantity")->int64(), -3);
  EXPECT_EQ(form.find("p_categories")->list()->size(), 2u) << "duplicates kept";
  EXPECT_EQ(ProductItem::fromDictionary(form), product);

  Dictionary bare = ProductItem("p1", "", "").toDictionary();
  // Even a bare product has all six keys, with an empty categories list.
  EXPECT_EQ(bare.size(), 6u);
  ASSERT_NE(bare.find("p_categories"), nullptr);
  EXPECT_EQ(*bare.find("p_categories"), Value(List{}));

  // Through JSON, where the quantity comes back as a number read from JSON.
  Result<Value> parsed = json::read(json::write(Value(form)).value());
  ASSERT_TRUE(parsed.ok());
  EXPECT_EQ(ProductItem::fromDictionary(*parsed.value().dictionary()), product);
}

TEST(ProductItemTest, ReadingBackFallsBackToDefaultsAndDropsWhatHasNoId) {
  // fromList keeps only entries with a non-empty p_id. Missing members fall back to empty text,
  // quantity 1 and no categories.
  std::vector<ProductItem> read = ProductItem::fromList({
      Dictionary{{"p_id", ""}, {"p_name", "A"}},
      Dictionary{{"p_id", "7"}},
      Dictionary{{"p_name", "no id"}},
  });
  ASSERT_EQ(read.size(), 1u);
  EXPECT_EQ(read[0], ProductItem("7", "", "", "", 1, {}));

  struct Case {
    const char* name;
    Dictionary data;
    int64_t quantity;
    std::vector<ProductCategory> categories;
  };
  const Dictionary drinks{{"c_id", "c1"}, {"c_name", "Drinks"}};
  // The quantity is read only from integers, so text or a fractional number falls back to 1. A
  // categories value that is not a list, or a list holding a non-dictionary, yields no categories
  // at all. Dictionaries without a non-empty c_id are dropped one by one, and a name that is not
  // text becomes empty.
  const Case cases[] = {
      {"quantity as text", Dictionary{{"p_quantity", "3"}}, 1, {}},
      {"quantity as a 32-bit integer", Dictionary{{"p_quantity", int32_t{4}}}, 4, {}},
      {"fractional quantity", Dictionary{{"p_quantity", JsonNumber(2.5)}}, 1, {}},
      {"categories as a dictionary", Dictionary{{"p_categories", drinks}}, 1, {}},
      {"categories mixing a text", Dictionary{{"p_categories", List{drinks, "c2"}}}, 1, {}},
      {"categories without ids dropped",
       Dictionary{
           {"p_categories", List{Dictionary{{"c_name", "no id"}}, drinks, Dictionary{{"c_id", ""}},
                                 Dictionary{{"c_id", "c3"}, {"c_name", 3}}}}},
       1,
       {ProductCategory("c1", "Drinks"), ProductCategory("c3", "")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProductItem product = ProductItem::fromDictionary(c.data);
    EXPECT_EQ(product.productQuantity(), c.quantity);
    EXPECT_EQ(product.productCategories(), c.categories);
  }
  EXPECT_TRUE(ProductItem::fromList({}).empty());
  EXPECT_EQ(ProductCategory::fromList({Dictionary{{"c_id", "c1"}}}),
            std::vector<ProductCategory>{ProductCategory("c1", "")});
}

}  // namespace
}  // namespace corvane
