#include "platform/crypto/openssl_lifetime.h"

#include <openssl/crypto.h>

namespace corvane::platform {
namespace {

// The earliest constructor priority a program may use: ahead of every initialiser of default
// priority, a statically linked host's included.
[[gnu::constructor(101)]] void keepOpenSslFromLoad() { keepOpenSslUntilExit(); }

}  // namespace

void keepOpenSslUntilExit() {
  // A failure leaves OpenSSL unusable, and each use then fails on its own.
  [[maybe_unused]] static const bool initialised =
      OPENSSL_init_crypto(OPENSSL_INIT_NO_ATEXIT, nullptr) == 1;
}

}  // namespace corvane::platform
