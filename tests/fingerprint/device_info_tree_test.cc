/*
 * Tests that CompoundTreeBuilder builds a fixed device-information tree of three sections from the
 * fake platform's system values and device answers. Each test compares a whole tree against
 * expectedTree, with single leaves edited by position. Each system value is faked by name, with
 * separate results for its length query and its copy, so either read can be made to fail. Text
 * leaves read from system values keep their terminating NUL. The device answers set on deviceFake
 * show how the model, screen size, processor count and vendor identifier are formatted.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fingerprint/fingerprints/compound_tree_builder.h"
#include "fingerprint/fingerprints/device_info_tree_provider.h"
#include "support/fake_platform.h"

namespace corvane::fingerprint {
namespace {

using Name = test::FakeSystemValues::Name;

// Appends one NUL because the text leaves keep the terminator of the text read; "Darwin" becomes
// seven characters, which the first test checks.
std::string nulEnded(std::string_view text) { return std::string(text) + '\0'; }

// The tree the fake platform's device gives, leaf by leaf.
DeviceInfoItem expectedTree() {
  // The display resolution is written as width x height with one decimal each, and physical memory
  // and processor count as plain integers.
  return categoryItem(
      "Device Fingerprint",
      {categoryItem("Hardware",
                    {infoItem("Device type", "iPhone"), infoItem("Device model", nulEnded("D79AP")),
                     infoItem("Display resolution", "390.0x844.0"),
                     infoItem("Physical memory", "6151585792"), infoItem("Processor count", "6")}),
       categoryItem(
           "Operating System",
           {infoItem("OS release", nulEnded("22.1.0")), infoItem("OS type", nulEnded("Darwin")),
            infoItem("OS version", nulEnded("20B92")),
            infoItem("Kernel version",
                     nulEnded("Darwin Kernel Version 22.1.0: Sun Oct  9 20:19:12 PDT 2022"))}),
       categoryItem("Identifiers",
                    {infoItem("Vendor identifier", "6F9619FF-8B86-4D01-B42D-00C04FC964FF")})});
}

// Replaces the value of a section's leaf, both by position.
void setLeaf(DeviceInfoItem& tree, size_t sectionIndex, size_t leafIndex, std::string value) {
  (*(*tree.children)[sectionIndex].children)[leafIndex].value =
      DeviceInfoValueType::info(std::move(value));
}

class DeviceInfoTreeTest : public testing::Test {
 protected:
  // Each build uses a default configuration; the last test shows that a different configuration
  // gives the same tree.
  DeviceInfoItem build() { return CompoundTreeBuilder().buildTree(ConfigurationHVX{}); }
  // Returns a reference into the fake's answers, so a change made through it affects every later
  // build until it is restored.
  test::FakeSystemValues::Answer& answer(Name name) {
    return platform_.systemValuesFake.answers[name];
  }

  test::FakePlatform platform_;
};

TEST_F(DeviceInfoTreeTest, ThreeSectionsWithTheirLeavesInOrder) {
  DeviceInfoItem tree = build();
  EXPECT_EQ(tree, expectedTree());
  // Spelled out as well, so that a wrong expectation above cannot hide a wrong shape.
  ASSERT_EQ(tree.children->size(), 3u);
  EXPECT_EQ((*tree.children)[0].children->size(), 5u);
  EXPECT_EQ((*tree.children)[1].children->size(), 4u);
  EXPECT_EQ((*tree.children)[2].children->size(), 1u);
  // Seven is the six letters of Darwin plus the NUL that is kept.
  EXPECT_EQ(tree.child("Operating System")->child("OS type")->value.infoText()->size(), 7u);
}

TEST_F(DeviceInfoTreeTest, AFailedReadGivesUndefinedForThatLeafOnly) {
  struct Case {
    Name name;
    size_t section;
    size_t leaf;
  };
  // Each name is paired with the section and leaf it feeds, so a failed read of that name must
  // turn only that leaf into "Undefined".
  for (const Case& c : {Case{{6, 2}, 0, 1}, Case{{6, 24}, 0, 3}, Case{{1, 2}, 1, 0},
                        Case{{1, 1}, 1, 1}, Case{{1, 65}, 1, 2}, Case{{1, 4}, 1, 3}}) {
    for (bool failLengthQuery : {true, false}) {
      SCOPED_TRACE(testing::Message() << c.name.first << "." << c.name.second
                                      << (failLengthQuery ? " length query" : " copy"));
      // The answer is saved and restored around the case, so the next iteration starts again from
      // the default fake values.
      test::FakeSystemValues::Answer saved = answer(c.name);
      (failLengthQuery ? answer(c.name).lengthQueryResult : answer(c.name).copyResult) = -1;
      DeviceInfoItem expected = expectedTree();
      setLeaf(expected, c.section, c.leaf, "Undefined");
      EXPECT_EQ(build(), expected);
      answer(c.name) = saved;
    }
  }
}

// Text containing bytes outside ASCII makes the OS type leaf "Undefined". An empty value gives an
// empty device model and a physical memory of "0", both without a NUL.
TEST_F(DeviceInfoTreeTest, OddSystemValues) {
  platform_.systemValuesFake.setText({1, 1}, "Dar\xc3\xa9win");
  answer({6, 2}).bytes.clear();
  answer({6, 24}).bytes.clear();
  DeviceInfoItem expected = expectedTree();
  setLeaf(expected, 1, 1, "Undefined");
  setLeaf(expected, 0, 1, "");
  setLeaf(expected, 0, 3, "0");
  EXPECT_EQ(build(), expected);
}

TEST_F(DeviceInfoTreeTest, DeviceAnswers) {
  platform_.deviceFake.modelName = "iPad";
  // A negative width and height appear as their absolute values, and the whole number 2160 is
  // still written with one decimal.
  platform_.deviceFake.screen = {0, 0, -1620.5, -2160};
  platform_.deviceFake.processors = 12;
  // With no vendor identifier, the leaf reads "No identifier" instead of being left out.
  platform_.deviceFake.vendorIdentifier.reset();
  DeviceInfoItem expected = expectedTree();
  setLeaf(expected, 0, 0, "iPad");
  setLeaf(expected, 0, 2, "1620.5x2160.0");
  setLeaf(expected, 0, 4, "12");
  setLeaf(expected, 2, 0, "No identifier");
  EXPECT_EQ(build(), expected);
}

// A fingerprint function that returns "c" for any input, used only to make the configuration
// differ from the default.
class ConstantFunction : public FingerprintFunction {
 public:
  std::string fingerprint(std::span<const std::uint8_t>) override { return "c"; }
};

TEST_F(DeviceInfoTreeTest, TheConfigurationChangesNothing) {
  ConfigurationHVX custom{HalvexVersion::kV1,
                          FingerprintAlgorithm::custom(std::make_shared<ConstantFunction>())};
  EXPECT_EQ(CompoundTreeBuilder().buildTree(custom), build());
}

}  // namespace
}  // namespace corvane::fingerprint
