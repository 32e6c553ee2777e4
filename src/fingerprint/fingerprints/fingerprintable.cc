/*
 * Supplies the byte inputs hashed for leaf items: only ASCII info text counts, and anything else
 * contributes empty input.
 */
#include "fingerprint/fingerprints/fingerprintable.h"

#include "base/text.h"

namespace corvane::fingerprint {

std::string asciiBytes(std::string_view text) {
  return text::isAscii(text) ? std::string(text) : std::string();
}

std::string fingerprintInput(const DeviceInfoItem& item) {
  // Only info values carry text; a category yields null here and so contributes no bytes.
  const std::string* text = item.value.infoText();
  return text != nullptr ? asciiBytes(*text) : std::string();
}

std::string fingerprint(const DeviceInfoItem& item, FingerprintFunction& function) {
  return function.fingerprint(bytesOf(fingerprintInput(item)));
}

}  // namespace corvane::fingerprint
