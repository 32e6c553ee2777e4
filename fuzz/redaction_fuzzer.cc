// The token redaction of debug log lines, over any text the back end may answer: a JSON text stays
// JSON.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "base/json.h"
#include "core/logging/redaction.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string redacted = corvane::core::redactingTokens(text);
  if (corvane::json::read(text) && !corvane::json::read(redacted)) std::abort();
  (void)corvane::core::redactedToken(text);
  return 0;
}
