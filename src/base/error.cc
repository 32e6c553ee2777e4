/*
 * Holds an error's domain, numeric code and readable description; description() joins the three
 * into one line, such as Error Domain=D Code=7 "why".
 */
#include "corvane/error.h"

#include <utility>

namespace corvane {

Error::Error(std::string domain, int64_t code, std::string localizedDescription)
    : domain_(std::move(domain)),
      code_(code),
      localizedDescription_(std::move(localizedDescription)) {}

std::string Error::description() const {
  return "Error Domain=" + domain_ + " Code=" + std::to_string(code_) + " \"" +
         localizedDescription_ + "\"";
}

}  // namespace corvane
