/*
 * keyValueList turns a Dictionary into a List of key/value objects, one per entry in insertion
 * order with each value unchanged, and turns an empty dictionary into an empty list.
 */
#include "core/events/key_value_list.h"

#include <gtest/gtest.h>

#include "base/json.h"

namespace corvane::core {
namespace {

TEST(KeyValueList, OneElementPerEntryWithValuesUnchanged) {
  Dictionary dictionary{{"screen_name", "Home"},
                        {"nested", Dictionary{{"a", 1}}},
                        {"list", List{true, nullptr}},
                        {"n", 2.5}};
  EXPECT_EQ(json::write(Value(keyValueList(dictionary))).value(),
            R"([{"key":"screen_name","value":"Home"},{"key":"nested","value":{"a":1}},)"
            R"({"key":"list","value":[true,null]},{"key":"n","value":2.5}])");
  EXPECT_TRUE(keyValueList(Dictionary()).empty());
}

}  // namespace
}  // namespace corvane::core
