/*
 * Reads a system value in two system-control calls, one that asks for its length and one that
 * fills a buffer of that length, then converts the bytes to the requested type with
 * DataConvertible. A nonzero return from either call becomes an error in SystemControl's domain.
 */
#include "fingerprint/system_control/system_control.h"

#include <algorithm>

#include "fingerprint/system_control/data_convertible.h"
#include "platform/device/system_values.h"
#include "platform/platform.h"

namespace corvane::fingerprint {
namespace {

// The error's code and its message both carry the call's return value; for example, -1 gives the
// message "genericError(-1)".
Error genericError(int returnValue) {
  return Error(SystemControl::kErrorDomain, returnValue,
               "genericError(" + std::to_string(returnValue) + ")");
}

}  // namespace

template <class T>
Result<T> SystemControl::getSystemValue(SystemControlFlag flag) const {
  Result<std::vector<std::uint8_t>> bytes = readBytes(flag);
  // A read error is passed on unchanged, and no conversion is attempted.
  if (!bytes) return bytes.error();
  return DataConvertible<T>::from(bytes.value());
}

// Only these two types are instantiated here, matching the extern declarations in the header;
// getSystemValue with any other T has no definition to link against.
template Result<std::string> SystemControl::getSystemValue(SystemControlFlag) const;
template Result<std::int64_t> SystemControl::getSystemValue(SystemControlFlag) const;

Result<std::vector<std::uint8_t>> SystemControl::readBytes(SystemControlFlag flag) const {
  // The flag's position in the enum indexes sysctlFlags, so both must stay in the same order.
  const SystemControlName& name = nameVector(flag);
  platform::SystemValues& values = platform::current().systemValues();
  size_t length = 0;
  // With no buffer, the call only writes the value's size into `length`.
  if (int result = values.sysctl(name, nullptr, &length); result != 0) return genericError(result);
  std::vector<std::uint8_t> buffer(length);
  // `length` now passes in the buffer's capacity and comes back as the number of bytes written.
  if (int result = values.sysctl(name, buffer.data(), &length); result != 0) {
    return genericError(result);
  }
  // The second call reports how many bytes it wrote; never trust it past the buffer.
  buffer.resize(std::min(length, buffer.size()));
  return buffer;
}

}  // namespace corvane::fingerprint
