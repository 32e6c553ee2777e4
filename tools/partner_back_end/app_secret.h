#pragma once

#include <openssl/evp.h>

#include <array>
#include <memory>
#include <string>
#include <string_view>

namespace corvane::tools {

// The app secret a partner receives for a base URL: the URL's bytes, padded with NULs to whole
// 16-byte blocks, encrypted with AES-256-ECB under the 32 ASCII characters of the MD5 hex text of
// the partner code, written as lowercase hexadecimal text. Any bytes may be encrypted, so tests
// can also build plaintexts the SDK must reject.
inline std::string makeAppSecret(std::string_view baseUrl, std::string_view partnerCode) {
  static constexpr char kDigits[] = "0123456789abcdef";
  auto hex = [](const unsigned char* bytes, size_t count) {
    std::string text;
    for (size_t i = 0; i < count; ++i) {
      text.push_back(kDigits[bytes[i] >> 4]);
      text.push_back(kDigits[bytes[i] & 0x0F]);
    }
    return text;
  };

  std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
  unsigned int digestLength = 0;
  EVP_Digest(partnerCode.data(), partnerCode.size(), digest.data(), &digestLength, EVP_md5(),
             nullptr);
  const std::string key = hex(digest.data(), digestLength);

  std::string plain(baseUrl);
  plain.resize((plain.size() + 15) / 16 * 16, '\0');
  std::string cipher(plain.size(), '\0');
  std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> context(EVP_CIPHER_CTX_new(),
                                                                          &EVP_CIPHER_CTX_free);
  int produced = 0;
  EVP_EncryptInit_ex(context.get(), EVP_aes_256_ecb(), nullptr,
                     reinterpret_cast<const unsigned char*>(key.data()), nullptr);
  EVP_CIPHER_CTX_set_padding(context.get(), 0);
  EVP_EncryptUpdate(context.get(), reinterpret_cast<unsigned char*>(cipher.data()), &produced,
                    reinterpret_cast<const unsigned char*>(plain.data()),
                    static_cast<int>(plain.size()));
  return hex(reinterpret_cast<const unsigned char*>(cipher.data()), static_cast<size_t>(produced));
}

}  // namespace corvane::tools
