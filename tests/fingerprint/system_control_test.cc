/*
 * Tests DataConvertible's conversion of raw system-value bytes into text and into a 64-bit number.
 * It then tests SystemControl's reads over the fake platform's system values, whose answers are
 * keyed by an int pair and can be set to fail either the length query or the copy. A failure at
 * either step gives an error in SystemControl::kErrorDomain whose code is that step's return
 * value.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fingerprint/system_control/data_convertible.h"
#include "fingerprint/system_control/system_control.h"
#include "support/fake_platform.h"

namespace corvane::fingerprint {
namespace {

using Bytes = std::vector<std::uint8_t>;

// NUL, tab and DEL pass through unchanged. Any byte above 0x7F turns the whole value into
// "Undefined", so nothing is partly decoded.
TEST(DataConvertible, TextKeepsEveryAsciiByteAndRefusesTheRest) {
  struct Case {
    Bytes bytes;
    std::string expected;
  };
  for (const Case& c : {
           Case{{}, ""}, Case{{'D', 'a', 'r', 'w', 'i', 'n', 0}, std::string("Darwin\0", 7)},
           Case{{'a', 0, '\t', 0x7F}, std::string("a\0\t\x7f", 4)},
           Case{{'a', 0x80, 0}, "Undefined"},
           Case{{0xC3, 0xA9, 0}, "Undefined"},  // é in UTF-8 is still not ASCII
       }) {
    EXPECT_EQ(DataConvertible<std::string>::from(c.bytes), c.expected);
  }
}

// The first byte is the least significant. {0,0,0,0x80,1} gives 0x80<<24 + 1<<32 = 2147483648 +
// 4294967296 = 6442450944. Eight 0xFF bytes read as two's complement, giving -1, and no bytes at
// all give 0.
TEST(DataConvertible, NumberIsLittleEndianFromTheFirstEightBytes) {
  struct Case {
    Bytes bytes;
    std::int64_t expected;
  };
  for (const Case& c : {
           Case{{}, 0}, Case{{0x00, 0x00, 0x00, 0x80, 0x01, 0, 0, 0}, 6'442'450'944},
           Case{{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, -1},
           Case{{1, 0, 0, 0, 0, 0, 0, 0, 0xFF}, 1},  // bytes past the eighth do not count
           Case{{0x34, 0x12}, 0x1234},               // a short value is its low-order bytes
       }) {
    EXPECT_EQ(DataConvertible<std::int64_t>::from(c.bytes), c.expected);
  }
}

class SystemControlTest : public testing::Test {
 protected:
  // operator[] creates a default answer for a name not yet in the map, so the test can set fields
  // on it right away.
  test::FakeSystemValues::Answer& answer(std::pair<int, int> name) {
    return platform_.systemValuesFake.answers[name];
  }
  test::FakePlatform platform_;
  SystemControl systemControl_;
};

// The text keeps its trailing NUL, which makes it 7 bytes long rather than 6.
TEST_F(SystemControlTest, ReadsTextWithItsNulAndNumbers) {
  Result<std::string> osType =
      systemControl_.getSystemValue<std::string>(SystemControlFlag::kKernOstype);
  ASSERT_TRUE(osType.ok());
  EXPECT_EQ(osType.value(), std::string("Darwin\0", 7));
  EXPECT_EQ(osType.value().size(), 7u);

  Result<std::int64_t> memory =
      systemControl_.getSystemValue<std::int64_t>(SystemControlFlag::kHwMemsize);
  ASSERT_TRUE(memory.ok());
  EXPECT_EQ(memory.value(), 6'151'585'792);
}

// A length query returning -1 makes the read fail with code -1. A copy returning 12 makes it fail
// with code 12. The kHwMachine read also fails with -1 under the fake's default answers.
TEST_F(SystemControlTest, EitherCallFailingEndsTheReadWithItsReturnValue) {
  answer({1, 2}).lengthQueryResult = -1;
  Result<std::string> release =
      systemControl_.getSystemValue<std::string>(SystemControlFlag::kKernOsrelease);
  ASSERT_FALSE(release.ok());
  EXPECT_EQ(release.error().domain(), SystemControl::kErrorDomain);
  EXPECT_EQ(release.error().code(), -1);

  answer({1, 1}).copyResult = 12;
  Result<std::string> type =
      systemControl_.getSystemValue<std::string>(SystemControlFlag::kKernOstype);
  ASSERT_FALSE(type.ok());
  EXPECT_EQ(type.error().code(), 12);

  Result<std::string> unknown =
      systemControl_.getSystemValue<std::string>(SystemControlFlag::kHwMachine);
  ASSERT_FALSE(unknown.ok());
  EXPECT_EQ(unknown.error().code(), -1);
}

// Zero bytes read as "" for text and as 0 for a number, not as an error.
TEST_F(SystemControlTest, ZeroLengthValuesAreEmpty) {
  answer({1, 1}).bytes.clear();
  answer({6, 24}).bytes.clear();
  EXPECT_EQ(systemControl_.getSystemValue<std::string>(SystemControlFlag::kKernOstype).value(), "");
  EXPECT_EQ(systemControl_.getSystemValue<std::int64_t>(SystemControlFlag::kHwMemsize).value(), 0);
}

}  // namespace
}  // namespace corvane::fingerprint
