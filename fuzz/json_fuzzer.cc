// JSON reading: any text is read or refused without a fault, and what is read writes back to a
// text that reads as the same value.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "base/json.h"
#include "corvane/value.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  corvane::Result<corvane::Value> read = corvane::json::read(text);
  if (!read) return 0;
  const corvane::Value& value = read.value();
  (void)value.description();
  for (corvane::json::Style style :
       {corvane::json::Style::kCompact, corvane::json::Style::kPretty}) {
    corvane::Result<std::string> written = corvane::json::write(value, style);
    if (!written) std::abort();
    corvane::Result<corvane::Value> again = corvane::json::read(written.value());
    if (!again || !(again.value() == value)) std::abort();
  }
  corvane::Value copy = value;
  if (!(copy == value)) std::abort();
  return 0;
}
