/*
 * Hexadecimal digests and decryption of the app secret, through OpenSSL's EVP interface. md5 and
 * sha256 both go through digestText. decrypt runs four steps in order: hex text to bytes, a check
 * for whole blocks, decryptBlocks with the MD5 text of the key, and a UTF-8 check. Any failing
 * step logs a line and answers the empty text. Each OpenSSL use first calls keepOpenSslUntilExit.
 */
#include "core/crypto/common.h"

#include <openssl/evp.h>

#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <span>

#include "base/text.h"
#include "core/crypto/hex_data.h"
#include "core/logging/logger.h"
#include "fingerprint/hashing/hex_str.h"
#include "platform/crypto/openssl_lifetime.h"

namespace corvane::core {
namespace {

constexpr size_t kBlockSize = 16;

std::string digestText(std::string_view text, const EVP_MD* digest) {
  platform::keepOpenSslUntilExit();
  // Sized for the largest digest. Only the `length` bytes written are turned to hex: 16 for MD5,
  // giving 32 characters.
  std::array<unsigned char, EVP_MAX_MD_SIZE> bytes{};
  unsigned int length = 0;
  EVP_Digest(text.data(), text.size(), bytes.data(), &length, digest, nullptr);
  return fingerprint::hexStr(std::span<const std::uint8_t>(bytes.data(), length));
}

// AES-256-ECB over whole blocks, no padding checked or removed; absent when the cipher fails.
std::optional<std::string> decryptBlocks(const std::string& cipher, const std::string& key) {
  platform::keepOpenSslUntilExit();
  std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> context(EVP_CIPHER_CTX_new(),
                                                                          &EVP_CIPHER_CTX_free);
  // With padding off, update and final together write at most the input's length, so the input's
  // size is room enough; the text is cut to what they wrote once both succeed.
  std::string plain(cipher.size(), '\0');
  int produced = 0;
  int finalProduced = 0;
  const auto* keyBytes = reinterpret_cast<const unsigned char*>(key.data());
  auto* out = reinterpret_cast<unsigned char*>(plain.data());
  if (!context ||
      EVP_DecryptInit_ex(context.get(), EVP_aes_256_ecb(), nullptr, keyBytes, nullptr) != 1 ||
      EVP_CIPHER_CTX_set_padding(context.get(), 0) != 1 ||
      EVP_DecryptUpdate(context.get(), out, &produced,
                        reinterpret_cast<const unsigned char*>(cipher.data()),
                        static_cast<int>(cipher.size())) != 1 ||
      EVP_DecryptFinal_ex(context.get(), out + produced, &finalProduced) != 1) {
    return std::nullopt;
  }
  plain.resize(static_cast<size_t>(produced + finalProduced));
  return plain;
}

}  // namespace

std::string Common::md5(std::string_view text) { return digestText(text, EVP_md5()); }

std::string Common::sha256(std::string_view text) { return digestText(text, EVP_sha256()); }

std::string Common::decrypt(std::string_view encrypted, std::string_view key) {
  // The MD5 text has 32 characters, so its bytes are exactly the 32 that AES-256 takes as a key.
  const std::string cipherKey = md5(key);
  std::optional<std::string> cipher = dataFromHexString(encrypted);
  if (!cipher) {
    Logger::log("Invalid encrypted data");
    return "";
  }
  // Checked first because, with padding off, the final step fails on a partial block. For example,
  // 20 bytes are rejected here, while 32 bytes decrypt as two blocks.
  if (cipher->size() % kBlockSize != 0) {
    Logger::log("Invalid encrypted data length");
    return "";
  }
  std::optional<std::string> plain = decryptBlocks(*cipher, cipherKey);
  if (!plain) {
    // OpenSSL reports no status number; -1 stands for any failure of the cipher.
    Logger::log("Decryption failed with status -1");
    return "";
  }
  if (!text::isValidUtf8(*plain)) {
    Logger::log("Decryption resulted in non-UTF8 data: " + std::to_string(plain->size()) +
                " bytes");
    return "";
  }
  std::string result = text::trimmingWhitespaceAndNewlines(*plain);
  // Removes NULs anywhere in the text, not only at its ends.
  std::erase(result, '\0');
  return result;
}

}  // namespace corvane::core
