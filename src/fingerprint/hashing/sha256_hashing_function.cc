/*
 * Fingerprints bytes with the current platform's SHA-256 facility and renders the digest as
 * hexadecimal text.
 */
#include "fingerprint/hashing/sha256_hashing_function.h"

#include "fingerprint/hashing/hex_str.h"
#include "platform/crypto/sha256_facility.h"
#include "platform/platform.h"

namespace corvane::fingerprint {

std::string SHA256HashingFunction::fingerprint(std::span<const std::uint8_t> data) {
  // The facility is looked up again on every call.
  std::optional<platform::Sha256Digest> digest = platform::current().sha256Facility().sha256(data);
  if (!digest) return "not_support";
  return hexStr(*digest);
}

}  // namespace corvane::fingerprint
