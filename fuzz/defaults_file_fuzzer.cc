// The user-defaults file and the crash-time file, which share one format: any bytes decode or are
// refused, and decoded values encode to a file that decodes to the same values.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "platform/defaults/defaults_format.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  namespace format = corvane::platform::defaults_format;
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::optional<format::Values> values = format::decode(bytes);
  if (!values) return 0;
  if (format::decode(format::encode(*values)) != values) std::abort();
  return 0;
}
