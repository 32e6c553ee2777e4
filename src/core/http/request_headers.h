#pragma once

#include <string>
#include <utility>
#include <vector>

// The header sets of partner requests. Each set is read afresh when a request is built.
namespace corvane::core::request_headers {

using HeaderFields = std::vector<std::pair<std::string, std::string>>;

// The auth request's set: "t" (the time in whole seconds since 1970), "v" (the last ten and then
// the first ten hexadecimal digits of the SHA-256 of the stored partner code, the app id, the
// device id, "t" and the signing salt, joined), "Content-Type" and "Platform". Creates the device
// id when none is stored.
HeaderFields signedSet();

// Every other request's set: "Authorization" (the stored session token as it is, no scheme
// word), "Content-Type" and "Platform" while the stored auth answer holds session data; no fields
// at all otherwise.
HeaderFields authorisedSet();

}  // namespace corvane::core::request_headers
