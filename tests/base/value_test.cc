/*
 * Tests Value's typed readers and its description, then Dictionary, an ordered keyed store. Its
 * keys match by canonical equivalence, set replaces a value in place, erase keeps the order of the
 * rest, merged overwrites the receiver and equality ignores order. Keys must behave the same at
 * sizes on either side of the switch from scanning to an index, and many non-ASCII keys must be
 * set within a time bound. Values nested very deep are copied, compared, described and destroyed
 * without failing.
 */
#include "corvane/value.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <iterator>
#include <string>
#include <utility>

#include "support/nested_value.h"
#include "support/time_bound.h"

namespace corvane {
namespace {

TEST(Value, ReadersTakeOnlyTheirOwnKind) {
  Value text = "true";
  EXPECT_FALSE(text.boolean().has_value());
  EXPECT_FALSE(text.int64().has_value());
  Value flag = true;
  EXPECT_FALSE(flag.int64().has_value());
  EXPECT_EQ(flag.text(), nullptr);
  Value whole = 3.0;
  // Readers never convert between kinds, so a whole double does not read as an integer.
  EXPECT_FALSE(whole.int64().has_value()) << "a host double is not an integer";
  EXPECT_EQ(Value(int32_t{5}).int64(), 5);
  // 2 to the 40th does not fit int32 and gives nullopt rather than a truncated value.
  EXPECT_EQ(Value(int64_t{1} << 40).int32(), std::nullopt);
  // A float widens to real.
  EXPECT_EQ(Value(1.5f).real(), 1.5);
}

TEST(Value, DescriptionIsTheStandardTextForm) {
  EXPECT_EQ(Value("plain").description(), "plain");
  EXPECT_EQ(Value(42).description(), "42");
  EXPECT_EQ(Value(0.5).description(), "0.5");
  EXPECT_EQ(Value().description(), "<null>");
  EXPECT_EQ(Value(Dictionary{}).description(), "[:]");
  EXPECT_EQ(Value(Dictionary{{"a", 1}, {"b", List{"x", false}}}).description(),
            R"(["a": 1, "b": ["x", false]])");
}

TEST(Dictionary, SetKeepsPlaceAndCanonicallyEquivalentKeysAreOneKey) {
  Dictionary dictionary{{"caf\xC3\xA9", 1}, {"b", 2}};
  // The decomposed key replaces the value of the precomposed entry, keeping that entry's spelling
  // and position.
  dictionary.set("cafe\xCC\x81", 3);
  ASSERT_EQ(dictionary.size(), 2u);
  EXPECT_EQ(dictionary.begin()->value.int64(), 3);
  EXPECT_EQ(dictionary.begin()->key, "caf\xC3\xA9");
  EXPECT_TRUE(dictionary.erase("cafe\xCC\x81"));
  EXPECT_FALSE(dictionary.contains("caf\xC3\xA9"));
}

TEST(Dictionary, MergedLetsTheOtherDictionaryWin) {
  Dictionary receiver{{"a", 1}, {"b", 2}};
  // merged changes the receiver: the existing "b" is overwritten in place and the new "c" goes at
  // the end.
  receiver.merged(Dictionary{{"b", 3}, {"c", 4}});
  EXPECT_EQ(receiver, (Dictionary{{"a", 1}, {"b", 3}, {"c", 4}}));
  EXPECT_EQ(Value(receiver).description(), R"(["a": 1, "b": 3, "c": 4])");

  Dictionary unchanged = receiver;
  receiver.merged(Dictionary{});
  EXPECT_EQ(receiver, unchanged);
}

TEST(Dictionary, ErasingKeepsTheOrderAndEveryOtherKeyFindable) {
  Dictionary dictionary{{"a", 1}, {"\xC3\xA9", 2}, {"c", 3}, {"d", 4}};
  EXPECT_TRUE(dictionary.erase("e\xCC\x81"));
  // The key is already gone, so the second erase reports false.
  EXPECT_FALSE(dictionary.erase("e\xCC\x81"));
  dictionary.set("a", 10);
  // "a" is replaced in place, while the erased key comes back at the end, as the entries below
  // show.
  dictionary.set("\xC3\xA9", 20);
  std::vector<std::pair<std::string, Value>> entries;
  for (const Dictionary::Entry& entry : dictionary) entries.emplace_back(entry.key, entry.value);
  EXPECT_EQ(entries, (std::vector<std::pair<std::string, Value>>{
                         {"a", 10}, {"c", 3}, {"d", 4}, {"\xC3\xA9", 20}}));
  EXPECT_EQ(dictionary.find("d")->int64(), 4);
  EXPECT_EQ(dictionary, (Dictionary{{"\xC3\xA9", 20}, {"d", 4}, {"c", 3}, {"a", 10}}))
      << "equality does not depend on the order";
  EXPECT_NE(dictionary, (Dictionary{{"\xC3\xA9", 20}, {"d", 4}, {"c", 3}, {"b", 10}}));
}

// Small dictionaries are scanned and larger ones indexed: the keys behave alike on both sides of
// the change, and across it as keys are added and erased.
TEST(Dictionary, KeysBehaveAlikeWhateverTheSize) {
  // Size 1 still sets two keys, so the expected size is max(size, 2).
  for (size_t size : {1, 7, 8, 9, 30}) {
    SCOPED_TRACE(size);
    Dictionary dictionary;
    dictionary.set("caf\xC3\xA9", -1);
    dictionary.set("\xE2\x84\xAA", -2);  // KELVIN SIGN, canonically the letter K
    for (size_t i = 2; i < size; ++i) dictionary.set("key" + std::to_string(i), int64_t(i));
    // Both keys match existing entries by equivalence, so they replace values and add no entries.
    dictionary.set("cafe\xCC\x81", -10);
    dictionary.set("K", -20);
    ASSERT_EQ(dictionary.size(), std::max<size_t>(size, 2));
    EXPECT_EQ(dictionary.find("caf\xC3\xA9")->int64(), -10);
    EXPECT_EQ(dictionary.find("\xE2\x84\xAA")->int64(), -20);
    EXPECT_EQ(dictionary.begin()->key, "caf\xC3\xA9");
    for (size_t i = 2; i < size; ++i) {
      ASSERT_NE(dictionary.find("key" + std::to_string(i)), nullptr) << i;
      EXPECT_EQ(dictionary.find("key" + std::to_string(i))->int64(), int64_t(i));
    }
    EXPECT_EQ(dictionary.find("key0"), nullptr);

    EXPECT_TRUE(dictionary.erase("cafe\xCC\x81"));
    EXPECT_FALSE(dictionary.contains("caf\xC3\xA9"));
    EXPECT_EQ(dictionary.find("K")->int64(), -20);
    dictionary.set("caf\xC3\xA9", 5);
    // A key set again after it was erased goes to the end.
    EXPECT_EQ(std::prev(dictionary.end())->key, "caf\xC3\xA9");
    Dictionary copy = dictionary;
    EXPECT_EQ(copy, dictionary);
    // The copy finds keys by equivalence on its own.
    EXPECT_EQ(copy.find("cafe\xCC\x81")->int64(), 5);
  }
}

TEST(Dictionary, ThousandsOfNonAsciiKeysAreSetInNearLinearTime) {
  constexpr int kKeys = 5000;
  // Every key is first set precomposed, then set again decomposed with a negated value, so the
  // last entry holds -4999, which is 1 - kKeys.
  auto keyOf = [](int i) { return "cl\xC3\xA9-" + std::to_string(i); };
  auto start = std::chrono::steady_clock::now();
  Dictionary dictionary;
  for (int i = 0; i < kKeys; ++i) dictionary.set(keyOf(i), i);
  for (int i = 0; i < kKeys; ++i) dictionary.set("cle\xCC\x81-" + std::to_string(i), -i);
  Dictionary copy = dictionary;
  bool equal = copy == dictionary;
  // A generous bound: scanning every earlier key took several seconds here.
  EXPECT_LT(std::chrono::steady_clock::now() - start, test::kNearLinearTimeBound);
  EXPECT_TRUE(equal);
  ASSERT_EQ(dictionary.size(), static_cast<size_t>(kKeys));
  EXPECT_EQ(dictionary.begin()->key, keyOf(0));
  EXPECT_EQ((dictionary.end() - 1)->value.int64(), 1 - kKeys);
}

// Walks to the leaf by following the first list element or the first dictionary entry, in a loop
// rather than by recursion.
Value& innermost(Value& value) {
  Value* inner = &value;
  while (true) {
    if (List* list = inner->list()) {
      inner = &list->front();
    } else if (Dictionary* dictionary = inner->dictionary()) {
      inner = &dictionary->begin()->value;
    } else {
      return *inner;
    }
  }
}

TEST(Value, DeeplyNestedValuesAreCopiedComparedDescribedAndDestroyed) {
  constexpr size_t kDepth = test::kStackExhaustingDepth;
  for (bool dictionaries : {false, true}) {
    SCOPED_TRACE(dictionaries ? "dictionaries" : "lists");
    Value deep = test::nestedValue(kDepth, dictionaries, "leaf");
    Value copy = deep;
    EXPECT_TRUE(copy == deep);
    EXPECT_TRUE(deep == copy) << "the copy's own key index finds every key";
    std::string description = copy.description();
    std::string opening = dictionaries ? "[\"k\": " : "[";
    // Each level adds its opening and one closing "]", and the quoted leaf adds 6. For lists that
    // is 2 per level plus 6.
    EXPECT_EQ(description.size(), kDepth * (opening.size() + 1) + 6);
    // The quoted leaf begins right after all the openings.
    EXPECT_EQ(description.find("\"leaf\""), kDepth * opening.size());

    innermost(copy) = "changed";
    EXPECT_FALSE(copy == deep);
    // The deep tree that deep held is destroyed here and must not fail.
    deep = std::move(copy);  // destroys the tree it held
    EXPECT_EQ(innermost(deep), Value("changed"));
  }
}

}  // namespace
}  // namespace corvane
