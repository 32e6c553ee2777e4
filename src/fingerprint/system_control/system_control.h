#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/result.h"
#include "fingerprint/system_control/system_control_flag.h"

namespace corvane::fingerprint {

// Reads system values through the platform's system-control call.
class SystemControl {
 public:
  // The error domain of a failed read; the error's code is the call's nonzero return value.
  static constexpr const char* kErrorDomain = "SystemControlError";

  // The value of the flag as T (text or signed 64-bit integer, see DataConvertible).
  template <class T>
  Result<T> getSystemValue(SystemControlFlag flag) const;

 private:
  Result<std::vector<std::uint8_t>> readBytes(SystemControlFlag flag) const;
};

extern template Result<std::string> SystemControl::getSystemValue(SystemControlFlag) const;
extern template Result<std::int64_t> SystemControl::getSystemValue(SystemControlFlag) const;

}  // namespace corvane::fingerprint
