/*
 * Exercises the Linux sysctl emulation, which takes two-number names. Each name is read in the
 * usual two steps, and the bytes are compared with what uname, sysconf or a known text gives. Text
 * values carry their terminating NUL, numbers come in the processor's own byte order, and failures
 * return non-zero with the errno the tests check.
 */
#include <gtest/gtest.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "platform/device/system_values.h"

namespace corvane::platform {
namespace {

// The value under the vector, read with the usual length query and copy; absent when a call fails.
std::optional<std::vector<std::uint8_t>> readValue(std::array<int, 2> name) {
  size_t length = 0;
  // The first call, with a null buffer, only reports the needed length. The second fills a buffer
  // of that size, and resize keeps just the bytes it reports writing.
  if (linuxSystemValues().sysctl(name, nullptr, &length) != 0) return std::nullopt;
  std::vector<std::uint8_t> buffer(length);
  if (linuxSystemValues().sysctl(name, buffer.data(), &length) != 0) return std::nullopt;
  buffer.resize(length);
  return buffer;
}

// Expected bytes for a text value are the text followed by one zero byte, so the comparison also
// checks the terminator.
std::vector<std::uint8_t> withNul(std::string_view text) {
  std::vector<std::uint8_t> bytes(text.begin(), text.end());
  bytes.push_back(0);
  return bytes;
}

TEST(LinuxSystemValues, KernelTextsAreTheKernelsOwnWithTheirNul) {
  utsname names{};
  ASSERT_EQ(uname(&names), 0);
  struct Case {
    std::array<int, 2> name;
    const char* expected;
  };
  for (const Case& c : {Case{{1, 1}, names.sysname}, Case{{1, 2}, names.release},
                        Case{{1, 65}, names.version}, Case{{6, 1}, names.machine}}) {
    EXPECT_EQ(readValue(c.name), withNul(c.expected)) << c.name[0] << "." << c.name[1];
  }
  std::optional<std::vector<std::uint8_t>> banner = readValue({1, 4});
  ASSERT_TRUE(banner.has_value());
  EXPECT_EQ(banner->back(), 0);
  // "Linux version " is 14 bytes, so only the banner's first 14 bytes are compared.
  EXPECT_EQ(std::string(banner->begin(), banner->begin() + 14), "Linux version ");
}

TEST(LinuxSystemValues, NumbersInTheProcessorsByteOrder) {
  std::optional<std::vector<std::uint8_t>> memory = readValue({6, 24});
  ASSERT_TRUE(memory.has_value());
  ASSERT_EQ(memory->size(), 8u);
  int64_t bytes = 0;
  // memcpy reads the 8 bytes in the processor's own order, and the expected total is the page
  // count times the page size.
  std::memcpy(&bytes, memory->data(), 8);
  EXPECT_EQ(bytes, static_cast<int64_t>(sysconf(_SC_PHYS_PAGES)) * sysconf(_SC_PAGE_SIZE));

  std::optional<std::vector<std::uint8_t>> processors = readValue({6, 3});
  ASSERT_TRUE(processors.has_value());
  ASSERT_EQ(processors->size(), 4u);
  int32_t count = 0;
  std::memcpy(&count, processors->data(), 4);
  EXPECT_EQ(count, sysconf(_SC_NPROCESSORS_CONF));
}

TEST(LinuxSystemValues, MachineModelIsTheFirmwaresWhereItHasOne) {
  std::optional<std::vector<std::uint8_t>> model = readValue({6, 2});
  // The read fails on machines whose firmware gives no product name, so the test skips there
  // instead of failing.
  if (!model) GTEST_SKIP() << "this machine's firmware names no product";
  ASSERT_GE(model->size(), 2u);
  EXPECT_EQ(model->back(), 0);
  EXPECT_NE(model->front(), 0);
}

TEST(LinuxSystemValues, FailuresReturnNonZero) {
  size_t length = 0;
  std::array<int, 2> unknown{6, 999};
  errno = 0;
  EXPECT_EQ(linuxSystemValues().sysctl(unknown, nullptr, &length), -1);
  EXPECT_EQ(errno, ENOENT);
  std::array<int, 3> tooLong{1, 1, 1};
  EXPECT_NE(linuxSystemValues().sysctl(tooLong, nullptr, &length), 0);

  std::array<int, 2> osType{1, 1};
  ASSERT_EQ(linuxSystemValues().sysctl(osType, nullptr, &length), 0);
  // The buffer is one byte short of the reported length, for example 5 bytes for "Linux" plus its
  // NUL, and the call must refuse it rather than truncate.
  std::vector<std::uint8_t> small(length - 1);
  length = small.size();
  EXPECT_EQ(linuxSystemValues().sysctl(osType, small.data(), &length), -1);
  EXPECT_EQ(errno, ENOMEM);
}

}  // namespace
}  // namespace corvane::platform
