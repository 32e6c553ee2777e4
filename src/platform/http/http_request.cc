/*
 * Keeps header names unique regardless of letter case: setting a known name replaces only its
 * value, so the field keeps its place and first spelling.
 */
#include <strings.h>

#include "platform/http/http_transport.h"

namespace corvane::platform {

void HttpRequest::setHeaderField(std::string name, std::string value) {
  for (auto& [existing, existingValue] : headerFields) {
    if (strcasecmp(existing.c_str(), name.c_str()) == 0) {
      existingValue = std::move(value);
      return;
    }
  }
  headerFields.emplace_back(std::move(name), std::move(value));
}

}  // namespace corvane::platform
