// The keychain file's contents.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/keychain/keychain_file.h"

// Passes each fuzz input unchanged to the keychain file decoder as text and ignores the result, so
// a run fails only when decoding itself faults.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view content(reinterpret_cast<const char*>(data), size);
  (void)corvane::platform::keychain_file::decode(content);
  return 0;
}
