#pragma once

#include <openssl/sha.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "corvane/fingerprint_tree.h"

namespace corvane::test {

// SHA-256 as lower-case hex, computed with OpenSSL directly rather than through the SDK.
inline std::string sha256Hex(std::string_view bytes) {
  unsigned char digest[SHA256_DIGEST_LENGTH];
  SHA256(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), digest);
  std::string text;
  char pair[3];
  for (unsigned char byte : digest) {
    std::snprintf(pair, sizeof pair, "%02x", byte);
    text += pair;
  }
  return text;
}

// Every node's fingerprint, depth first, the node before its children.
inline std::vector<std::string> allFingerprints(const FingerprintTree& tree) {
  std::vector<std::string> fingerprints{tree.fingerprint()};
  if (tree.children()) {
    for (const FingerprintTree& child : *tree.children()) {
      for (std::string& fingerprint : allFingerprints(child)) fingerprints.push_back(fingerprint);
    }
  }
  return fingerprints;
}

}  // namespace corvane::test
