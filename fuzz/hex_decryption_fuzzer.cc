// Hexadecimal texts and the decryption of an app secret under any key.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/crypto/common.h"
#include "core/crypto/hex_data.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider input(data, size);
  std::string key = input.ConsumeRandomLengthString(64);
  std::string text = input.ConsumeRemainingBytesAsString();
  (void)corvane::core::dataFromHexString(text);
  (void)corvane::core::Common::decrypt(text, key);
  return 0;
}
