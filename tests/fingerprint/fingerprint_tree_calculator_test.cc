/*
 * Checks that the tree calculator gives each leaf the hash of its value bytes and each category
 * the hash of its children's fingerprint texts, joined in order. Expected values are built by hand
 * with sha256Hex and compared with allFingerprints, which lists nodes in pre-order (root, one, a,
 * b, two, c). FixedFunction records every byte sequence it is given, so a test can see what an
 * inner node hashed. sha256Tree hashes through the fixture's FakePlatform, so a test can make
 * SHA-256 unavailable by switching that fake.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fingerprint/fingerprints/device_info_tree_provider.h"
#include "fingerprint/fingerprints/fingerprint_tree_calculator.h"
#include "fingerprint/hashing/sha256_hashing_function.h"
#include "support/fake_platform.h"
#include "support/fingerprint_support.h"

namespace corvane::fingerprint {
namespace {

using test::allFingerprints;
using test::sha256Hex;

// A small tree with a NUL-ended value, an empty value and a non-ASCII value.
DeviceInfoItem sampleTree() {
  // Gives six nodes: root holds one (leaves a and b) and two (leaf c). The explicit length of 7
  // keeps the trailing NUL in a's value.
  return categoryItem(
      "root", {categoryItem("one", {infoItem("a", std::string("Darwin\0", 7)), infoItem("b", "")}),
               categoryItem("two", {infoItem("c", "caf\xc3\xa9")})});
}

// Returns a fixed text whatever it is given, and counts its calls.
class FixedFunction : public FingerprintFunction {
 public:
  explicit FixedFunction(std::string text) : text_(std::move(text)) {}
  // Stores a copy of each input in call order, so the last entry is the input of the last node
  // hashed.
  std::string fingerprint(std::span<const std::uint8_t> data) override {
    inputs.emplace_back(data.begin(), data.end());
    return text_;
  }
  std::vector<std::string> inputs;

 private:
  std::string text_;
};

class FingerprintTreeCalculatorTest : public testing::Test {
 protected:
  // Builds a fresh hashing function and calculator on each call, so no state carries over between
  // trees.
  FingerprintTree sha256Tree(const DeviceInfoItem& item) {
    SHA256HashingFunction function;
    return FingerprintTreeCalculator().calculateFingerprints(item, function);
  }

  test::FakePlatform platform_;
};

// The expected values are built bottom up: each leaf hashes its own bytes, and each category
// hashes its children's hex texts joined together.
TEST_F(FingerprintTreeCalculatorTest, HashesLeafValuesThenChildFingerprintsInOrder) {
  std::string a = sha256Hex(std::string_view("Darwin\0", 7));
  std::string b = sha256Hex("");
  std::string c = sha256Hex("");  // a value outside ASCII is hashed as no bytes
  std::string one = sha256Hex(a + b);
  std::string two = sha256Hex(c);
  std::string root = sha256Hex(one + two);

  FingerprintTree tree = sha256Tree(sampleTree());
  // Pre-order: a parent comes before its children, and siblings keep their input order.
  EXPECT_EQ(allFingerprints(tree), (std::vector<std::string>{root, one, a, b, two, c}));
  EXPECT_EQ(tree.info(), sampleTree());
  EXPECT_EQ(tree.child("one")->info(), (*sampleTree().children)[0]);
  // A leaf has no children list at all (nullopt), which is not the same as an empty list.
  EXPECT_FALSE(tree.child("one")->child("a")->children().has_value());
  // Asking for a label with no match gives nullptr rather than throwing.
  EXPECT_EQ(tree.child("three"), nullptr);
}

TEST_F(FingerprintTreeCalculatorTest, TheNulIsPartOfTheValue) {
  // Drops only the NUL from leaf a. In pre-order that changes a and both of its ancestors, at
  // indices 0 to 2, and leaves b, two and c at indices 3 to 5 as they were.
  DeviceInfoItem trimmed = sampleTree();
  (*(*trimmed.children)[0].children)[0].value = DeviceInfoValueType::info("Darwin");
  std::vector<std::string> with = allFingerprints(sha256Tree(sampleTree()));
  std::vector<std::string> without = allFingerprints(sha256Tree(trimmed));
  for (size_t changed : {0, 1, 2}) EXPECT_NE(with[changed], without[changed]);  // root, one, a
  for (size_t same : {3, 4, 5}) EXPECT_EQ(with[same], without[same]);
}

// Renaming nodes leaves every fingerprint the same, so labels are not part of the hashed bytes.
// Swapping a and b changes the concatenation that one hashes, so one and root change, while two at
// index 4 does not.
TEST_F(FingerprintTreeCalculatorTest, LabelsNeverCountButOrderDoes) {
  DeviceInfoItem relabelled = sampleTree();
  relabelled.label = "other root";
  (*relabelled.children)[0].label = "other section";
  (*(*relabelled.children)[0].children)[1].label = "other leaf";
  EXPECT_EQ(allFingerprints(sha256Tree(relabelled)), allFingerprints(sha256Tree(sampleTree())));

  DeviceInfoItem swapped = sampleTree();
  std::vector<DeviceInfoItem>& leaves = *(*swapped.children)[0].children;
  std::swap(leaves[0], leaves[1]);
  std::vector<std::string> original = allFingerprints(sha256Tree(sampleTree()));
  std::vector<std::string> reordered = allFingerprints(sha256Tree(swapped));
  EXPECT_NE(reordered[0], original[0]);
  EXPECT_NE(reordered[1], original[1]);
  EXPECT_EQ(reordered[4], original[4]) << "the other section keeps its fingerprint";
}

// A category with an empty list hashes an empty concatenation, which is sha256 of no bytes. A
// category with no list at all gets the same fingerprint but keeps its children as nullopt.
TEST_F(FingerprintTreeCalculatorTest, AnEmptyChildrenListIsHashedFromNoBytes) {
  DeviceInfoItem empty = categoryItem("empty", {});
  FingerprintTree tree = sha256Tree(empty);
  ASSERT_TRUE(tree.children().has_value());
  EXPECT_TRUE(tree.children()->empty());
  EXPECT_EQ(tree.fingerprint(), sha256Hex(""));
  DeviceInfoItem bareCategory{"bare", DeviceInfoValueType::category(), std::nullopt};
  EXPECT_EQ(sha256Tree(bareCategory).fingerprint(), sha256Hex(""));
  EXPECT_FALSE(sha256Tree(bareCategory).children().has_value());
}

// The function's text is used as is at every node, except that a text outside ASCII ("été" in
// UTF-8) becomes an empty fingerprint. Each of the six nodes gets that same result.
TEST_F(FingerprintTreeCalculatorTest, CustomFunctionTexts) {
  struct Case {
    std::string text;
    std::string fingerprint;
  };
  for (const Case& c : {Case{"f", "f"}, Case{"", ""}, Case{"\xc3\xa9t\xc3\xa9", ""}}) {
    FixedFunction function(c.text);
    FingerprintTree tree =
        FingerprintTreeCalculator().calculateFingerprints(sampleTree(), function);
    EXPECT_EQ(allFingerprints(tree), std::vector<std::string>(6, c.fingerprint)) << c.text;
    // Each inner node hashes its children's fingerprints, whatever they are.
    EXPECT_EQ(function.inputs.back(), c.fingerprint + c.fingerprint);
  }
}

// With SHA-256 reported unavailable, every one of the six nodes gets the text "not_support" in
// place of a hash.
TEST_F(FingerprintTreeCalculatorTest, WithoutSha256EveryNodeIsNotSupported) {
  platform_.sha256Fake.available = false;
  EXPECT_EQ(allFingerprints(sha256Tree(sampleTree())), std::vector<std::string>(6, "not_support"));
}

}  // namespace
}  // namespace corvane::fingerprint
