/*
 * Provides SHA-256 on Linux through OpenSSL's one-shot digest call, behind the Sha256Facility
 * interface. One facility object serves the whole process, and Platform::sha256Facility returns
 * it.
 */
#include <openssl/evp.h>

#include "platform/crypto/openssl_lifetime.h"
#include "platform/crypto/sha256_facility.h"
#include "platform/platform.h"

namespace corvane::platform {
namespace {

class LinuxSha256Facility final : public Sha256Facility {
 public:
  std::optional<Sha256Digest> sha256(std::span<const std::uint8_t> bytes) override {
    // Makes sure OpenSSL was initialised without its exit handler before it is used.
    keepOpenSslUntilExit();
    Sha256Digest digest{};
    unsigned int length = 0;
    // Only an allocation failure inside OpenSSL makes this fail; the digest is then unavailable.
    if (EVP_Digest(bytes.data(), bytes.size(), digest.data(), &length, EVP_sha256(), nullptr) !=
            1 ||
        length != digest.size()) {
      return std::nullopt;
    }
    return digest;
  }
};

}  // namespace

Sha256Facility& linuxSha256Facility() {
  // Allocated and never deleted, so the facility stays usable while static objects are destroyed
  // at exit.
  static LinuxSha256Facility* instance = new LinuxSha256Facility();
  return *instance;
}

Sha256Facility& Platform::sha256Facility() { return linuxSha256Facility(); }

}  // namespace corvane::platform
