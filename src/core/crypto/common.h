#pragma once

#include <string>
#include <string_view>

namespace corvane::core {

// The SDK's digests and the decryption of the app secret. No state; safe on any thread.
class Common {
 public:
  // The digest of the text's UTF-8 bytes as lowercase hexadecimal text (32 and 64 characters).
  static std::string md5(std::string_view text);
  static std::string sha256(std::string_view text);

  // AES-256 in ECB mode without padding. The key is the 32 ASCII characters of md5(key); the
  // cipher text is hexadecimal, a whole number of 16-byte blocks. The plaintext is trimmed of
  // white space and line breaks, then stripped of every NUL. The empty text on any failure, which
  // goes to the debug log.
  static std::string decrypt(std::string_view encrypted, std::string_view key);
};

}  // namespace corvane::core
