/*
 * Builds the header field lists for partner requests: a time-stamped, signed set for the auth
 * request and a token-bearing set for every other request. Both read storage afresh at each call
 * and append the shared Content-Type and Platform fields last, so the request-specific fields
 * always come first.
 */
#include "core/http/request_headers.h"

#include <cstdint>
#include <optional>

#include "core/crypto/common.h"
#include "core/identity/device_info.h"
#include "core/storage/storage_helper.h"
#include "corvane_signing_salt.h"
#include "platform/dispatch/clock.h"
#include "platform/platform.h"

namespace corvane::core::request_headers {
namespace {

// The number of digits taken from each end of the digest, so a signature is twice this long, 20
// characters.
constexpr size_t kSignatureHalf = 10;

void addCommonFields(HeaderFields& fields) {
  fields.emplace_back("Content-Type", "application/json");
  fields.emplace_back("Platform", "iOS");
}

std::string signatureOf(const std::string& signedText) {
  std::string digest = Common::sha256(signedText);
  // For a 64-digit digest d, the result is d[54..63] followed by d[0..9].
  return digest.substr(digest.size() - kSignatureHalf) + digest.substr(0, kSignatureHalf);
}

}  // namespace

HeaderFields signedSet() {
  // One time text feeds both the signed text and the "t" field, so the two always carry identical
  // digits; the clock reading becomes a whole number before it is formatted.
  const std::string time = std::to_string(static_cast<int64_t>(platform::current().clock().now()));
  StorageHelper& storage = StorageHelper::shared();
  // A missing partner code adds nothing, so the signed text then starts with the app id; the order
  // of the appended parts decides the digest, and reordering them changes every signature.
  std::string signedText = storage.getValue("MMP_PartnerCode").value_or("");
  signedText += DeviceInfo::getAppId();
  signedText += storage.getDeviceId();
  signedText += time;
  signedText += kSigningSalt;

  HeaderFields fields{{"t", time}, {"v", signatureOf(signedText)}};
  addCommonFields(fields);
  return fields;
}

HeaderFields authorisedSet() {
  std::optional<AuthData> stored = StorageHelper::shared().getAuthData();
  // No stored answer, or one without session data, gives an empty list: not even the common fields
  // are sent.
  if (!stored || !stored->data) return {};
  HeaderFields fields{{"Authorization", stored->data->token}};
  addCommonFields(fields);
  return fields;
}

}  // namespace corvane::core::request_headers
