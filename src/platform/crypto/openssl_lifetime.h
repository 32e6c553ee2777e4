#pragma once

namespace corvane::platform {

// OpenSSL frees its global state in an exit handler that its first initialisation in the process
// registers, while SDK threads may still hash or connect as the process ends. This initialises
// OpenSSL without that handler, so its state stays valid until the process ends. Only the first
// initialisation in the process counts (libcurl's included), so it also runs when the library
// loads, ahead of the host's static initialisers. Every use of OpenSSL calls it first, which also
// brings that load-time call into a host linked with the static library; after the first call it
// costs one check.
void keepOpenSslUntilExit();

}  // namespace corvane::platform
