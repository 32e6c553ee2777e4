/*
 * Checks that a Size's description, and its stream output, write each side as the shortest decimal
 * that reads back to the same double, giving whole numbers a ".0", with the two sides joined by
 * "x".
 */
#include <gtest/gtest.h>

#include <sstream>

#include "corvane/size.h"

namespace corvane {
namespace {

TEST(Size, DescriptionIsTheShortestRoundTripDecimalOfEachSide) {
  struct Case {
    Size size;
    const char* expected;
  };
  for (const Case& c : {
           Case{{390, 844}, "390.0x844.0"},
           Case{{0.5, 1}, "0.5x1.0"},
           Case{{0, 0}, "0.0x0.0"},
           Case{{0.1, 2532.25}, "0.1x2532.25"},
           Case{{1.0 / 3, -7}, "0.3333333333333333x-7.0"},
       }) {
    EXPECT_EQ(c.size.description(), c.expected);
  }
  std::ostringstream stream;
  stream << Size{1170, 2532};
  EXPECT_EQ(stream.str(), "1170.0x2532.0");
}

}  // namespace
}  // namespace corvane
