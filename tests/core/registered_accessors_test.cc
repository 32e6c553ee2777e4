// The field accessors that the profile and product classes register with the object runtime,
// sent as a host written against the runtime sends them.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "corvane/product_item.h"
#include "corvane/user_info.h"
#include "platform/runtime/class_table.h"

namespace corvane {
namespace {

using platform::runtime::ClassTable;
using platform::runtime::heldBy;
using platform::runtime::Object;
using platform::runtime::Outcome;
using platform::runtime::RuntimeClass;
using platform::runtime::RuntimeValue;

// A value's kind and, for texts and integers, the value itself, so that a getter giving the right
// number as the wrong kind fails too.
std::string shown(const RuntimeValue& value) {
  // Texts are checked first, then 64-bit integers before 32-bit ones, so a getter that gives the
  // right number in the wrong width shows a different string. Any other kind falls through to its
  // kind name alone, so two values of such a kind compare equal whatever they hold.
  if (const std::string* text = value.text()) return "text \"" + *text + "\"";
  if (std::optional<int64_t> number = value.int64()) {
    return "64-bit integer " + std::to_string(*number);
  }
  if (std::optional<int32_t> number = value.int32()) {
    return "32-bit integer " + std::to_string(*number);
  }
  return platform::runtime::kindName(value.kind());
}

// The runtime value of a field's C++ type, as its getter must give it.
RuntimeValue runtimeValue(const std::string& text) { return RuntimeValue::text(text); }
// Overload resolution on the getter's return type picks the runtime kind, so an int64_t field must
// come back as a 64-bit integer and an int32_t field as a 32-bit one.
RuntimeValue runtimeValue(int64_t number) { return RuntimeValue::int64(number); }
RuntimeValue runtimeValue(int32_t number) { return RuntimeValue::int32(number); }

// A field read through its C++ accessor.
using DirectRead = std::function<RuntimeValue(const std::shared_ptr<Object>&)>;

// T and Field are deduced from the member pointer, so each table row names only the C++ getter.
// The read goes straight to the object behind the runtime handle and never through the runtime's
// registered getter.
template <class T, class Field>
DirectRead direct(Field (T::*get)() const) {
  return [get](const std::shared_ptr<Object>& object) {
    // Unary * binds tighter than .*, so the pointer that heldBy gives is dereferenced first and
    // the getter is then called on that object.
    return runtimeValue((*heldBy<T>(object).*get)());
  };
}

// A failed initialiser records a non-fatal failure with its message and yields nullptr, which the
// caller's ASSERT_NE then turns into a stop for that accessor.
std::shared_ptr<Object> madeObject(const Outcome& made) {
  EXPECT_TRUE(made.ok()) << made.message;
  return made.value.object() ? *made.value.object() : nullptr;
}

// One getter and setter pair, each named by its runtime selector; the setter's trailing colon
// marks its single argument.
struct Accessor {
  const char* getter;
  const char* setter;
  RuntimeValue sent;  // differs from the field's value in a fresh instance
  // The reference value for the check, taken through C++ so that a runtime getter wired to the
  // wrong field shows up.
  DirectRead read;
};

struct ClassCase {
  const char* name;
  // A fresh instance whose fields all hold different values, none of them a value sent below.
  std::function<std::shared_ptr<Object>(const RuntimeClass&)> make;
  std::vector<Accessor> accessors;
};

// For each accessor on a fresh instance, the runtime getter must agree with the C++ field. The
// setter must give null and change the C++ field to the sent value, and the getter must then give
// that value.
TEST(RegisteredAccessorsTest, EveryGetterGivesItsFieldAndEverySetterWritesIt) {
  // The sent values include the extremes of each integer width, empty texts and non-ASCII texts,
  // so any narrowing or re-encoding in a setter or getter changes what is read back.
  const ClassCase classes[] = {
      {"UserInfo",
       [](const RuntimeClass& user) {
         std::vector<RuntimeValue> fields;
         // The initialiser takes nine arguments in its selector's order: five texts, the age as a
         // 32-bit integer, then three more texts.
         for (const char* text : {"u-1", "Ada", "f", "ada@example.com", "+84 90"}) {
           fields.push_back(RuntimeValue::text(text));
         }
         fields.push_back(RuntimeValue::int32(36));
         for (const char* text : {"VN", "Huế", "tok-1"}) fields.push_back(RuntimeValue::text(text));
         return madeObject(user.makeInstance(
             "initWithUserId:name:gender:email:phone:age:country:city:deviceToken:", fields));
       },
       {
           {"userId", "setUserId:", RuntimeValue::text("u-2"), direct(&UserInfo::userId)},
           {"name", "setName:", RuntimeValue::text("Zoë"), direct(&UserInfo::name)},
           {"gender", "setGender:", RuntimeValue::text(""), direct(&UserInfo::gender)},
           {"email", "setEmail:", RuntimeValue::text("Z@example.com"), direct(&UserInfo::email)},
           {"phone", "setPhone:", RuntimeValue::text("+1 555"), direct(&UserInfo::phone)},
           {"age", "setAge:", RuntimeValue::int32(std::numeric_limits<int32_t>::min()),
            direct(&UserInfo::age)},
           {"country", "setCountry:", RuntimeValue::text("FR"), direct(&UserInfo::country)},
           {"city", "setCity:", RuntimeValue::text("Hà Nội"), direct(&UserInfo::city)},
           {"deviceToken", "setDeviceToken:", RuntimeValue::text("tok-2"),
            direct(&UserInfo::deviceToken)},
       }},
      {"ProductCategory",
       [](const RuntimeClass& category) {
         return madeObject(
             category.makeInstance("initWithCategoryId:categoryName:",
                                   {RuntimeValue::text("c-1"), RuntimeValue::text("Drinks")}));
       },
       {
           {"categoryId", "setCategoryId:", RuntimeValue::text("c-2"),
            direct(&ProductCategory::categoryId)},
           {"categoryName", "setCategoryName:", RuntimeValue::text("Thé"),
            direct(&ProductCategory::categoryName)},
       }},
      // A product has no registered initialiser: a runtime caller holds one made in C++.
      {"ProductItem",
       [](const RuntimeClass& product) {
         // Wraps an instance made in C++ as a runtime object of the registered class. Its quantity
         // of 3 differs from what both quantity setters below send.
         return platform::runtime::instanceOf(
             product, std::make_shared<ProductItem>("p-1", "Tea", "tea.png", "2.50", 3));
       },
       {
           {"productName", "setProductName:", RuntimeValue::text("Mug"),
            direct(&ProductItem::productName)},
           {"productId", "setProductId:", RuntimeValue::text(""), direct(&ProductItem::productId)},
           {"productImage", "setProductImage:", RuntimeValue::text("https://img/mug.png"),
            direct(&ProductItem::productImage)},
           {"productPrice", "setProductPrice:", RuntimeValue::text("12,50 €"),
            direct(&ProductItem::productPrice)},
           {"productQuantity",
            "setProductQuantity:", RuntimeValue::int64(std::numeric_limits<int64_t>::max()),
            direct(&ProductItem::productQuantity)},
           {"productQuantity", "setQuantityWithQuantity:", RuntimeValue::int64(-3),
            direct(&ProductItem::productQuantity)},
       }},
  };

  // ASSERT_NE ends the whole test, not just this class, when a name is missing from the class
  // table.
  for (const ClassCase& c : classes) {
    const RuntimeClass* runtimeClass = ClassTable::shared().find(c.name);
    ASSERT_NE(runtimeClass, nullptr) << c.name;
    for (const Accessor& accessor : c.accessors) {
      // The trace names the setter rather than the getter because the productQuantity getter
      // appears in two rows, once for each setter that writes it.
      SCOPED_TRACE(std::string(c.name) + " " + accessor.setter);
      // A fresh instance for each accessor means that a value an earlier setter wrote can never
      // make a later check pass.
      std::shared_ptr<Object> object = c.make(*runtimeClass);
      ASSERT_NE(object, nullptr);

      Outcome before = RuntimeClass::sendToObject(*object, accessor.getter, {});
      ASSERT_TRUE(before.ok()) << before.message;
      // Every field of a fresh instance holds a different value, so this equality holds only when
      // the getter reads its own field.
      EXPECT_EQ(shown(before.value), shown(accessor.read(object)));

      Outcome set = RuntimeClass::sendToObject(*object, accessor.setter, {accessor.sent});
      ASSERT_TRUE(set.ok()) << set.message;
      EXPECT_TRUE(set.value.isNull()) << "a setter gives nothing back";
      // Checked through C++ before the runtime getter, so a setter and getter that agreed on some
      // other storage would still fail here.
      EXPECT_EQ(shown(accessor.read(object)), shown(accessor.sent));
      Outcome after = RuntimeClass::sendToObject(*object, accessor.getter, {});
      ASSERT_TRUE(after.ok()) << after.message;
      EXPECT_EQ(shown(after.value), shown(accessor.sent));
    }
  }
}

}  // namespace
}  // namespace corvane
