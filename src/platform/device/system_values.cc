/*
 * Serves a known value through the sysctl length-query and copy protocol.
 */
#include "platform/device/system_values.h"

#include <algorithm>
#include <cerrno>

namespace corvane::platform {

int answerSysctl(std::span<const std::uint8_t> value, std::uint8_t* buffer, std::size_t* length) {
  if (length == nullptr) {
    errno = EINVAL;
    return -1;
  }
  if (buffer == nullptr) {
    *length = value.size();
    return 0;
  }
  // A short buffer fails with ENOMEM and leaves *length unchanged.
  if (*length < value.size()) {
    errno = ENOMEM;
    return -1;
  }
  std::copy(value.begin(), value.end(), buffer);
  *length = value.size();
  return 0;
}

}  // namespace corvane::platform
